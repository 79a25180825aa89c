#include "frmCreateRoom.h"

#include "RoomDialogs.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <ZelAppClient.h>

TfrmCreateRoom::TfrmCreateRoom(TZelAppClient& client, QWidget* parent)
    : QDialog(parent), FClient(client) {
    setWindowTitle(QStringLiteral("创建新的互动区"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);

    auto* layout = new QVBoxLayout(this);
    FForm = new QFormLayout;
    FForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EdtName = new QLineEdit(this);
    EdtName->setMaxLength(TRoomFieldLimits::Name);
    EdtPwd = new QLineEdit(this);
    EdtPwd->setMaxLength(TRoomFieldLimits::Password);
    MmoMark = new QPlainTextEdit(this);
    QFont markFont(QStringLiteral("宋体"));
    markFont.setPixelSize(13);
    MmoMark->setFont(markFont);
    QPalette pal = MmoMark->palette();
    pal.setColor(QPalette::Text, QColor(Qt::red));
    MmoMark->setPalette(pal);
    MmoMark->setTabChangesFocus(true);
    MmoMark->setFixedHeight(110);
    LimitLength(MmoMark, TRoomFieldLimits::Mark);
    FForm->addRow(QStringLiteral("互动区名称："), EdtName);
    FForm->addRow(QStringLiteral("互动区密码："), EdtPwd);
    FForm->addRow(QStringLiteral("互动区描述："), MmoMark);
    layout->addLayout(FForm);

    layout->addLayout(OkCancelRow(this, BtnOk, BtnCancel));
    resize(380, sizeHint().height());

    connect(BtnOk, &QPushButton::clicked, this, &TfrmCreateRoom::DoOk);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmCreateRoom::reject);
    connect(EdtPwd, &QLineEdit::textEdited, this, [this] { FPasswordEdited = true; });
}

void TfrmCreateRoom::PrepareCreate(const QString& nickName) {
    FMode = TRoomDialogMode::Create;
    EdtName->setText(NewRoomNamePreset(nickName));
    MmoMark->setPlainText(NewRoomMarkPreset(nickName));
}

void TfrmCreateRoom::PrepareEdit(const QString& createUser, const QString& roomName,
                                 const QString& roomPwd, bool needPwd, int roomId,
                                 const QString& mark) {
    FMode = TRoomDialogMode::Edit;
    setWindowTitle(QStringLiteral("编辑互动区"));
    FCreateUser = createUser;
    FRoomID = roomId;
    EdtName->setText(roomName);
    FPassword = TEditedRoomPassword(roomPwd, needPwd);
    FPasswordEdited = false;
    EdtPwd->setText(FPassword.Initial());
    if (FPassword.Unknown())
        EdtPwd->setPlaceholderText(QStringLiteral("请重新输入密码"));
    MmoMark->setPlainText(mark);
}

TRoomInput TfrmCreateRoom::Input() const {
    TRoomInput in;
    in.Name = EdtName->text();
    in.Password = EdtPwd->text();
    in.Mark = MmoMark->toPlainText();
    return in;
}

QWidget* TfrmCreateRoom::FieldWidget(TRoomField field) const {
    switch (field) {
    case TRoomField::Name:
        return EdtName;
    case TRoomField::Password:
        return EdtPwd;
    case TRoomField::Mark:
        return MmoMark;
    default:
        return nullptr;
    }
}

void TfrmCreateRoom::ShowHint(const QString& text, TRoomField focus) {
    if (QWidget* w = FieldWidget(focus))
        w->setFocus();
    OpenRoomMessageBox(this, QStringLiteral("提示"), text, QMessageBox::Information);
}

void TfrmCreateRoom::DoOk() {
    const TRoomInput in = Input();
    const TRoomInputCheck check = CheckRoomInput(Kind(), FMode, in);
    if (!check.Ok) {
        ShowHint(check.Message, check.Focus);
        return;
    }
    if (FMode == TRoomDialogMode::Create)
        SendCreate(in);
    else
        SendEdit(in);
}

void TfrmCreateRoom::SendCreate(const TRoomInput& in) {
    const TCreateRoomArgs a =
        MakeCreateRoomArgs(Kind(), in, FClient.MeInfo.UserId, FClient.MeInfo.Deptid);
    FClient.CreateRoom(a.RoomName, a.RoomPwd, a.RoomMark, a.RoomNotice, a.UserID, a.DeptID);
    // Kept, hidden, until the answer says whether to offer it again.
    FWaiting = true;
    hide();
    emit CreateSent();
}

void TfrmCreateRoom::SendEdit(const TRoomInput& in) {
    const std::optional<QString> password = FPassword.ToSend(EdtPwd->text(), FPasswordEdited);
    if (!password) {
        ShowHint(TEditedRoomPassword::RetypeMessage(), TRoomField::Password);
        return;
    }
    const TEditRoomArgs a =
        MakeEditRoomArgs(Kind(), FRoomID, in, *password, FClient.MeInfo.Deptid, FCreateUser);
    FClient.EditRoom(a.RoomID, a.RoomName, a.RoomPwd, a.RoomMark, a.DeptID, a.CreateUser);
    accept();
    deleteLater();
}

void TfrmCreateRoom::reject() {
    IsCancle = true;
    FWaiting = false;
    QDialog::reject();
    deleteLater();
}

void TfrmCreateRoom::OfferAgain() {
    FWaiting = false;
    open();
}

void TfrmCreateRoom::Finish() {
    FWaiting = false;
    hide();
    deleteLater();
}
