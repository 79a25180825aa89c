#include "ZelAppClient.h"

#include "JsonWriter.h"
#include "LinkSecurity.h"
#include "ProtocolData.h"
#include "ProtocolLog.h"
#include "ProtocolNumbers.h"
#include "ZelClient.h"

#include <BareFileName.h>
#include <LMOption.h>
#include <QMutexLocker>
#include <algorithm>
#include <limits>

TZelAppClient::TZelAppClient(QObject* parent)
    : QObject(parent), FZelClient(std::make_unique<TZelClient>()),
      FClock([] { return QDateTime::currentDateTimeUtc(); }) {
    FZelClient->OnConnectEvent = [this](TZelClient* s, bool c) { DoTransportConnect(s, c); };
    FZelClient->OnDisConnectEvent = [this](TZelClient* s) { DoDisConnect(s); };
    // The transport has logged the diagnostic; the user gets the short text.
    FZelClient->OnLinkFailureEvent = [this](TZelClient*, TLinkFailure failure, const QString&) {
        const QString caption = QStringLiteral("提示");
        if (FUserNotice)
            FUserNotice->ShowMessageBox(caption, LinkFailureText(failure),
                                        TUserNotice::TIcon::Error);
        else
            qCWarning(lcProtocol).noquote() << caption << LinkFailureText(failure);
    };
    FZelClient->OnReceiveDataSuccessEvent = [this](TZelClient* s, const QString& frame) {
        DoReceiveData(s, frame);
    };
    FMonotonic.start();
    FHoldTimer.setSingleShot(true);
    connect(&FHoldTimer, &QTimer::timeout, this, &TZelAppClient::ReleaseHeldFrames);
    FHeartbeatTimer.setInterval(HeartbeatIntervalMs);
    connect(&FHeartbeatTimer, &QTimer::timeout, this, &TZelAppClient::HeartbeatTimerTimer);
}

TZelAppClient::~TZelAppClient() {
    FHeartbeatTimer.stop();
    ClearFriendList();
    FZelClient->DisConnect();
}

void TZelAppClient::SetClock(std::function<QDateTime()> clock) {
    FClock = clock ? std::move(clock) : [] { return QDateTime::currentDateTimeUtc(); };
}

QString TZelAppClient::Host() const {
    return FFixedHost.isEmpty() ? TLMOption().Host() : FFixedHost;
}

int TZelAppClient::Port() const {
    return FFixedPort > 0 ? FFixedPort : TLMOption().Port();
}

void TZelAppClient::SetServerAddress(const QString& host, int port) {
    FFixedHost = host;
    FFixedPort = port;
}

// --- connection -------------------------------------------------------------

void TZelAppClient::Login() {
    if (!FZelClient->Connected()) {
        const TLMOption option;
        FZelClient->SetHost(Host());
        FZelClient->SetPort(Port());
        FZelClient->SetCodePage(option.CodePageName());
        FZelClient->SetMaxFrameBytes(option.MaxFrameBytes());
        FZelClient->SetLinkSecurity(FFixedSecurity ? *FFixedSecurity
                                                   : TLinkSecurity::FromOptionFile(option.FileName()));
        FZelClient->Connect();
    }
    FZelClient->ClearAllData();
    DropHeldFrames();
    TJsonWriter m;
    m.AddString("userid", MeInfo.UserId);
    m.AddString("userpwd", MeInfo.UserPwd);
    SendProtocol(PN_Login, m);
    emit RequestsLost();
}

void TZelAppClient::DisConnect() {
    DropHeldFrames();
    FZelClient->DisConnect();
    emit RequestsLost();
}

void TZelAppClient::Connect() {
    TJsonWriter m;
    m.AddString("userid", MeInfo.UserId);
    m.AddInt("sex", MeInfo.Sex);
    m.AddString("userpwd", MeInfo.UserPwd);
    m.AddInt("usertype", MeInfo.UserType);
    m.AddString("deptid", MeInfo.Deptid);
    SendProtocol(PN_Connect, m);
}

void TZelAppClient::SendData(const QString& AData) {
    if (!FHeldFrames.empty()) {
        // Order is kept: nothing overtakes a delayed request.
        FHeldFrames.push_back({AData, FHeldFrames.back().ReleaseAtMs});
        return;
    }
    Deliver(AData);
}

bool TZelAppClient::HasPendingFrames() const {
    return !FHeldFrames.empty() || FZelClient->PendingSendCount() > 0 ||
           FZelClient->UnsentBytes() > 0;
}

void TZelAppClient::Deliver(const QString& frame) {
    if (FFrameSink)
        FFrameSink(frame);
    else
        FZelClient->SendData(frame);
}

void TZelAppClient::ReleaseHeldFrames() {
    const qint64 now = FMonotonic.elapsed();
    while (!FHeldFrames.empty() && FHeldFrames.front().ReleaseAtMs <= now) {
        const QString frame = std::move(FHeldFrames.front().Frame);
        FHeldFrames.pop_front();
        Deliver(frame);
    }
    if (!FHeldFrames.empty())
        FHoldTimer.start(static_cast<int>(FHeldFrames.front().ReleaseAtMs - now));
}

void TZelAppClient::DropHeldFrames() {
    FHoldTimer.stop();
    FHeldFrames.clear();
}

void TZelAppClient::SendProtocol(int protocol, const TJsonWriter& message) {
    SendData(MakeProtocolData(protocol, message.Text()));
}

