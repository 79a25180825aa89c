#pragma once

#include "frmCreateRoom.h"

// The administrators' room dialog: create a room for any expert and
// department, or edit one. A department administrator creates only in his
// own department; the super administrator types it. Editing changes
// neither the owner nor the department, so both fields are read-only then.
class TfrmAdminCreateRoom : public TfrmCreateRoom {
    Q_OBJECT

public:
    TfrmAdminCreateRoom(TZelAppClient& client, QWidget* parent = nullptr);

    // The create action with the presets; a department administrator's own
    // department is filled in and fixed.
    void PrepareAdminCreate(const QString& nickName, int userType, const QString& ownDeptId);
    void PrepareAdminEdit(const QString& roomName, const QString& roomPwd, bool needPwd,
                          const QString& mark, int roomId, const QString& deptId,
                          const QString& createUser);

    QLineEdit* EdtCreateUserName = nullptr;
    QLineEdit* EdtDeptId = nullptr;

protected:
    TRoomDialogKind Kind() const override { return TRoomDialogKind::Admin; }
    TRoomInput Input() const override;
    QWidget* FieldWidget(TRoomField field) const override;
};
