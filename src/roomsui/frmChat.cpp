#include "frmChat.h"

#include "MessagePane.h"

#include <QCloseEvent>
#include <QColor>
#include <QProcess>
#include <QTextEdit>

// Placeholder bodies so the room list page can compile against the window;
// the real window follows.
class TRoomMemberList {};

TfrmChat::TfrmChat(TZelAppClient* client, TDataManage* history, QWidget* parent)
    : QWidget(parent), FClient(client), FHistory(history) {}
TfrmChat::~TfrmChat() = default;
void TfrmChat::SetRoomID(int id) {
    FRoomID = id;
}
void TfrmChat::SetNickName(const QString& nick) {
    FNickName = nick;
}
void TfrmChat::SetIsCreateUserOnline(bool online) {
    FIsCreateUserOnline = online;
}
void TfrmChat::SetRoomItem(const TRoomItem& item) {
    FRoomItem = item;
}
void TfrmChat::SetUserInfoList(const QString& json) {
    FUserInfoList = json;
}
int TfrmChat::OnlineUserCount() const {
    return 0;
}
bool TfrmChat::IsRealTradeLinked() const {
    return false;
}
void TfrmChat::EnableAllControl(bool) {}
void TfrmChat::UpdateControl(int userType) {
    FUserType = userType;
}
void TfrmChat::AddUserItem(const TMeInfo&) {}
void TfrmChat::DeleteUserItem(const QString&) {}
QString TfrmChat::FindNickName(const QString& userId) const {
    return userId;
}
void TfrmChat::WriteStrToWeb(TInfoType, const QString&) {}
void TfrmChat::LoadCustomImage(const QString&) {}
void TfrmChat::SaveRoomConfig() {}
void TfrmChat::LoadRoomConfig() {}
void TfrmChat::SetCaption(const QString& roomName) {
    FRoomName = roomName;
}
void TfrmChat::IntWeb() {}
void TfrmChat::ShowZhuanJiaWeb() {}
void TfrmChat::SendMessage() {}
void TfrmChat::SendInstruction() {}
void TfrmChat::SendRoomNotice() {}
void TfrmChat::StopTeachPlugin() {}
QString TfrmChat::ExpertStateText() const {
    return {};
}
bool TfrmChat::SendKeyIsEnter() const {
    return false;
}
void TfrmChat::SetSendKeyIsEnter(bool) {}
QFont TfrmChat::MessageFont() const {
    return {};
}
QFont TfrmChat::InstructionFont() const {
    return {};
}
QFont TfrmChat::NoticeFont() const {
    return {};
}
QColor TfrmChat::MessageColor() const {
    return {};
}
void TfrmChat::SetMessageFont(const QFont&, const QColor&) {}
bool TfrmChat::PrepareUserMenu() {
    return false;
}
void TfrmChat::SelectRecipient(const QString&) {}
bool TfrmChat::eventFilter(QObject* watched, QEvent* event) {
    return QWidget::eventFilter(watched, event);
}
void TfrmChat::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
}
