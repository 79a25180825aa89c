#include "ZelAppClient.h"

#include "JsonWriter.h"
#include "ProtocolData.h"
#include "ProtocolLog.h"
#include "ProtocolNumbers.h"
#include "ZelClient.h"

#include <LMOption.h>
#include <QMutexLocker>
#include <algorithm>

namespace {
QLatin1StringView K(const char* key) {
    return QLatin1StringView(key);
}
} // namespace

TZelAppClient::TZelAppClient(QObject* parent)
    : QObject(parent), FZelClient(std::make_unique<TZelClient>()),
      FClock([] { return QDateTime::currentDateTimeUtc(); }) {
    FZelClient->OnConnectEvent = [this](TZelClient* s, bool c) { DoTransportConnect(s, c); };
    FZelClient->OnDisConnectEvent = [this](TZelClient* s) { DoDisConnect(s); };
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
        FZelClient->Connect();
    }
    FZelClient->ClearAllData();
    DropHeldFrames();
    TJsonWriter m;
    m.AddString(K("userid"), MeInfo.UserId);
    m.AddString(K("userpwd"), MeInfo.UserPwd);
    SendProtocol(PN_Login, m);
}

void TZelAppClient::DisConnect() {
    DropHeldFrames();
    FZelClient->DisConnect();
}

