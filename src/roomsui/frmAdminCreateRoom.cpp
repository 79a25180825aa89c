#include "frmAdminCreateRoom.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// A fixed field looks fixed: the window's colour behind the text.
void MakeFixed(QLineEdit* edit) {
    edit->setReadOnly(true);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    edit->setPalette(pal);
}
} // namespace

TfrmAdminCreateRoom::TfrmAdminCreateRoom(TZelAppClient& client, QWidget* parent)
    : TfrmCreateRoom(client, parent) {
    setWindowTitle(QStringLiteral("创建互动区"));
    EdtCreateUserName = new QLineEdit(this);
    EdtCreateUserName->setMaxLength(TRoomFieldLimits::ExpertUser);
    EdtDeptId = new QLineEdit(this);
    EdtDeptId->setMaxLength(TRoomFieldLimits::Dept);
    // Between the password and the description.
    Form()->insertRow(2, QStringLiteral("专家用户名："), EdtCreateUserName);
    Form()->insertRow(3, QStringLiteral("部门ID："), EdtDeptId);
    setTabOrder(EdtPwd, EdtCreateUserName);
    setTabOrder(EdtCreateUserName, EdtDeptId);
    setTabOrder(EdtDeptId, MmoMark);
    resize(width(), sizeHint().height());
}

void TfrmAdminCreateRoom::PrepareAdminCreate(const QString& nickName, int userType,
                                             const QString& ownDeptId) {
    PrepareCreate(nickName);
    if (userType == 3) {
        EdtDeptId->setText(ownDeptId);
        MakeFixed(EdtDeptId);
    }
}

void TfrmAdminCreateRoom::PrepareAdminEdit(const QString& roomName, const QString& roomPwd,
                                           bool needPwd, const QString& mark, int roomId,
                                           const QString& deptId, const QString& createUser) {
    PrepareEdit(createUser, roomName, roomPwd, needPwd, roomId, mark);
    EdtCreateUserName->setText(createUser);
    MakeFixed(EdtCreateUserName);
    EdtDeptId->setText(deptId);
    MakeFixed(EdtDeptId);
}

TRoomInput TfrmAdminCreateRoom::Input() const {
    TRoomInput in = TfrmCreateRoom::Input();
    in.ExpertUser = EdtCreateUserName->text();
    in.Dept = EdtDeptId->text();
    return in;
}

QWidget* TfrmAdminCreateRoom::FieldWidget(TRoomField field) const {
    if (field == TRoomField::ExpertUser)
        return EdtCreateUserName;
    if (field == TRoomField::Dept)
        return EdtDeptId;
    return TfrmCreateRoom::FieldWidget(field);
}
