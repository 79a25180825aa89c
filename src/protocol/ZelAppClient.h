#pragma once

#include "Event.h"
#include "FileItem.h"
#include "FileShareReply.h"
#include "JsonObject.h"
#include "LinkSecurity.h"
#include "MeInfo.h"
#include "MessageItem.h"
#include "MusicItem.h"
#include "MusicState.h"
#include "OrderItem.h"
#include "PhoneMesItem.h"
#include "RoomItem.h"
#include "UserNotice.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TZelClient;
class TJsonWriter;

// The one protocol client of the program. It owns the connection, the
// logged-in user's record and the contact list; it turns method calls into
// messages and incoming messages into domain objects and events. Events hold
// one handler each and are raised on this object's thread; a message whose
// event has no handler is, with a few exceptions, not even parsed. Objects
// passed by reference belong to the client and live only while the handler
// runs; objects passed as std::unique_ptr belong to the handler.
class TZelAppClient : public QObject {
    Q_OBJECT

public:
    static constexpr int HeartbeatIntervalMs = 6000;
    // More than this many seconds without any incoming frame means the link
    // is dead even when the socket still looks open.
    static constexpr int HeartbeatTimeoutSeconds = 40;

    explicit TZelAppClient(QObject* parent = nullptr);
    ~TZelAppClient() override;

    // The logged-in user.
    TMeInfo MeInfo;

    // Server address, read from the option file on every read unless a tool
    // has fixed it with SetServerAddress.
    QString Host() const;
    int Port() const;
    void SetServerAddress(const QString& host, int port);
    // The link's encryption, likewise read from the option file at every
    // login unless a tool has fixed it here.
    void SetLinkSecurity(const TLinkSecurity& security) { FFixedSecurity = security; }

    // Connection and sign-on.
    void Login();
    void DisConnect();
    void Connect(); // signs on to the room service; does not touch the socket
    void SendData(const QString& AData);
    // Frames are still waiting to leave (delayed, paced, not connected, or
    // still in the socket's buffer).
    bool HasPendingFrames() const;

    // Room commands.
    void CreateRoom(const QString& vRoomName, const QString& vRoomPwd, const QString& vRoomMark,
                    const QString& vRoomNotice, const QString& vUserID, const QString& vDeptID);
    void EditRoom(int vRoomID, const QString& vRoomName, const QString& vRoomPwd,
                  const QString& vRoomMark, const QString& vDeptID, const QString& vCreateUser);
    void DeleteRoom(int vRoomID, const QString& vCreateUser);
    void EnterRoom(const QString& vDeptID, int vRoomID, const QString& vRoomCreateUser,
                   const QString& vRoomPwd);
    void ExitRoom(int vRoomID, const QString& vRoomCreateUser, const QString& vDeptID);
    void SendMes(const TMessageItem& MessageItem);
    void SendCmd(const TOrderItem& OrderItem);
    void SendNotice(int RoomID, int NoticeType, const QString& Content);
    void KickUser(int RoomID, const QString& UserID, const QString& DeptId);
    void SetAssistant(int RoomID, const QString& UserID, const QString& DeptId);
    void ChageBackList(int RoomID, const QString& BackList, const QString& DeptId);
    void ChageAssistant(int RoomID, const QString& AssistantList, const QString& DeptId);
    void DisConnectUser(const QString& UserID, const QString& reason);

    // One-to-one messages and pictures.
    void SendIMMessage(const TMessageItem& MessageItem);
    void SendIMImageUploadEnd(const QString& vUserID, const QString& vMd5FileName);
    void SendImageUploadEnd(int vRoomID, const QString& vMd5FileName);

    // SMS, subscriptions, presence options.
    void SendPhoneMessage(const TPhoneMesItem& PhoneMesItem);
    void GetCmdCms(const QString& expertid, bool IsGetCMs);
    void SetNoDisturb(bool IsAllowDisturb);

    // Shared files. A non-zero RequestTag travels as "reqid"; a server
    // that knows it echoes it in its answer (TFileShareReply::RequestTag).
    void AddFileShare(const TFileItem& FileItem, int RequestTag = 0);
    void FileUpEnd(int ID);
    void EditFileShare(int ID, const QString& FileName, const QString& Pwd, const QString& Mark);
    void DelFileShare(int ID, const QString& SaveName);
    // The request leaves one second later (the server finishes registering a
    // just-uploaded file first); frames sent meanwhile queue up behind it.
    void GetShareFileList(const QString& UserID);
    static constexpr int ShareFileListDelayMs = 1000;

    // Room music and the microblog token.
    void PlayMusic(const TMusicItem& MusicItem);
    void SendMusicPositon(int RoomID, const QString& ToUserID);
    void Updateoauth_token(const QString& oauth_token, const QString& oauth_token_secret);