void TZelAppClient::Connect() {
    TJsonWriter m;
    m.AddString(K("userid"), MeInfo.UserId);
    m.AddInt(K("sex"), MeInfo.Sex);
    m.AddString(K("userpwd"), MeInfo.UserPwd);
    m.AddInt(K("usertype"), MeInfo.UserType);
    m.AddString(K("deptid"), MeInfo.Deptid);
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
    return !FHeldFrames.empty() || FZelClient->PendingSendCount() > 0;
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
    m.AddString(K("deptid"), MeInfo.Deptid);
    m.AddString(K("userid"), MeInfo.UserId);
    m.AddString(K("datetime"), Now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    SendProtocol(PN_Heartbeat, m);
}

void TZelAppClient::RequestFriendList() {
    TJsonWriter m;
    m.AddString(K("userid"), MeInfo.UserId);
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
    OnDisConnect(this);
}

// --- room commands ----------------------------------------------------------

void TZelAppClient::CreateRoom(const QString& vRoomName, const QString& vRoomPwd,
                               const QString& vRoomMark, const QString& vRoomNotice,
                               const QString& vUserID, const QString& vDeptID) {
    TJsonWriter m;
    m.AddString(K("roomname"), vRoomName);
    m.AddString(K("roompwd"), vRoomPwd);
    m.AddString(K("userid"), vUserID);
    m.AddString(K("deptid"), vDeptID);
    m.AddString(K("roommark"), vRoomMark);
    m.AddString(K("roomnotice"), vRoomNotice);
    m.AddString(K("workuser"), MeInfo.UserId);
    SendProtocol(PN_CreateRoom, m);
}

void TZelAppClient::EditRoom(int vRoomID, const QString& vRoomName, const QString& vRoomPwd,
                             const QString& vRoomMark, const QString& vDeptID,
                             const QString& vCreateUser) {
    TJsonWriter m;
    m.AddInt(K("roomid"), vRoomID);
    m.AddString(K("roomname"), vRoomName);
    m.AddString(K("roompwd"), vRoomPwd);
    m.AddString(K("roommark"), vRoomMark);
    m.AddString(K("deptid"), vDeptID);
    m.AddString(K("createuser"), vCreateUser);
    SendProtocol(PN_EditRoom, m);
}

void TZelAppClient::DeleteRoom(int vRoomID, const QString& vCreateUser) {
    TJsonWriter m;
    m.AddInt(K("roomid"), vRoomID);
    m.AddString(K("deptid"), MeInfo.Deptid);
    m.AddString(K("userid"), MeInfo.UserId);
    m.AddString(K("createuser"), vCreateUser);
    SendProtocol(PN_DeleteRoom, m);
}

void TZelAppClient::EnterRoom(const QString& vDeptID, int vRoomID, const QString& vRoomCreateUser,
                              const QString& vRoomPwd) {
    TJsonWriter m;
    m.AddString(K("userid"), MeInfo.UserId);
    m.AddString(K("username"), MeInfo.NickName);
    m.AddString(K("userpwd"), MeInfo.UserPwd);
    m.AddInt(K("usertype"), MeInfo.UserType);
    m.AddString(K("deptid"), vDeptID);
    m.AddInt(K("sex"), MeInfo.Sex);
    m.AddInt(K("roomid"), vRoomID);
    m.AddString(K("roompwd"), vRoomPwd);
    m.AddString(K("createuser"), vRoomCreateUser);
    SendProtocol(PN_EnterRoom, m);
}

void TZelAppClient::ExitRoom(int vRoomID, const QString& vRoomCreateUser, const QString& vDeptID) {
    TJsonWriter m;
    m.AddString(K("userid"), MeInfo.UserId);
    m.AddString(K("nickname"), MeInfo.NickName);
    m.AddInt(K("usertype"), MeInfo.UserType);
    m.AddInt(K("roomid"), vRoomID);
    m.AddString(K("deptid"), vDeptID);
    m.AddString(K("createuser"), vRoomCreateUser);
    SendProtocol(PN_ExitRoom, m);
}

void TZelAppClient::SendMes(const TMessageItem& MessageItem) {
    // The sender is always the logged-in user, whatever the item says.
    TJsonWriter m;
    m.AddString(K("deptid"), MessageItem.Deptid);
    m.AddInt(K("roomid"), MessageItem.RoomID);
    m.AddInt(K("fromusertype"), MeInfo.UserType);
    m.AddBool(K("fromuseribteach"), MeInfo.IBTeach);
    m.AddString(K("fromuser"), MeInfo.UserId);
    m.AddString(K("fromnickname"), MeInfo.NickName);
    m.AddInt(K("tousertype"), MessageItem.TouserType);
    m.AddString(K("touser"), MessageItem.ToUser);
    m.AddString(K("content"), MessageItem.Content);
    m.AddString(K("font"), MessageItem.FontString);
    m.AddBool(K("isalone"), MessageItem.IsAlone);
    m.AddString(K("imgdata"), MessageItem.ImgData);
    SendProtocol(PN_RoomMessage, m);
}

void TZelAppClient::SendCmd(const TOrderItem& OrderItem) {
    TJsonWriter m;
    m.AddInt(K("roomid"), OrderItem.RoomID);
    m.AddString(K("deptid"), OrderItem.Deptid);
    m.AddInt(K("usertype"), 2); // instructions always come from an expert
    m.AddString(K("userid"), MeInfo.UserId);
    m.AddString(K("fromnickname"), MeInfo.NickName);
    m.AddString(K("content"), OrderItem.Content);
    m.AddString(K("font"), OrderItem.FontString);
    m.AddString(K("hidestr"), OrderItem.HideString);
    SendProtocol(PN_Instruction, m);
}

void TZelAppClient::SendNotice(int RoomID, int NoticeType, const QString& Content) {
    TJsonWriter m;
    m.AddString(K("deptid"), MeInfo.Deptid);
    m.AddString(K("userid"), MeInfo.UserId);
    m.AddInt(K("usertype"), MeInfo.UserType);
    m.AddInt(K("roomid"), RoomID);
    m.AddInt(K("noticetype"), NoticeType);
    m.AddString(K("content"), Content);
    SendProtocol(PN_Notice, m);
}

void TZelAppClient::KickUser(int RoomID, const QString& UserID, const QString& DeptId) {
    TJsonWriter m;
    m.AddString(K("deptid"), DeptId);
    m.AddString(K("userid"), UserID + QLatin1Char('|'));
    m.AddInt(K("roomid"), RoomID);
    SendProtocol(PN_KickUser, m);
}

void TZelAppClient::SetAssistant(int RoomID, const QString& UserID, const QString& DeptId) {
    TJsonWriter m;
    m.AddString(K("deptid"), DeptId);
    m.AddString(K("userid"), UserID + QLatin1Char('|'));
    m.AddInt(K("roomid"), RoomID);
    SendProtocol(PN_SetAssistant, m);
}

void TZelAppClient::ChageBackList(int RoomID, const QString& BackList, const QString& DeptId) {
    TJsonWriter m;
    m.AddString(K("deptid"), DeptId);
    m.AddString(K("backlist"), BackList);
    m.AddInt(K("roomid"), RoomID);
    SendProtocol(PN_BackList, m);
}

void TZelAppClient::ChageAssistant(int RoomID, const QString& AssistantList,
                                   const QString& DeptId) {
    TJsonWriter m;
    m.AddString(K("deptid"), DeptId);
    m.AddString(K("assistant"), AssistantList);
    m.AddInt(K("roomid"), RoomID);
    SendProtocol(PN_AssistantList, m);
}

void TZelAppClient::DisConnectUser(const QString& UserID, const QString& reason) {
    TJsonWriter m;
    m.AddString(K("userid"), UserID);
    m.AddString(K("reason"), reason);
    SendProtocol(PN_DisConnectUser, m);
}

// --- one-to-one messages, pictures, SMS --------------------------------------

void TZelAppClient::SendIMMessage(const TMessageItem& MessageItem) {
    TJsonWriter m;
    m.AddInt(K("fromusertype"), MeInfo.UserType);
    m.AddString(K("fromuser"), MeInfo.UserId);
    m.AddString(K("fromnickname"), MeInfo.NickName);
    m.AddInt(K("tousertype"), MessageItem.TouserType);
    m.AddString(K("touser"), MessageItem.ToUser);
    m.AddString(K("content"), MessageItem.Content);
    m.AddString(K("font"), MessageItem.FontString);
    m.AddString(K("imgdata"), MessageItem.ImgData);
    SendProtocol(PN_IMMessage, m);
}

void TZelAppClient::SendIMImageUploadEnd(const QString& vUserID, const QString& vMd5FileName) {
    TJsonWriter m;
    m.AddString(K("fromuserid"), MeInfo.UserId);
    m.AddString(K("touserid"), vUserID);
    m.AddString(K("md5filename"), vMd5FileName);
    SendProtocol(PN_IMImageUploadEnd, m);
}

void TZelAppClient::SendImageUploadEnd(int vRoomID, const QString& vMd5FileName) {
    if (vRoomID == 0)
        return; // not a room picture
    TJsonWriter m;
    m.AddInt(K("roomid"), vRoomID);
    m.AddString(K("md5filename"), vMd5FileName);
    SendProtocol(PN_ImageUploadEnd, m);
}

void TZelAppClient::SendPhoneMessage(const TPhoneMesItem& PhoneMesItem) {
    TJsonWriter m;
    m.AddInt(K("fromusertype"), MeInfo.UserType);
    m.AddString(K("fromuser"), MeInfo.UserId);
    m.AddString(K("fromnickname"), MeInfo.NickName);
    m.AddString(K("touserlist"), PhoneMesItem.ToUserList);
    // The sender's signature goes in front of the text.
    m.AddString(K("content"), MeInfo.NickName + QLatin1Char('[') + MeInfo.UserId +
                                  QLatin1String("]:") + PhoneMesItem.Content);
    m.AddBool(K("isontime"), PhoneMesItem.IsOnTime);
    m.AddString(K("senddate"), PhoneMesItem.SendDate);
    SendProtocol(PN_PhoneMessage, m);
}

void TZelAppClient::GetCmdCms(const QString& expertid, bool IsGetCMs) {
    TJsonWriter m;
    m.AddString(K("expertid"), expertid);
    m.AddBool(K("isgetcms"), IsGetCMs);
    SendProtocol(PN_CmdCms, m);
}

void TZelAppClient::SetNoDisturb(bool IsAllowDisturb) {
    TJsonWriter m;
    m.AddString(K("deptid"), MeInfo.Deptid);
    m.AddString(K("userid"), MeInfo.UserId);
    m.AddBool(K("allowdisturb"), IsAllowDisturb); // true: do-not-disturb is on
    SendProtocol(PN_NoDisturb, m);
}

// --- shared files -----------------------------------------------------------

namespace {
// The bare name of a local path, whichever separator it uses.
QString BareFileName(const QString& path) {
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}
} // namespace

void TZelAppClient::AddFileShare(const TFileItem& FileItem) {
    TJsonWriter m;
    m.AddString(K("userid"), MeInfo.UserId);
    m.AddString(K("filename"), BareFileName(FileItem.FileName));
    m.AddInt(K("filesize"), FileItem.FileSize);
    m.AddString(K("savename"), FileItem.SaveName);
    m.AddString(K("pwd"), FileItem.Pwd);
    m.AddString(K("mark"), FileItem.Mark);
    m.AddBool(K("isok"), FileItem.IsOk);
    m.AddString(K("date"), FileItem.Date);
    SendProtocol(PN_AddFileShare, m);
}

void TZelAppClient::FileUpEnd(int ID) {
    TJsonWriter m;
    m.AddString(K("userid"), MeInfo.UserId);
    m.AddInt(K("fileid"), ID);
    SendProtocol(PN_FileUpEnd, m);
}

void TZelAppClient::EditFileShare(int ID, const QString& FileName, const QString& Pwd,
                                  const QString& Mark) {
    TJsonWriter m;
    m.AddString(K("userid"), MeInfo.UserId);
    m.AddInt(K("fileid"), ID);
    m.AddString(K("filename"), FileName);
    m.AddString(K("pwd"), Pwd);
    m.AddString(K("mark"), Mark);
    SendProtocol(PN_EditFileShare, m);
}

void TZelAppClient::DelFileShare(int ID, const QString& SaveName) {
    TJsonWriter m;
    m.AddString(K("userid"), MeInfo.UserId);
    m.AddString(K("savename"), SaveName);
    m.AddInt(K("fileid"), ID);
    SendProtocol(PN_DelFileShare, m);
}

void TZelAppClient::GetShareFileList(const QString& UserID) {
    TJsonWriter m;
    m.AddString(K("userid"), UserID);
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
    m.AddInt(K("roomid"), MusicItem.RoomID);
    m.AddString(K("deptid"), MusicItem.Deptid);
    m.AddInt(K("usertype"), MeInfo.UserType);
    m.AddString(K("userid"), MeInfo.UserId);
    m.AddString(K("fromnickname"), MeInfo.NickName);
    m.AddString(K("musicfilename"), MusicItem.FileName);
    m.AddInt(K("musicplaytype"), MusicItem.PlayType);
    m.AddBool(K("isloop"), MusicItem.IsLoop);
    SendProtocol(PN_MusicPlay, m);
}

void TZelAppClient::SendMusicPositon(int RoomID, const QString& ToUserID) {
    const TMusicState state = FMusicState ? FMusicState() : TMusicState();
    TJsonWriter m;
    m.AddString(K("touser"), ToUserID);
    m.AddInt(K("roomid"), RoomID);
    m.AddString(K("deptid"), MeInfo.Deptid);
    m.AddInt(K("usertype"), MeInfo.UserType);
    m.AddString(K("userid"), MeInfo.UserId);
    m.AddString(K("fromnickname"), MeInfo.NickName);
    m.AddString(K("musicfilename"), BareFileName(state.FileName));
    m.AddInt(K("musicplaytype"), state.PlayType);
    m.AddBool(K("isloop"), state.IsLoop);
    m.AddInt(K("postion"), state.Postion);
    SendProtocol(PN_MusicPosition, m);
}

void TZelAppClient::Updateoauth_token(const QString& oauth_token,
                                      const QString& oauth_token_secret) {
    MeInfo.oauth_token = oauth_token;
    MeInfo.oauth_token_secret = oauth_token_secret;
    TJsonWriter m;
    m.AddString(K("userid"), MeInfo.UserId);
    m.AddString(K("oauth_token"), oauth_token);
    m.AddString(K("oauth_token_secret"), oauth_token_secret);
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
    return FindFriendLocked(UserID);
}

TMeInfo* TZelAppClient::FindFriendLocked(const QString& UserID) const {
    // From the last record back: a user added again wins over the older copy.
    for (auto it = FFriendList.rbegin(); it != FFriendList.rend(); ++it) {
        if ((*it)->UserId.compare(UserID, Qt::CaseInsensitive) == 0)
            return it->get();
    }
    return nullptr;
}

TMeInfo* TZelAppClient::FindFriendInfoByNum(const QString& PhoneNum) const {
    QMutexLocker lock(&FFriendListLock);
    for (auto it = FFriendList.rbegin(); it != FFriendList.rend(); ++it) {
        if ((*it)->PhoneNum.compare(PhoneNum, Qt::CaseInsensitive) == 0)
            return it->get();
    }
    return nullptr;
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
            OnDeleteRoom(this, r.S(K("userid")), r.B(K("ok")), r.I32(K("roomid")));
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
            OnRecNotice(this, r.I32(K("roomid")), r.I32(K("noticetype")), r.S(K("content")));
        });
        return;
    case PN_RoomList:
        When(OnAddRoomItem, data, [&](const TJsonObject& r) { ReceiveRoomList(r); });
        return;
    case PN_SetAssistant:
        When(OnSetAssistant, data, [&](const TJsonObject& r) {
            OnSetAssistant(this, r.I32(K("roomid")), r.S(K("userid")), r.S(K("deptid")));
        });
        return;
    case PN_RoomUsers:
        When(OnAddRoomUserItem, data, [&](const TJsonObject& r) {
            const bool ok = r.B(K("ok"));
            OnAddRoomUserItem(this, r.I32(K("roomid")), ok, ok ? r.S(K("data")) : QString());
        });
        return;
    case PN_ExitRoom:
        When(OnExitRoom, data, [&](const TJsonObject& r) {
            OnExitRoom(this, r.I32(K("roomid")), r.I32(K("usertype")), r.I32(K("usercount")),
                       r.S(K("userid")), r.S(K("nickname")));
        });
        return;
    case PN_EditRoom:
        When(OnEditRoom, data, [&](const TJsonObject& r) { ReceiveEditRoom(r); });
        return;
    case PN_KickUser:
        When(OnKickUser, data, [&](const TJsonObject& r) {
            OnKickUser(this, r.I32(K("roomid")), r.S(K("userid")), r.S(K("deptid")));
        });
        return;
    case PN_BackList:
        When(OnChageBackList, data, [&](const TJsonObject& r) {
            OnChageBackList(this, r.I32(K("roomid")), r.S(K("backlist")), r.S(K("deptid")));
        });
        return;
    case PN_AssistantList:
        When(OnChageAssistant, data, [&](const TJsonObject& r) {
            OnChageAssistant(this, r.I32(K("roomid")), r.S(K("assistant")), r.S(K("deptid")));
        });
        return;
    case PN_FriendList:
        When(OnImFriendList, data, [&](const TJsonObject& r) {
            MeInfo.UserList = r.S(K("friendlist"));
            OnImFriendList(this, MeInfo.UserList);
        });
        return;
    case PN_UserState:
        When(OnUserState, data, [&](const TJsonObject& r) {
            OnUserState(this, r.S(K("userid")), r.B(K("isonline")));
        });
        return;
    case PN_DisConnectUser:
        When(OnDisConnectUser, data,
             [&](const TJsonObject& r) { OnDisConnectUser(this, r.S(K("reason"))); });
        return;
    case PN_AddUserToImUserList:
        When(OnAddUserToImUserList, data,
             [&](const TJsonObject& r) { ReceiveAddUserToImUserList(r); });
        return;
    case PN_ImageUploadEnd:
        When(OnImageUploadEnd, data, [&](const TJsonObject& r) {
            OnImageUploadEnd(this, r.I32(K("roomid")), r.S(K("md5filename")));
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
            OnIMImageUploadEnd(this, r.S(K("fromuserid")), r.S(K("touserid")),
                               r.S(K("md5filename")));
        });
        return;
    case PN_PhoneReply:
        When(OnPhoneSendMes, data, [&](const TJsonObject& r) { ReceivePhoneReply(r); });
        return;
    case PN_NoDisturb:
        ReceiveNoDisturb(data);
        return;
    case PN_AddFileShare:
        When(OnAddFileShare, data,
             [&](const TJsonObject& r) { OnAddFileShare(this, r.B(K("ok")), r.I32(K("fileid"))); });
        return;
    case PN_EditFileShare:
        When(OnEditFileShare, data, [&](const TJsonObject& r) {
            OnEditFileShare(this, r.B(K("ok")), r.S(K("fileinfo")));
        });
        return;
    case PN_DelFileShare:
        When(OnDelFileShare, data,
             [&](const TJsonObject& r) { OnDelFileShare(this, r.B(K("ok")), r.I32(K("fileid"))); });
        return;
    case PN_FileUpEnd:
        When(OnFileUpEnd, data,
             [&](const TJsonObject& r) { OnFileUpEnd(this, r.I32(K("fileid"))); });
        return;
    case PN_ShareFileList:
        When(OnGetFileList, data,
             [&](const TJsonObject& r) { OnGetFileList(this, r.B(K("ok")), r.S(K("filelist"))); });
        return;
    case PN_CmdCms:
        ReceiveCmdCms(data);
        return;
    case PN_DecreaseCmsCount:
        // No key is read; the balance changes only when someone listens.
        if (OnDecreaseCmsCount.Assigned()) {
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

void TZelAppClient::ReceiveLoginAnswer(const QString& data) {
    // Bookkeeping first, whether anyone listens or not.
    MeInfo.HeartbeatDate = Now();
    FHeartbeatTimer.start();
    if (OnLogin.Assigned() && ParseData(data)) {
        const TJsonObject r = FData.Root();
        for (const char* page : {"Quotation", "Research", "Knowledge", "Activities"})
            MeInfo.ServiceList.append(r.S(K(page)));
        MeInfo.Deptid = r.S(K("deptid"));
        MeInfo.UserType = r.I32(K("usertype"));
        MeInfo.IBTeach = r.B(K("fromuseribteach"));
        MeInfo.Sex = r.I32(K("sex"));
        MeInfo.NickName = r.S(K("nickname"));
        MeInfo.DeptName = r.S(K("deptname"));
        MeInfo.EnumModule = r.S(K("enummodule"));
        MeInfo.PhoneNum = r.S(K("phonenum"));
        MeInfo.UserList = r.S(K("userlist"));
        MeInfo.PhoneMesCount = r.I32(K("phonemescount"));
        MeInfo.oauth_token = r.S(K("oauth_token"));
        MeInfo.oauth_token_secret = r.S(K("oauth_token_secret"));
        systemappkey = r.S(K("systemappkey"));
        systemappsecret = r.S(K("systemappsecret"));
        systemoauth_token = r.S(K("systemoauth_token"));
        systemoauth_token_secret = r.S(K("systemoauth_token_secret"));
        Fsystemnotice = r.S(K("systemnotice"));
        Fdeptnotice = r.S(K("deptnotice"));
        FFtpHost = r.S(K("ftphost"));
        FFtpPort = r.I32(K("ftpport"));
        FFtpUser = r.S(K("ftpuser"));
        FFtpPwd = r.S(K("ftppwd"));
        FFtpRootDir = r.S(K("ftprootdir"));
        FImageWebRoot = r.S(K("imagewebroot"));
        FFileWebRoot = r.S(K("filewebroot"));
        Ffriendlistwebroot = r.S(K("friendlistwebroot"));
        OnLogin(this, r.I32(K("errorid")));
    }
    // The contact list is asked for after every login answer, whatever it said.
    RequestFriendList();
}

void TZelAppClient::ReceiveConnect(const TJsonObject& d) {
    const bool ok = d.B(K("ok"));
    if (!ok)
        FZelClient->DisConnect();
    OnConnect(this, ok);
}

void TZelAppClient::ReceiveRoomList(const TJsonObject& d) {
    bool present = false;
    const std::vector<TJsonObject> rooms = d.Objects(K("roomlist"), &present);
    if (!present) {
        qCInfo(lcProtocol) << "room list without its array dropped";
        return;
    }
    for (const TJsonObject& r : rooms) {
        auto room = std::make_unique<TRoomItem>();
        room->RoomID = r.I32(K("roomid"));
        room->RoomName = r.S(K("roomname"));
        room->UserCount = r.I32(K("usercount"));
        room->CreateTime = r.S(K("createtime"));
        room->CreateUser = r.S(K("createuser"));
        room->NickName = r.S(K("nickname"));
        room->NeedPwd = r.B(K("needpwd"));
        room->RoomPwd = r.S(K("roompwd"));
        room->Mark = r.S(K("roommark"));
        room->Deptid = r.S(K("roomdeptid"));
        room->BackList = r.S(K("backlist"));
        room->AssistantList = r.S(K("assistantlist"));
        room->IsCreateUserOnline = r.B(K("isonline"));
        room->SVBeginTime = static_cast<quint32>(r.I(K("svbegintime")));
        room->SVEndTime = static_cast<quint32>(r.I(K("svendtime")));
        OnAddRoomItem(this, std::move(room));
    }
}

void TZelAppClient::ReceiveCreateRoom(const TJsonObject& d) {
    if (!d.B(K("ok"))) {
        OnCreateRoom(this, nullptr, d.S(K("errorinfo")));
        return;
    }
    auto room = std::make_unique<TRoomItem>();
    room->RoomID = d.I32(K("roomid"));
    room->RoomName = d.S(K("roomname"));
    room->UserCount = 0;
    room->CreateTime = d.S(K("createtime"));
    room->CreateUser = d.S(K("userid"));
    room->NickName = d.S(K("nickname"));
    room->NeedPwd = d.B(K("needpwd"));
    room->Mark = d.S(K("roommark"));
    room->Notice = d.S(K("roomnotice"));
    room->Deptid = d.S(K("roomdeptid"));
    room->WorkUser = d.S(K("workuser"));
    OnCreateRoom(this, std::move(room), QString());
}

void TZelAppClient::ReceiveEditRoom(const TJsonObject& d) {
    if (!d.B(K("ok"))) {
        OnEditRoom(this, nullptr, d.S(K("errorinfo")));
        return;
    }
    TRoomItem room;
    room.RoomID = d.I32(K("roomid"));
    room.RoomName = d.S(K("roomname"));
    room.NeedPwd = d.B(K("needpwd"));
    room.RoomPwd = d.S(K("roompwd"));
    room.Mark = d.S(K("roommark"));
    OnEditRoom(this, &room, QString());
}

void TZelAppClient::ReceiveEnterRoom(const TJsonObject& d) {
    TRoomItem room;
    room.RoomID = d.I32(K("roomid"));
    if (!d.B(K("ok"))) {
        OnEnterRoom(this, nullptr, room, false, d.S(K("info")));
        return;
    }
    auto member = std::make_unique<TMeInfo>();
    member->UserId = d.S(K("userid"));
    member->NickName = d.S(K("username"));
    member->UserType = d.I32(K("usertype"));
    member->Sex = d.I32(K("sex"));
    room.Deptid = d.S(K("roomdeptid"));
    room.CreateUser = d.S(K("createuser"));
    room.AssistantList = d.S(K("assistantlist"));
    room.BackList = d.S(K("backlist"));
    room.Notice = d.S(K("notice"));
    room.IsCreateUserOnline = d.B(K("isonline"));
    room.UserCount = d.I32(K("usercount"));
    OnEnterRoom(this, std::move(member), room, true, d.S(K("info")));
}

void TZelAppClient::ReceiveRoomMessage(const TJsonObject& d) {
    TMessageItem item;
    item.RoomID = d.I32(K("roomid"));
    item.Deptid = d.S(K("deptid"));
    item.FromUser = d.S(K("fromuser"));
    item.ToUser = d.S(K("touser"));
    item.FromUserType = d.I32(K("fromusertype"));
    item.FromUserIBTeach = d.B(K("fromuseribteach"));
    item.FromNickName = d.S(K("fromnickname"));
    item.CreateDate = d.S(K("createdate"));
    item.Content = d.S(K("content"));
    item.FontString = d.S(K("font"));
    item.ImgData = d.S(K("imgdata"));
    item.IsAlone = d.B(K("isalone"));
    item.IsHistory = d.B(K("Ishistory"));
    OnRecMes(this, item);
}

void TZelAppClient::ReceiveInstruction(const TJsonObject& d) {
    TOrderItem item;
    item.RoomID = d.I32(K("roomid"));
    item.Deptid = d.S(K("deptid"));
    item.FromUser = d.S(K("fromuser")); // the sender's ID comes under this key, not "userid"
    item.CreateDate = d.S(K("createdate"));
    item.Content = d.S(K("content"));
    item.FontString = d.S(K("font"));
    item.HideString = d.S(K("hidestr"));
    item.IsHistory = d.B(K("Ishistory"));
    OnRecCmd(this, item);
}

void TZelAppClient::ReceiveAddUserToImUserList(const TJsonObject& d) {
    auto info = std::make_unique<TMeInfo>();
    info->UserId = d.S(K("userid"));
    info->Deptid = d.S(K("deptid"));
    info->NickName = d.S(K("nickname"));
    info->Sex = d.I32(K("sex"));
    info->UserType = d.I32(K("usertype"));
    info->PhoneNum = d.S(K("phonenum"));
    info->IsOnline = d.B(K("isonline"));
    TMeInfo* added = info.get();
    AddFriendInfo(std::move(info));
    OnAddUserToImUserList(this, added);
}

void TZelAppClient::ReceiveIMMessage(const TJsonObject& d) {
    TMessageItem item; // RoomID stays 0; one-to-one messages are never history
    item.FromUser = d.S(K("fromuser"));
    item.ToUser = d.S(K("touser"));
    item.FromUserType = d.I32(K("fromusertype"));
    item.FromNickName = d.S(K("fromnickname"));
    item.CreateDate = d.S(K("createdate"));
    item.Content = d.S(K("content"));
    item.FontString = d.S(K("font"));
    item.ImgData = d.S(K("imgdata"));
    OnRecImSendMes(this, item);
}

void TZelAppClient::ReceivePhoneResult(const QString& data) {
    // The balance is bookkeeping: it is kept whether anyone listens or not.
    if (!ParseData(data))
        return;
    const TJsonObject r = FData.Root();
    MeInfo.PhoneMesCount = r.I32(K("smscount"));
    if (!OnRecPhoneMes.Assigned())
        return;
    TPhoneMesItem item;
    item.IsSendOk = r.B(K("ok"));
    item.SMSCount = r.I32(K("smscount"));
    OnRecPhoneMes(this, item);
}

void TZelAppClient::ReceivePhoneReply(const TJsonObject& d) {
    TPhoneMesItem item;
    item.FromUser = d.S(K("fromuser"));
    item.FromNickName = d.S(K("fromnickname"));
    item.Content = d.S(K("content"));
    item.PhoneNum = d.S(K("phonenum"));
    OnPhoneSendMes(this, item);
}

void TZelAppClient::ReceiveCmdCms(const QString& data) {
    if (!ParseData(data))
        return;
    const TJsonObject r = FData.Root();
    if (!r.B(K("ok"))) {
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
    if (TMeInfo* expert = FindFriendLocked(r.S(K("expertid")))) {
        expert->IsWaitGetCms = false;
        expert->IsGetCms = r.B(K("isgetcms"));
    }
}

void TZelAppClient::ReceiveNoDisturb(const QString& data) {
    if (!ParseData(data))
        return;
    const TJsonObject r = FData.Root();
    QMutexLocker lock(&FFriendListLock);
    if (TMeInfo* contact = FindFriendLocked(r.S(K("userid"))))
        contact->NoDisturb = r.B(K("allowdisturb"));
}

void TZelAppClient::ReceiveMusic(const TJsonObject& d, bool withPosition) {
    TMusicItem item;
    item.RoomID = d.I32(K("roomid"));
    item.Deptid = d.S(K("deptid"));
    item.FromUserType = d.I32(K("usertype"));
    item.FromUser = d.S(K("userid"));
    item.FromNickName = d.S(K("fromnickname"));
    item.FileName = d.S(K("musicfilename")); // carried as received; the player confines it
    item.PlayType = static_cast<TPlayType>(d.I32(K("musicplaytype")));
    item.IsLoop = d.B(K("isloop"));
    if (withPosition) {
        item.Postion = d.I32(K("postion"));
        OnMusicPositon(this, item);
    } else {
        OnMusicPlay(this, item);
    }
}
