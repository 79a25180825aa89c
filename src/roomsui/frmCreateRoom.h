#pragma once

#include <QDialog>
#include <RoomAdminRules.h>

class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TZelAppClient;

// The expert's room dialog: create his own room, or edit it. After "确定" a
// creating dialog only hides: it waits for the create answer, which either
// frees it or offers it again with what was typed. Editing and cancelling
// free it.
class TfrmCreateRoom : public QDialog {
    Q_OBJECT

public:
    TfrmCreateRoom(TZelAppClient& client, QWidget* parent = nullptr);

    // Switches the dialog to its create action with the presets of the
    // user's nickname.
    void PrepareCreate(const QString& nickName);
    // Switches the dialog to its edit action, filled from the room.
    virtual void PrepareEdit(const QString& createUser, const QString& roomName,
                             const QString& roomPwd, bool needPwd, int roomId, const QString& mark);

    int RoomID() const { return FRoomID; }
    void SetRoomID(int id) { FRoomID = id; }
    QString CreateUser() const { return FCreateUser; }
    void SetCreateUser(const QString& user) { FCreateUser = user; }
    TRoomDialogMode Mode() const { return FMode; }
    TZelAppClient& Client() const { return FClient; }
    // Sent its create command and waits, hidden, for the answer.
    bool WaitingForAnswer() const { return FWaiting; }
    // Shows the dialog again, as it was, after a refused create.
    void OfferAgain();
    // Ends a creating dialog whose room the server made.
    void Finish();

    bool IsCancle = false;

    QLineEdit* EdtName = nullptr;
    QLineEdit* EdtPwd = nullptr;
    QPlainTextEdit* MmoMark = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

signals:
    // A create command went out; the dialog now waits for its answer.
    void CreateSent();

protected:
    virtual TRoomDialogKind Kind() const { return TRoomDialogKind::Expert; }
    virtual TRoomInput Input() const;
    // The dialog's own field for a check's focus.
    virtual QWidget* FieldWidget(TRoomField field) const;
    // Where the administrators' dialog puts its extra rows.
    QFormLayout* Form() const { return FForm; }
    void reject() override;

private:
    void DoOk();
    void SendCreate(const TRoomInput& in);
    void SendEdit(const TRoomInput& in);
    // Message boxes raised here must not spin a nested loop: the room
    // window owning the dialog may go away meanwhile.
    void ShowHint(const QString& text, TRoomField focus);

    TZelAppClient& FClient;
    QFormLayout* FForm = nullptr;
    int FRoomID = 0;
    QString FCreateUser;
    TRoomDialogMode FMode = TRoomDialogMode::Create;
    TEditedRoomPassword FPassword;
    bool FPasswordEdited = false;
    bool FWaiting = false;
};