    // Where the music player's state for a room comes from (the media code
    // sets it); without one, a stopped player is reported.
    void SetMusicStateProvider(std::function<TMusicState(int roomId)> provider) {
        FMusicState = std::move(provider);
    }
    // Where messages for the user go; not owned. Without one, they are logged.
    void SetUserNotice(TUserNotice* notice) { FUserNotice = notice; }

    // Contact list (thread-safe).
    void AddFriendInfo(std::unique_ptr<TMeInfo> UserInfo);
    void ClearFriendList();
    TMeInfo* FindFriendInfoByID(const QString& UserID) const;
    TMeInfo* FindFriendInfoByNum(const QString& PhoneNum) const;
    int FriendCount() const;
    TMeInfo* GetFriendInfo(int Index) const;
    int GetOnlieUserCountByType(int UserType) const;

    // Server settings from the login answer.
    QString FtpPwd() const { return FFtpPwd; }
    int FtpPort() const { return FFtpPort; }
    QString FtpHost() const { return FFtpHost; }
    QString FtpUser() const { return FFtpUser; }
    QString FtpRootDir() const { return FFtpRootDir; }
    QString ImageWebRoot() const { return FImageWebRoot; }
    QString FileWebRoot() const { return FFileWebRoot; }
    QString friendlistwebroot() const { return Ffriendlistwebroot; }
    QString deptnotice() const { return Fdeptnotice; }
    QString systemnotice() const { return Fsystemnotice; }
    // The service's official microblog account.
    QString systemappkey;
    QString systemappsecret;
    QString systemoauth_token;
    QString systemoauth_token_secret;

    TZelClient* Transport() const { return FZelClient.get(); }

    // Where outgoing frames go: the transport unless a sink is set. Tools and
    // tests use a sink to see the exact frame text of each operation.
    using TFrameSink = std::function<void(const QString& frame)>;
    void SetFrameSink(TFrameSink sink) { FFrameSink = std::move(sink); }

    // The clock behind heartbeats and HeartbeatDate (UTC: it is stamped on
    // every frame, and only differences matter); tests put a fake one here.
    void SetClock(std::function<QDateTime()> clock);
    QDateTime Now() const { return FClock(); }

    // One heartbeat step; the heartbeat timer runs it every 6 s after login.
    void HeartbeatTimerTimer();
    bool HeartbeatActive() const { return FHeartbeatTimer.isActive(); }

    // Events.
    TEvent<TZelAppClient*, bool> OnConnect;
    TEvent<TZelAppClient*, std::unique_ptr<TRoomItem>, const QString&> OnCreateRoom;
    TEvent<TZelAppClient*, const TRoomItem*, const QString&> OnEditRoom;
    TEvent<TZelAppClient*, std::unique_ptr<TRoomItem>> OnAddRoomItem;
    TEvent<TZelAppClient*, const QString&, bool, int> OnDeleteRoom;
    TEvent<TZelAppClient*, std::unique_ptr<TMeInfo>, const TRoomItem&, bool, const QString&>
        OnEnterRoom;
    TEvent<TZelAppClient*, int, int, int, const QString&, const QString&> OnExitRoom;
    TEvent<TZelAppClient*, int, int, const QString&> OnRecNotice;
    TEvent<TZelAppClient*, const TOrderItem&> OnRecCmd;
    TEvent<TZelAppClient*, const TMessageItem&> OnRecMes;
    TEvent<TZelAppClient*, int, bool, const QString&> OnAddRoomUserItem;
    TEvent<TZelAppClient*, int, const QString&, const QString&> OnChageAssistant;
    TEvent<TZelAppClient*, int, const QString&, const QString&> OnChageBackList;
    TEvent<TZelAppClient*, int, const QString&, const QString&> OnSetAssistant;
    TEvent<TZelAppClient*, int, const QString&, const QString&> OnKickUser;
    TEvent<TZelAppClient*> OnDisConnect;
    TEvent<TZelAppClient*, int, const QString&> OnImageUploadEnd;
    TEvent<TZelAppClient*, const QString&, const QString&, const QString&> OnIMImageUploadEnd;
    TEvent<TZelAppClient*, int> OnLogin;
    TEvent<TZelAppClient*, const TMessageItem&> OnRecImSendMes;
    TEvent<TZelAppClient*, const TPhoneMesItem&> OnRecPhoneMes;
    TEvent<TZelAppClient*, const QString&> OnImFriendList;
    TEvent<TZelAppClient*, const TPhoneMesItem&> OnPhoneSendMes;
    TEvent<TZelAppClient*, const QString&, bool> OnUserState;
    TEvent<TZelAppClient*, const QString&> OnDisConnectUser;
    TEvent<TZelAppClient*, bool> OnHeartbeat;
    TEvent<TZelAppClient*, int> OnFileUpEnd;
    TEvent<TZelAppClient*, bool, int> OnAddFileShare;
    TEvent<TZelAppClient*, bool, const QString&> OnGetFileList;
    TEvent<TZelAppClient*, bool, int> OnDelFileShare;
    TEvent<TZelAppClient*, bool, const QString&> OnEditFileShare;
    // Every 10027, 10030 and 10031 with its request's marks, raised before
    // the event of the number itself. A 10030 that says "ok":false raises
    // only this one.
    TEvent<TZelAppClient*, const TFileShareReply&> OnFileShareReply;
    TEvent<TZelAppClient*> OnDecreaseCmsCount;
    TEvent<TZelAppClient*, TMeInfo*> OnAddUserToImUserList;
    TEvent<TZelAppClient*, const TMusicItem&> OnMusicPlay;
    TEvent<TZelAppClient*, const TMusicItem&> OnMusicPositon;

signals:
    // Requests sent so far will get no answer: the link ended, or frames
    // still waiting to leave were discarded (DisConnect, Login).
    void RequestsLost();

public:
    // The dispatcher: one incoming frame. Public so benchmarks and tools can
    // feed frames without a socket.
    void DoReceiveData(TZelClient* Sender, const QString& Frame);

private:
    void DoTransportConnect(TZelClient* Sender, bool Connected);
    void DoDisConnect(TZelClient* Sender);
    void SendHeartbeat();
    void RequestFriendList();
    void SendProtocol(int protocol, const TJsonWriter& message);