void TZelAppClient::SendHeartbeat() {
    TJsonWriter m;
    m.AddString("deptid", MeInfo.Deptid);
    m.AddString("userid", MeInfo.UserId);
    m.AddString("datetime", Now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    SendProtocol(PN_Heartbeat, m);
}

void TZelAppClient::RequestFriendList() {
    TJsonWriter m;
    m.AddString("userid", MeInfo.UserId);
    SendProtocol(PN_FriendList, m);
}

void TZelAppClient::HeartbeatTimerTimer() {
    FHeartbeatTimer.stop();
    SendHeartbeat();
    const QDateTime last = MeInfo.HeartbeatDate;
    const qint64 seconds =
        last.isValid() ? qAbs(last.msecsTo(Now())) / 1000 : HeartbeatTimeoutSeconds + 1;
    OnHeartbeat(this, seconds <= HeartbeatTimeoutSeconds ? FZelClient->Connected() : false);
    FHeartbeatTimer.start();
}

void TZelAppClient::DoTransportConnect(TZelClient*, bool Connected) {
    if (!Connected)
        FZelClient->DisConnect();
    OnConnect(this, Connected);
}

void TZelAppClient::DoDisConnect(TZelClient*) {
    emit RequestsLost();
    OnDisConnect(this);
}

// --- room commands ----------------------------------------------------------

void TZelAppClient::CreateRoom(const QString& vRoomName, const QString& vRoomPwd,
                               const QString& vRoomMark, const QString& vRoomNotice,
                               const QString& vUserID, const QString& vDeptID) {
    TJsonWriter m;
    m.AddString("roomname", vRoomName);
    m.AddString("roompwd", vRoomPwd);
    m.AddString("userid", vUserID);
    m.AddString("deptid", vDeptID);
    m.AddString("roommark", vRoomMark);
    m.AddString("roomnotice", vRoomNotice);
    m.AddString("workuser", MeInfo.UserId);
    SendProtocol(PN_CreateRoom, m);
}

void TZelAppClient::EditRoom(int vRoomID, const QString& vRoomName, const QString& vRoomPwd,
                             const QString& vRoomMark, const QString& vDeptID,
                             const QString& vCreateUser) {
    TJsonWriter m;
    m.AddInt("roomid", vRoomID);
    m.AddString("roomname", vRoomName);
    m.AddString("roompwd", vRoomPwd);
    m.AddString("roommark", vRoomMark);
    m.AddString("deptid", vDeptID);
    m.AddString("createuser", vCreateUser);
    SendProtocol(PN_EditRoom, m);
}

void TZelAppClient::DeleteRoom(int vRoomID, const QString& vCreateUser) {
    TJsonWriter m;
    m.AddInt("roomid", vRoomID);
    m.AddString("deptid", MeInfo.Deptid);
    m.AddString("userid", MeInfo.UserId);
    m.AddString("createuser", vCreateUser);
    SendProtocol(PN_DeleteRoom, m);
}

void TZelAppClient::EnterRoom(const QString& vDeptID, int vRoomID, const QString& vRoomCreateUser,
                              const QString& vRoomPwd) {
    TJsonWriter m;
    m.AddString("userid", MeInfo.UserId);
    m.AddString("username", MeInfo.NickName);
    m.AddString("userpwd", MeInfo.UserPwd);
    m.AddInt("usertype", MeInfo.UserType);
    m.AddString("deptid", vDeptID);
    m.AddInt("sex", MeInfo.Sex);
    m.AddInt("roomid", vRoomID);
    m.AddString("roompwd", vRoomPwd);
    m.AddString("createuser", vRoomCreateUser);
    SendProtocol(PN_EnterRoom, m);
}

void TZelAppClient::ExitRoom(int vRoomID, const QString& vRoomCreateUser, const QString& vDeptID) {
    TJsonWriter m;
    m.AddString("userid", MeInfo.UserId);
    m.AddString("nickname", MeInfo.NickName);
    m.AddInt("usertype", MeInfo.UserType);
    m.AddInt("roomid", vRoomID);
    m.AddString("deptid", vDeptID);
    m.AddString("createuser", vRoomCreateUser);
    SendProtocol(PN_ExitRoom, m);
}

void TZelAppClient::SendMes(const TMessageItem& MessageItem) {
    // The sender is always the logged-in user, whatever the item says.
    TJsonWriter m;
    m.AddString("deptid", MessageItem.Deptid);
    m.AddInt("roomid", MessageItem.RoomID);
    m.AddInt("fromusertype", MeInfo.UserType);
    m.AddBool("fromuseribteach", MeInfo.IBTeach);
    m.AddString("fromuser", MeInfo.UserId);
    m.AddString("fromnickname", MeInfo.NickName);
    m.AddInt("tousertype", MessageItem.TouserType);
    m.AddString("touser", MessageItem.ToUser);
    m.AddString("content", MessageItem.Content);
    m.AddString("font", MessageItem.FontString);
    m.AddBool("isalone", MessageItem.IsAlone);
    m.AddString("imgdata", MessageItem.ImgData);
    SendProtocol(PN_RoomMessage, m);
}

void TZelAppClient::SendCmd(const TOrderItem& OrderItem) {
    TJsonWriter m;
    m.AddInt("roomid", OrderItem.RoomID);
    m.AddString("deptid", OrderItem.Deptid);
    m.AddInt("usertype", 2); // instructions always come from an expert
    m.AddString("userid", MeInfo.UserId);
    m.AddString("fromnickname", MeInfo.NickName);
    m.AddString("content", OrderItem.Content);
    m.AddString("font", OrderItem.FontString);
    m.AddString("hidestr", OrderItem.HideString);
    SendProtocol(PN_Instruction, m);
}

void TZelAppClient::SendNotice(int RoomID, int NoticeType, const QString& Content) {
    TJsonWriter m;
    m.AddString("deptid", MeInfo.Deptid);
    m.AddString("userid", MeInfo.UserId);
    m.AddInt("usertype", MeInfo.UserType);
    m.AddInt("roomid", RoomID);
    m.AddInt("noticetype", NoticeType);
    m.AddString("content", Content);
    SendProtocol(PN_Notice, m);
}

void TZelAppClient::KickUser(int RoomID, const QString& UserID, const QString& DeptId) {
    TJsonWriter m;
    m.AddString("deptid", DeptId);
    m.AddString("userid", UserID + QLatin1Char('|'));
    m.AddInt("roomid", RoomID);
    SendProtocol(PN_KickUser, m);
}

void TZelAppClient::SetAssistant(int RoomID, const QString& UserID, const QString& DeptId) {
    TJsonWriter m;
    m.AddString("deptid", DeptId);
    m.AddString("userid", UserID + QLatin1Char('|'));
    m.AddInt("roomid", RoomID);
    SendProtocol(PN_SetAssistant, m);
}

void TZelAppClient::ChageBackList(int RoomID, const QString& BackList, const QString& DeptId) {
    TJsonWriter m;
    m.AddString("deptid", DeptId);
    m.AddString("backlist", BackList);
    m.AddInt("roomid", RoomID);
    SendProtocol(PN_BackList, m);
}

void TZelAppClient::ChageAssistant(int RoomID, const QString& AssistantList,
                                   const QString& DeptId) {
    TJsonWriter m;
    m.AddString("deptid", DeptId);
    m.AddString("assistant", AssistantList);
    m.AddInt("roomid", RoomID);
    SendProtocol(PN_AssistantList, m);
}

void TZelAppClient::DisConnectUser(const QString& UserID, const QString& reason) {
    TJsonWriter m;
    m.AddString("userid", UserID);
    m.AddString("reason", reason);
    SendProtocol(PN_DisConnectUser, m);
}

// --- one-to-one messages, pictures, SMS --------------------------------------

void TZelAppClient::SendIMMessage(const TMessageItem& MessageItem) {
    TJsonWriter m;
    m.AddInt("fromusertype", MeInfo.UserType);
    m.AddString("fromuser", MeInfo.UserId);
    m.AddString("fromnickname", MeInfo.NickName);
    m.AddInt("tousertype", MessageItem.TouserType);
    m.AddString("touser", MessageItem.ToUser);
    m.AddString("content", MessageItem.Content);
    m.AddString("font", MessageItem.FontString);
    m.AddString("imgdata", MessageItem.ImgData);
    SendProtocol(PN_IMMessage, m);
}

void TZelAppClient::SendIMImageUploadEnd(const QString& vUserID, const QString& vMd5FileName) {
    TJsonWriter m;
    m.AddString("fromuserid", MeInfo.UserId);
    m.AddString("touserid", vUserID);
    m.AddString("md5filename", vMd5FileName);
    SendProtocol(PN_IMImageUploadEnd, m);
}

void TZelAppClient::SendImageUploadEnd(int vRoomID, const QString& vMd5FileName) {
    if (vRoomID == 0)
        return; // not a room picture
    TJsonWriter m;
    m.AddInt("roomid", vRoomID);
    m.AddString("md5filename", vMd5FileName);
    SendProtocol(PN_ImageUploadEnd, m);
}

void TZelAppClient::SendPhoneMessage(const TPhoneMesItem& PhoneMesItem) {
    TJsonWriter m;
    m.AddInt("fromusertype", MeInfo.UserType);
    m.AddString("fromuser", MeInfo.UserId);
    m.AddString("fromnickname", MeInfo.NickName);
    m.AddString("touserlist", PhoneMesItem.ToUserList);
    // The sender's signature goes in front of the text.
    m.AddString("content", MeInfo.NickName + QLatin1Char('[') + MeInfo.UserId +
                               QLatin1String("]:") + PhoneMesItem.Content);
    m.AddBool("isontime", PhoneMesItem.IsOnTime);
    m.AddString("senddate", PhoneMesItem.SendDate);
    SendProtocol(PN_PhoneMessage, m);
}

void TZelAppClient::GetCmdCms(const QString& expertid, bool IsGetCMs) {
    TJsonWriter m;
    m.AddString("expertid", expertid);
    m.AddBool("isgetcms", IsGetCMs);
    SendProtocol(PN_CmdCms, m);
}

void TZelAppClient::SetNoDisturb(bool IsAllowDisturb) {
    TJsonWriter m;
    m.AddString("deptid", MeInfo.Deptid);
    m.AddString("userid", MeInfo.UserId);
    m.AddBool("allowdisturb", IsAllowDisturb); // true: do-not-disturb is on
    SendProtocol(PN_NoDisturb, m);
}

// --- shared files -----------------------------------------------------------

void TZelAppClient::AddFileShare(const TFileItem& FileItem, int RequestTag) {
    TJsonWriter m;
    m.AddString("userid", MeInfo.UserId);
    m.AddString("filename", BareFileName(FileItem.FileName));
    m.AddInt("filesize", FileItem.FileSize);
    m.AddString("savename", FileItem.SaveName);
    m.AddString("pwd", FileItem.Pwd);
    m.AddString("mark", FileItem.Mark);
    m.AddBool("isok", FileItem.IsOk);
    m.AddString("date", FileItem.Date);
    if (RequestTag != 0)
        m.AddInt("reqid", RequestTag);
    SendProtocol(PN_AddFileShare, m);
}

void TZelAppClient::FileUpEnd(int ID) {
    TJsonWriter m;
    m.AddString("userid", MeInfo.UserId);
    m.AddInt("fileid", ID);
    SendProtocol(PN_FileUpEnd, m);
}

void TZelAppClient::EditFileShare(int ID, const QString& FileName, const QString& Pwd,
                                  const QString& Mark) {
    TJsonWriter m;
    m.AddString("userid", MeInfo.UserId);
    m.AddInt("fileid", ID);
    m.AddString("filename", FileName);
    m.AddString("pwd", Pwd);
    m.AddString("mark", Mark);
    SendProtocol(PN_EditFileShare, m);
}

void TZelAppClient::DelFileShare(int ID, const QString& SaveName) {
    TJsonWriter m;
    m.AddString("userid", MeInfo.UserId);
    m.AddString("savename", SaveName);
    m.AddInt("fileid", ID);
    SendProtocol(PN_DelFileShare, m);
}

void TZelAppClient::GetShareFileList(const QString& UserID) {
    TJsonWriter m;
    m.AddString("userid", UserID);
    const qint64 now = FMonotonic.elapsed();
    // Requests made in a row leave a second apart, as if each had waited.
    const qint64 after = FHeldFrames.empty() ? now : std::max(now, FHeldFrames.back().ReleaseAtMs);
    FHeldFrames.push_back(
        {MakeProtocolData(PN_ShareFileList, m.Text()), after + ShareFileListDelayMs});
    if (!FHoldTimer.isActive())
        FHoldTimer.start(static_cast<int>(FHeldFrames.front().ReleaseAtMs - now));
}

// --- room music and microblog -------------------------------------------------

void TZelAppClient::PlayMusic(const TMusicItem& MusicItem) {
    TJsonWriter m;
    m.AddInt("roomid", MusicItem.RoomID);
    m.AddString("deptid", MusicItem.Deptid);
    m.AddInt("usertype", MeInfo.UserType);
    m.AddString("userid", MeInfo.UserId);
    m.AddString("fromnickname", MeInfo.NickName);
    m.AddString("musicfilename", MusicItem.FileName);
    m.AddInt("musicplaytype", MusicItem.PlayType);
    m.AddBool("isloop", MusicItem.IsLoop);
    SendProtocol(PN_MusicPlay, m);
}

void TZelAppClient::SendMusicPositon(int RoomID, const QString& ToUserID) {
    const TMusicState state = FMusicState ? FMusicState(RoomID) : TMusicState();
    TJsonWriter m;
    m.AddString("touser", ToUserID);
    m.AddInt("roomid", RoomID);
    m.AddString("deptid", MeInfo.Deptid);
    m.AddInt("usertype", MeInfo.UserType);
    m.AddString("userid", MeInfo.UserId);
    m.AddString("fromnickname", MeInfo.NickName);
    m.AddString("musicfilename", BareFileName(state.FileName));
    m.AddInt("musicplaytype", state.PlayType);
    m.AddBool("isloop", state.IsLoop);
    m.AddInt("postion", state.Postion);
    SendProtocol(PN_MusicPosition, m);
}

void TZelAppClient::Updateoauth_token(const QString& oauth_token,
                                      const QString& oauth_token_secret) {
    MeInfo.oauth_token = oauth_token;
    MeInfo.oauth_token_secret = oauth_token_secret;
    TJsonWriter m;
    m.AddString("userid", MeInfo.UserId);
    m.AddString("oauth_token", oauth_token);
    m.AddString("oauth_token_secret", oauth_token_secret);
    SendProtocol(PN_UpdateOauthToken, m);
}

// --- contact list -----------------------------------------------------------

void TZelAppClient::AddFriendInfo(std::unique_ptr<TMeInfo> UserInfo) {
    if (!UserInfo)
        return;
    QMutexLocker lock(&FFriendListLock);
    FFriendList.push_back(std::move(UserInfo));
}

void TZelAppClient::ClearFriendList() {
    QMutexLocker lock(&FFriendListLock);
    FFriendList.clear();
}

TMeInfo* TZelAppClient::FindFriendInfoByID(const QString& UserID) const {
    QMutexLocker lock(&FFriendListLock);
    return FindFriendLocked(&TMeInfo::UserId, UserID);
}

TMeInfo* TZelAppClient::FindFriendLocked(QString TMeInfo::*field, const QString& value) const {
    // From the last record back: a user added again wins over the older copy.
    for (auto it = FFriendList.rbegin(); it != FFriendList.rend(); ++it) {
        if (((**it).*field).compare(value, Qt::CaseInsensitive) == 0)
            return it->get();
    }
    return nullptr;
}

TMeInfo* TZelAppClient::FindFriendInfoByNum(const QString& PhoneNum) const {
    QMutexLocker lock(&FFriendListLock);
    return FindFriendLocked(&TMeInfo::PhoneNum, PhoneNum);
}

int TZelAppClient::FriendCount() const {
    QMutexLocker lock(&FFriendListLock);
    return static_cast<int>(FFriendList.size());
}

TMeInfo* TZelAppClient::GetFriendInfo(int Index) const {
    QMutexLocker lock(&FFriendListLock);
    if (Index < 0 || Index >= static_cast<int>(FFriendList.size()))
        return nullptr;
    return FFriendList[static_cast<size_t>(Index)].get();
}

int TZelAppClient::GetOnlieUserCountByType(int UserType) const {
    QMutexLocker lock(&FFriendListLock);
    int count = 0;
    for (const auto& info : FFriendList) {
        if (info->IsOnline && info->UserType == UserType)
            ++count;
    }
    return count;
}

// --- dispatcher -------------------------------------------------------------

void TZelAppClient::DoReceiveData(TZelClient*, const QString& Frame) {
    // Every frame, whatever it holds, is a sign of life.
    MeInfo.HeartbeatDate = Now();
    int protocol = 0;
    int version = 0;
    QString data;
    if (!ResolveProtocolData(Frame, protocol, data, version))
        return;
    if (lcProtocol().isDebugEnabled()) {
        // The login answer carries the FTP password and token secrets.
        if (protocol == PN_Login)
            qCDebug(lcProtocol).noquote() << QStringLiteral("收到数据：") << protocol;
        else
            qCDebug(lcProtocol).noquote() << QStringLiteral("收到数据：") + Frame;
    }
    Dispatch(protocol, data);
}

bool TZelAppClient::ParseData(const QString& data) {
    return FData.Parse(data) && FData.IsObject();
}

void TZelAppClient::Dispatch(int protocol, const QString& data) {
    switch (protocol) {
    case PN_Heartbeat:
        // HeartbeatDate was refreshed above; nothing else to read.
        return;
    case PN_Login:
        ReceiveLoginAnswer(data);
        return;
    case PN_Connect:
        When(OnConnect, data, [&](const TJsonObject& r) { ReceiveConnect(r); });
        return;
    case PN_CreateRoom:
        When(OnCreateRoom, data, [&](const TJsonObject& r) { ReceiveCreateRoom(r); });
        return;
    case PN_DeleteRoom:
        When(OnDeleteRoom, data, [&](const TJsonObject& r) {
            OnDeleteRoom(this, r.S("userid"), r.B("ok"), r.I32("roomid"));
        });
        return;
    case PN_EnterRoom:
        When(OnEnterRoom, data, [&](const TJsonObject& r) { ReceiveEnterRoom(r); });
        return;
    case PN_RoomMessage:
        When(OnRecMes, data, [&](const TJsonObject& r) { ReceiveRoomMessage(r); });
        return;
    case PN_Instruction:
        When(OnRecCmd, data, [&](const TJsonObject& r) { ReceiveInstruction(r); });
        return;
    case PN_Notice:
        When(OnRecNotice, data, [&](const TJsonObject& r) {
            OnRecNotice(this, r.I32("roomid"), r.I32("noticetype"), r.S("content"));
        });
        return;
    case PN_RoomList:
        When(OnAddRoomItem, data, [&](const TJsonObject& r) { ReceiveRoomList(r); });
        return;
    case PN_SetAssistant:
        When(OnSetAssistant, data, [&](const TJsonObject& r) {
            OnSetAssistant(this, r.I32("roomid"), r.S("userid"), r.S("deptid"));
        });
        return;
    case PN_RoomUsers:
        When(OnAddRoomUserItem, data, [&](const TJsonObject& r) {
            const bool ok = r.B("ok");
            OnAddRoomUserItem(this, r.I32("roomid"), ok, ok ? r.S("data") : QString());
        });
        return;
    case PN_ExitRoom:
        When(OnExitRoom, data, [&](const TJsonObject& r) {
            OnExitRoom(this, r.I32("roomid"), r.I32("usertype"), r.I32("usercount"), r.S("userid"),
                       r.S("nickname"));
        });
        return;
    case PN_EditRoom:
        When(OnEditRoom, data, [&](const TJsonObject& r) { ReceiveEditRoom(r); });
        return;
    case PN_KickUser:
        When(OnKickUser, data, [&](const TJsonObject& r) {
            OnKickUser(this, r.I32("roomid"), r.S("userid"), r.S("deptid"));
        });
        return;
    case PN_BackList:
        When(OnChageBackList, data, [&](const TJsonObject& r) {
            OnChageBackList(this, r.I32("roomid"), r.S("backlist"), r.S("deptid"));
        });
        return;
    case PN_AssistantList:
        When(OnChageAssistant, data, [&](const TJsonObject& r) {
            OnChageAssistant(this, r.I32("roomid"), r.S("assistant"), r.S("deptid"));
        });
        return;
    case PN_FriendList:
        When(OnImFriendList, data, [&](const TJsonObject& r) {
            MeInfo.UserList = r.S("friendlist");
            OnImFriendList(this, MeInfo.UserList);
        });
        return;
    case PN_UserState:
        When(OnUserState, data,
             [&](const TJsonObject& r) { OnUserState(this, r.S("userid"), r.B("isonline")); });
        return;
    case PN_DisConnectUser:
        When(OnDisConnectUser, data,
             [&](const TJsonObject& r) { OnDisConnectUser(this, r.S("reason")); });
        return;
    case PN_AddUserToImUserList:
        When(OnAddUserToImUserList, data,
             [&](const TJsonObject& r) { ReceiveAddUserToImUserList(r); });
        return;
    case PN_ImageUploadEnd:
        When(OnImageUploadEnd, data, [&](const TJsonObject& r) {
            OnImageUploadEnd(this, r.I32("roomid"), r.S("md5filename"));
        });
        return;
    case PN_IMMessage:
        When(OnRecImSendMes, data, [&](const TJsonObject& r) { ReceiveIMMessage(r); });
        return;
    case PN_PhoneMessage:
        ReceivePhoneResult(data);
        return;
    case PN_IMImageUploadEnd:
        When(OnIMImageUploadEnd, data, [&](const TJsonObject& r) {
            OnIMImageUploadEnd(this, r.S("fromuserid"), r.S("touserid"), r.S("md5filename"));
        });
        return;
    case PN_PhoneReply:
        When(OnPhoneSendMes, data, [&](const TJsonObject& r) { ReceivePhoneReply(r); });
        return;
    case PN_NoDisturb:
        ReceiveNoDisturb(data);
        return;
    case PN_AddFileShare:
    case PN_FileUpEnd:
    case PN_ShareFileList:
        ReceiveFileShare(protocol, data);
        return;
    case PN_EditFileShare:
        When(OnEditFileShare, data,
             [&](const TJsonObject& r) { OnEditFileShare(this, r.B("ok"), r.S("fileinfo")); });
        return;
    case PN_DelFileShare:
        When(OnDelFileShare, data,
             [&](const TJsonObject& r) { OnDelFileShare(this, r.B("ok"), r.I32("fileid")); });
        return;
    case PN_CmdCms:
        ReceiveCmdCms(data);
        return;
    case PN_DecreaseCmsCount:
        // The balance changes only when someone listens. A server that names
        // the new balance is followed (a top-up since login included);
        // otherwise the balance is one less.
        if (OnDecreaseCmsCount.Assigned()) {
            const TJsonValue* named = ParseData(data) ? FData.Root().Find("smscount") : nullptr;
            const qint64 balance = named && named->IsNumber() ? TJsonObject::ToInt(named) : -1;
            if (balance >= 0)
                MeInfo.PhoneMesCount =
                    static_cast<int>(qMin<qint64>(balance, std::numeric_limits<int>::max()));
            else
                --MeInfo.PhoneMesCount;
            OnDecreaseCmsCount(this);
        }
        return;
    case PN_MusicPlay:
        When(OnMusicPlay, data, [&](const TJsonObject& r) { ReceiveMusic(r, false); });
        return;
    case PN_MusicPosition:
        When(OnMusicPositon, data, [&](const TJsonObject& r) { ReceiveMusic(r, true); });
        return;
    default:
        // 10004, 10036 and numbers outside the protocol: nothing to do.
        return;
    }
}

void TZelAppClient::ReceiveFileShare(int protocol, const QString& data) {
    const bool own = protocol == PN_AddFileShare ? OnAddFileShare.Assigned()
                     : protocol == PN_FileUpEnd  ? OnFileUpEnd.Assigned()
                                                 : OnGetFileList.Assigned();
    if ((!own && !OnFileShareReply.Assigned()) || !ParseData(data))
        return;
    // Everything is read before any handler runs: a handler may send, and
    // the next frame reuses the parsed document.
    const TJsonObject r = FData.Root();
    TFileShareReply reply;
    reply.Protocol = protocol;
    reply.Ok = protocol == PN_FileUpEnd ? !r.Has("ok") || r.B("ok") : r.B("ok");
    reply.FileID = r.I32("fileid");
    reply.RequestTag = r.I32("reqid");
    reply.OwnerId = protocol == PN_ShareFileList ? r.S("userid") : QString();
    reply.FileList = r.S("filelist");
    OnFileShareReply(this, reply);
    switch (protocol) {
    case PN_AddFileShare:
        OnAddFileShare(this, reply.Ok, reply.FileID);
        break;
    case PN_FileUpEnd:
        // A refused finish is no upload end.
        if (reply.Ok)
            OnFileUpEnd(this, reply.FileID);
        break;
    default:
        OnGetFileList(this, reply.Ok, reply.FileList);
        break;
    }
}

void TZelAppClient::ReceiveLoginAnswer(const QString& data) {
    // Bookkeeping first, whether anyone listens or not (HeartbeatDate was
    // stamped for this frame already).
    FHeartbeatTimer.start();
    if (OnLogin.Assigned() && ParseData(data)) {
        const TJsonObject r = FData.Root();
        // Each answer brings the whole list: a refused login before this one
        // must not leave its empty pages in front.
        MeInfo.ServiceList.clear();
        for (const char* page : {"Quotation", "Research", "Knowledge", "Activities"})
            MeInfo.ServiceList.append(r.S(QLatin1StringView(page)));
        MeInfo.Deptid = r.S("deptid");
        MeInfo.UserType = r.I32("usertype");
        MeInfo.IBTeach = r.B("fromuseribteach");
        MeInfo.Sex = r.I32("sex");
        MeInfo.NickName = r.S("nickname");
        MeInfo.DeptName = r.S("deptname");
        MeInfo.EnumModule = r.S("enummodule");
        MeInfo.PhoneNum = r.S("phonenum");
        MeInfo.UserList = r.S("userlist");
        MeInfo.PhoneMesCount = r.I32("phonemescount");
        MeInfo.oauth_token = r.S("oauth_token");
        MeInfo.oauth_token_secret = r.S("oauth_token_secret");
        systemappkey = r.S("systemappkey");
        systemappsecret = r.S("systemappsecret");
        systemoauth_token = r.S("systemoauth_token");
        systemoauth_token_secret = r.S("systemoauth_token_secret");
        Fsystemnotice = r.S("systemnotice");
        Fdeptnotice = r.S("deptnotice");
        FFtpHost = r.S("ftphost");
        FFtpPort = r.I32("ftpport");
        FFtpUser = r.S("ftpuser");
        FFtpPwd = r.S("ftppwd");
        FFtpRootDir = r.S("ftprootdir");
        FImageWebRoot = r.S("imagewebroot");
        FFileWebRoot = r.S("filewebroot");
        Ffriendlistwebroot = r.S("friendlistwebroot");
        const int errorId = r.I32("errorid");
        if (errorId == 0)
            TakeServerUserId(r.S("userid"));
        OnLogin(this, errorId);
    }
    // The contact list is asked for after every login answer, whatever it said.
    RequestFriendList();
}

void TZelAppClient::TakeServerUserId(const QString& known) {
    // The server accepts an ID in any letter case; from now on the user is
    // who the server knows, so paths on the file server, own-message checks
    // and every later frame use its spelling. An answer naming another
    // account is not taken: the ID also names the user's own folders.
    const QString id = known.trimmed();
    if (id.isEmpty() || id == MeInfo.UserId)
        return;
    if (id.compare(MeInfo.UserId.trimmed(), Qt::CaseInsensitive) != 0) {
        qCWarning(lcProtocol) << "login answer names another account; the typed ID is kept";
        return;
    }
    MeInfo.UserId = id;
}

void TZelAppClient::ReceiveConnect(const TJsonObject& d) {
    const bool ok = d.B("ok");
    if (!ok)
        FZelClient->DisConnect();
    OnConnect(this, ok);
}

void TZelAppClient::ReceiveRoomList(const TJsonObject& d) {
    bool present = false;
    const std::vector<TJsonObject> rooms = d.Objects("roomlist", &present);
    if (!present) {
        qCInfo(lcProtocol) << "room list without its array dropped";
        return;
    }
    for (const TJsonObject& r : rooms) {
        auto room = std::make_unique<TRoomItem>();
        room->RoomID = r.I32("roomid");
        room->RoomName = r.S("roomname");
        room->UserCount = r.I32("usercount");
        room->CreateTime = r.S("createtime");
        room->CreateUser = r.S("createuser");
        room->NickName = r.S("nickname");
        room->NeedPwd = r.B("needpwd");
        room->RoomPwd = r.S("roompwd");
        room->Mark = r.S("roommark");
        room->Deptid = r.S("roomdeptid");
        room->BackList = r.S("backlist");
        room->AssistantList = r.S("assistantlist");
        room->IsCreateUserOnline = r.B("isonline");
        room->SVBeginTime = static_cast<quint32>(r.I("svbegintime"));
        room->SVEndTime = static_cast<quint32>(r.I("svendtime"));
        OnAddRoomItem(this, std::move(room));
    }
}

void TZelAppClient::ReceiveCreateRoom(const TJsonObject& d) {
    if (!d.B("ok")) {
        OnCreateRoom(this, nullptr, d.S("errorinfo"));
        return;
    }
    auto room = std::make_unique<TRoomItem>();
    room->RoomID = d.I32("roomid");
    room->RoomName = d.S("roomname");
    room->UserCount = 0;
    room->CreateTime = d.S("createtime");
    room->CreateUser = d.S("userid");
    room->NickName = d.S("nickname");
    room->NeedPwd = d.B("needpwd");
    // Sent to those who may edit the room: without it, their first edit
    // of a new room would wipe its password.
    room->RoomPwd = d.S("roompwd");
    room->Mark = d.S("roommark");
    room->Notice = d.S("roomnotice");
    room->Deptid = d.S("roomdeptid");
    room->WorkUser = d.S("workuser");
    OnCreateRoom(this, std::move(room), QString());
}

void TZelAppClient::ReceiveEditRoom(const TJsonObject& d) {
    if (!d.B("ok")) {
        OnEditRoom(this, nullptr, d.S("errorinfo"));
        return;
    }
    TRoomItem room;
    room.RoomID = d.I32("roomid");
    room.RoomName = d.S("roomname");
    room.NeedPwd = d.B("needpwd");
    room.RoomPwd = d.S("roompwd");
    room.Mark = d.S("roommark");
    OnEditRoom(this, &room, QString());
}

void TZelAppClient::ReceiveEnterRoom(const TJsonObject& d) {
    TRoomItem room;
    room.RoomID = d.I32("roomid");
    if (!d.B("ok")) {
        OnEnterRoom(this, nullptr, room, false, d.S("info"));
        return;
    }
    auto member = std::make_unique<TMeInfo>();
    member->UserId = d.S("userid");
    member->NickName = d.S("username");
    member->UserType = d.I32("usertype");
    member->Sex = d.I32("sex");
    room.Deptid = d.S("roomdeptid");
    room.CreateUser = d.S("createuser");
    room.AssistantList = d.S("assistantlist");
    room.BackList = d.S("backlist");
    room.Notice = d.S("notice");
    room.IsCreateUserOnline = d.B("isonline");
    room.UserCount = d.I32("usercount");
    OnEnterRoom(this, std::move(member), room, true, d.S("info"));
}

// The keys room messages and one-to-one messages have in common.
void TZelAppClient::ReadMessage(const TJsonObject& d, TMessageItem& item) {
    item.FromUser = d.S("fromuser");
    item.ToUser = d.S("touser");
    item.FromUserType = d.I32("fromusertype");
    item.FromNickName = d.S("fromnickname");
    item.CreateDate = d.S("createdate");
    item.Content = d.S("content");
    item.FontString = d.S("font");
    item.ImgData = d.S("imgdata");
}

void TZelAppClient::ReceiveRoomMessage(const TJsonObject& d) {
    TMessageItem item;
    ReadMessage(d, item);
    item.RoomID = d.I32("roomid");
    item.Deptid = d.S("deptid");
    item.FromUserIBTeach = d.B("fromuseribteach");
    item.IsAlone = d.B("isalone");
    item.IsHistory = d.B("Ishistory");
    OnRecMes(this, item);
}

void TZelAppClient::ReceiveInstruction(const TJsonObject& d) {
    TOrderItem item;
    item.RoomID = d.I32("roomid");
    item.Deptid = d.S("deptid");
    item.FromUser = d.S("fromuser"); // the sender's ID comes under this key, not "userid"
    item.CreateDate = d.S("createdate");
    item.Content = d.S("content");
    item.FontString = d.S("font");
    item.HideString = d.S("hidestr");
    item.IsHistory = d.B("Ishistory");
    OnRecCmd(this, item);
}

void TZelAppClient::ReceiveAddUserToImUserList(const TJsonObject& d) {
    auto info = std::make_unique<TMeInfo>();
    info->UserId = d.S("userid");
    info->Deptid = d.S("deptid");
    info->NickName = d.S("nickname");
    info->Sex = d.I32("sex");
    info->UserType = d.I32("usertype");
    info->PhoneNum = d.S("phonenum");
    info->IsOnline = d.B("isonline");
    TMeInfo* added = info.get();
    AddFriendInfo(std::move(info));
    OnAddUserToImUserList(this, added);
}

void TZelAppClient::ReceiveIMMessage(const TJsonObject& d) {
    TMessageItem item; // RoomID stays 0; one-to-one messages are never history
    ReadMessage(d, item);
    OnRecImSendMes(this, item);
}

void TZelAppClient::ReceivePhoneResult(const QString& data) {
    // The balance is bookkeeping: it is kept whether anyone listens or not.
    if (!ParseData(data))
        return;
    const TJsonObject r = FData.Root();
    MeInfo.PhoneMesCount = r.I32("smscount");
    if (!OnRecPhoneMes.Assigned())
        return;
    TPhoneMesItem item;
    item.IsSendOk = r.B("ok");
    item.SMSCount = r.I32("smscount");
    OnRecPhoneMes(this, item);
}

void TZelAppClient::ReceivePhoneReply(const TJsonObject& d) {
    TPhoneMesItem item;
    item.FromUser = d.S("fromuser");
    item.FromNickName = d.S("fromnickname");
    item.Content = d.S("content");
    item.PhoneNum = d.S("phonenum");
    OnPhoneSendMes(this, item);
}

void TZelAppClient::ReceiveCmdCms(const QString& data) {
    if (!ParseData(data))
        return;
    const TJsonObject r = FData.Root();
    if (!r.B("ok")) {
        // The contact keeps waiting; the user is told.
        const QString caption = QStringLiteral("提示");
        const QString text = QStringLiteral("订阅短信失败咯，请联系管理员！");
        if (FUserNotice)
            FUserNotice->ShowMessageBox(caption, text, TUserNotice::TIcon::Error);
        else
            qCWarning(lcProtocol).noquote() << caption << text;
        return;
    }
    QMutexLocker lock(&FFriendListLock);
    if (TMeInfo* expert = FindFriendLocked(&TMeInfo::UserId, r.S("expertid"))) {
        expert->IsWaitGetCms = false;
        expert->IsGetCms = r.B("isgetcms");
    }
}

void TZelAppClient::ReceiveNoDisturb(const QString& data) {
    if (!ParseData(data))
        return;
    const TJsonObject r = FData.Root();
    QMutexLocker lock(&FFriendListLock);
    if (TMeInfo* contact = FindFriendLocked(&TMeInfo::UserId, r.S("userid")))
        contact->NoDisturb = r.B("allowdisturb");
}

void TZelAppClient::ReceiveMusic(const TJsonObject& d, bool withPosition) {
    TMusicItem item;
    item.RoomID = d.I32("roomid");
    item.Deptid = d.S("deptid");
    item.FromUserType = d.I32("usertype");
    item.FromUser = d.S("userid");
    item.FromNickName = d.S("fromnickname");
    item.FileName = d.S("musicfilename"); // carried as received; the player confines it
    item.PlayType = static_cast<TPlayType>(d.I32("musicplaytype"));
    item.IsLoop = d.B("isloop");
    if (withPosition) {
        item.Postion = d.I32("postion");
        OnMusicPositon(this, item);
    } else {
        OnMusicPlay(this, item);
    }
}