    // Parses the message object of the current frame; false when it is not one.
    bool ParseData(const QString& data);
    // Runs read(message object) only when the event has a handler and the
    // message object is JSON: nobody listening means nothing is parsed, and a
    // broken message object drops the message.
    template <typename Event, typename Read>
    void When(const Event& event, const QString& data, Read read) {
        if (event.Assigned() && ParseData(data))
            read(FData.Root());
    }
    void Dispatch(int protocol, const QString& data);
    void ReceiveLoginAnswer(const QString& data);
    void TakeServerUserId(const QString& known);
    void ReceiveConnect(const TJsonObject& d);
    void ReceiveRoomList(const TJsonObject& d);
    void ReceiveCreateRoom(const TJsonObject& d);
    void ReceiveEditRoom(const TJsonObject& d);
    void ReceiveEnterRoom(const TJsonObject& d);
    void ReceiveRoomMessage(const TJsonObject& d);
    void ReceiveInstruction(const TJsonObject& d);
    void ReceiveAddUserToImUserList(const TJsonObject& d);
    void ReceiveIMMessage(const TJsonObject& d);
    void ReceivePhoneResult(const QString& data);
    void ReceivePhoneReply(const TJsonObject& d);
    void ReceiveCmdCms(const QString& data);
    void ReceiveNoDisturb(const QString& data);
    void ReceiveMusic(const TJsonObject& d, bool withPosition);
    void ReceiveFileShare(int protocol, const QString& data);
    void ReleaseHeldFrames();
    void DropHeldFrames();
    void Deliver(const QString& frame);
    // The last contact whose field equals value ignoring case; the caller
    // holds the list's lock.
    TMeInfo* FindFriendLocked(QString TMeInfo::*field, const QString& value) const;
    static void ReadMessage(const TJsonObject& d, TMessageItem& item);

    std::unique_ptr<TZelClient> FZelClient;
    mutable QMutex FFriendListLock;
    std::vector<std::unique_ptr<TMeInfo>> FFriendList;
    QTimer FHeartbeatTimer;
    std::function<QDateTime()> FClock;
    TFrameSink FFrameSink;
    std::function<TMusicState(int roomId)> FMusicState;
    QString FFixedHost;
    int FFixedPort = 0;
    std::optional<TLinkSecurity> FFixedSecurity;
    TUserNotice* FUserNotice = nullptr;
    // Frames waiting behind a delayed request, oldest first, each with the
    // time (on FMonotonic) it may leave.
    struct THeldFrame {
        QString Frame;
        qint64 ReleaseAtMs;
    };
    std::deque<THeldFrame> FHeldFrames;
    QTimer FHoldTimer;
    QElapsedTimer FMonotonic;
    TJsonDocument FData; // reused for every incoming message object

    QString FFtpPwd;
    int FFtpPort = 0;
    QString FFtpHost;
    QString FFtpUser;
    QString FFtpRootDir;
    QString FImageWebRoot;
    QString FFileWebRoot;
    QString Ffriendlistwebroot;
    QString Fdeptnotice;
    QString Fsystemnotice;
};
