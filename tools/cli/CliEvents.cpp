#include "CliEvents.h"

#include <ZelAppClient.h>

namespace {

QJsonObject RoomFields(const TRoomItem& r) {
    return {{"roomid", r.RoomID},
            {"roomname", r.RoomName},
            {"roomdeptid", r.Deptid},
            {"usercount", r.UserCount},
            {"createtime", r.CreateTime},
            {"createuser", r.CreateUser},
            {"nickname", r.NickName},
            {"needpwd", r.NeedPwd},
            {"roommark", r.Mark},
            {"assistantlist", r.AssistantList},
            {"backlist", r.BackList},
            {"notice", r.Notice},
            {"workuser", r.WorkUser},
            {"isonline", r.IsCreateUserOnline},
            {"svbegintime", static_cast<qint64>(r.SVBeginTime)},
            {"svendtime", static_cast<qint64>(r.SVEndTime)},
            {"ishavecourse", r.IsHaveCourse()}};
}

QJsonObject BaseFields(const TBaseInfoItem& m) {
    return {{"roomid", m.RoomID},
            {"deptid", m.Deptid},
            {"fromuser", m.FromUser},
            {"fromusertype", m.FromUserType},
            {"fromnickname", m.FromNickName},
            {"fromuseribteach", m.FromUserIBTeach},
            {"touser", m.ToUser},
            {"createdate", m.CreateDate},
            {"content", m.Content},
            {"font", m.FontString},
            {"ishistory", m.IsHistory}};
}

QJsonObject MessageFields(const TMessageItem& m) {
    QJsonObject o = BaseFields(m);
    o.insert("imgdata", m.ImgData);
    o.insert("isalone", m.IsAlone);
    return o;
}

QJsonObject MusicFields(const TMusicItem& m) {
    QJsonObject o = BaseFields(m);
    o.insert("musicfilename", m.FileName);
    o.insert("musicplaytype", static_cast<int>(m.PlayType));
    o.insert("isloop", m.IsLoop);
    o.insert("postion", m.Postion);
    return o;
}

} // namespace

TCliEvents::TCliEvents(TZelAppClient& client, TWriter writer)
    : FClient(client), FWriter(std::move(writer)) {
    Wire();
}

void TCliEvents::Write(const char* event, QJsonObject fields) {
    fields.insert("event", QString::fromLatin1(event));
    FWriter(fields);
}

void TCliEvents::Wire() {
    TZelAppClient& c = FClient;
    c.OnLogin = [this](TZelAppClient* cl, int errorid) {
        const TMeInfo& me = cl->MeInfo;
        Write("OnLogin", {{"errorid", errorid},
                          {"userid", me.UserId},
                          {"nickname", me.NickName},
                          {"usertype", me.UserType},
                          {"deptid", me.Deptid},
                          {"deptname", me.DeptName},
                          {"enummodule", me.EnumModule},
                          {"phonemescount", me.PhoneMesCount}});
        if (AfterLogin)
            AfterLogin(errorid);
    };
    c.OnConnect = [this](TZelAppClient*, bool ok) {
        Write("OnConnect", {{"ok", ok}});
        // A socket error or a refused sign-on leaves the client disconnected.
        if (!ok && AfterConnectionLost)
            AfterConnectionLost(false);
    };
    c.OnDisConnect = [this](TZelAppClient*) {
        Write("OnDisConnect", {});
        if (AfterConnectionLost)
            AfterConnectionLost(true);
    };
    c.OnHeartbeat = [this](TZelAppClient*, bool alive) {
        Write("OnHeartbeat", {{"isconnect", alive}});
        if (!alive && AfterConnectionLost)
            AfterConnectionLost(false);
    };
    c.OnCreateRoom = [this](TZelAppClient*, std::unique_ptr<TRoomItem> r, const QString& error) {
        QJsonObject o{{"ok", r != nullptr}, {"errorinfo", error}};
        if (r)
            o.insert("room", RoomFields(*r));
        Write("OnCreateRoom", o);
    };
    c.OnEditRoom = [this](TZelAppClient*, const TRoomItem* r, const QString& error) {
        QJsonObject o{{"ok", r != nullptr}, {"errorinfo", error}};
        if (r)
            o.insert("room", RoomFields(*r));
        Write("OnEditRoom", o);
    };
    c.OnAddRoomItem = [this](TZelAppClient*, std::unique_ptr<TRoomItem> r) {
        Write("OnAddRoomItem", RoomFields(*r));
    };
    c.OnDeleteRoom = [this](TZelAppClient*, const QString& user, bool ok, int room) {
        Write("OnDeleteRoom", {{"userid", user}, {"ok", ok}, {"roomid", room}});
    };
    c.OnEnterRoom = [this](TZelAppClient*, std::unique_ptr<TMeInfo> m, const TRoomItem& r, bool ok,
                           const QString& info) {
        QJsonObject o{{"ok", ok}, {"info", info}, {"room", RoomFields(r)}};
        if (m)
            o.insert("member", QJsonObject{{"userid", m->UserId},
                                           {"username", m->NickName},
                                           {"usertype", m->UserType},
                                           {"sex", m->Sex}});
        Write("OnEnterRoom", o);
    };
    c.OnExitRoom = [this](TZelAppClient*, int room, int type, int count, const QString& user,
                          const QString& nick) {
        Write("OnExitRoom", {{"roomid", room},
                             {"usertype", type},
                             {"usercount", count},
                             {"userid", user},
                             {"nickname", nick}});
    };
    c.OnRecNotice = [this](TZelAppClient*, int room, int type, const QString& content) {
        Write("OnRecNotice", {{"roomid", room}, {"noticetype", type}, {"content", content}});
    };
    c.OnRecCmd = [this](TZelAppClient*, const TOrderItem& o) {
        QJsonObject f = BaseFields(o);
        f.insert("hidestr", o.HideString);
        Write("OnRecCmd", f);
    };
    c.OnRecMes = [this](TZelAppClient*, const TMessageItem& m) {
        Write("OnRecMes", MessageFields(m));
    };
    c.OnAddRoomUserItem = [this](TZelAppClient*, int room, bool ok, const QString& list) {
        Write("OnAddRoomUserItem", {{"roomid", room}, {"ok", ok}, {"userlist", list}});
    };
    c.OnChageAssistant = [this](TZelAppClient*, int room, const QString& list,
                                const QString& dept) {
        Write("OnChageAssistant", {{"roomid", room}, {"assistant", list}, {"deptid", dept}});
    };
    c.OnChageBackList = [this](TZelAppClient*, int room, const QString& list, const QString& dept) {
        Write("OnChageBackList", {{"roomid", room}, {"backlist", list}, {"deptid", dept}});
    };
    c.OnSetAssistant = [this](TZelAppClient*, int room, const QString& user, const QString& dept) {
        Write("OnSetAssistant", {{"roomid", room}, {"userid", user}, {"deptid", dept}});
    };
    c.OnKickUser = [this](TZelAppClient*, int room, const QString& user, const QString& dept) {
        Write("OnKickUser", {{"roomid", room}, {"userid", user}, {"deptid", dept}});
    };
    c.OnImageUploadEnd = [this](TZelAppClient*, int room, const QString& md5) {
        Write("OnImageUploadEnd", {{"roomid", room}, {"md5filename", md5}});
    };
    c.OnIMImageUploadEnd = [this](TZelAppClient*, const QString& from, const QString& to,
                                  const QString& md5) {
        Write("OnIMImageUploadEnd", {{"fromuserid", from}, {"touserid", to}, {"md5filename", md5}});
    };
    c.OnRecImSendMes = [this](TZelAppClient*, const TMessageItem& m) {
        Write("OnRecImSendMes", MessageFields(m));
    };
    c.OnRecPhoneMes = [this](TZelAppClient*, const TPhoneMesItem& p) {
        Write("OnRecPhoneMes", {{"ok", p.IsSendOk}, {"smscount", p.SMSCount}});
    };
    c.OnImFriendList = [this](TZelAppClient*, const QString& list) {
        Write("OnImFriendList", {{"friendlist", list}});
    };
    c.OnPhoneSendMes = [this](TZelAppClient*, const TPhoneMesItem& p) {
        Write("OnPhoneSendMes", {{"fromuser", p.FromUser},
                                 {"fromnickname", p.FromNickName},
                                 {"content", p.Content},
                                 {"phonenum", p.PhoneNum}});
    };
    c.OnUserState = [this](TZelAppClient*, const QString& user, bool online) {
        Write("OnUserState", {{"userid", user}, {"isonline", online}});
    };
    c.OnDisConnectUser = [this](TZelAppClient*, const QString& reason) {
        Write("OnDisConnectUser", {{"reason", reason}});
    };
    c.OnFileUpEnd = [this](TZelAppClient*, int id) { Write("OnFileUpEnd", {{"fileid", id}}); };
    c.OnAddFileShare = [this](TZelAppClient*, bool ok, int id) {
        Write("OnAddFileShare", {{"ok", ok}, {"fileid", id}});
    };
    c.OnGetFileList = [this](TZelAppClient*, bool ok, const QString& list) {
        Write("OnGetFileList", {{"ok", ok}, {"filelist", list}});
    };
    c.OnDelFileShare = [this](TZelAppClient*, bool ok, int id) {
        Write("OnDelFileShare", {{"ok", ok}, {"fileid", id}});
    };
    c.OnEditFileShare = [this](TZelAppClient*, bool ok, const QString& info) {
        Write("OnEditFileShare", {{"ok", ok}, {"fileinfo", info}});
    };
    c.OnDecreaseCmsCount = [this](TZelAppClient* cl) {
        Write("OnDecreaseCmsCount", {{"phonemescount", cl->MeInfo.PhoneMesCount}});
    };
    c.OnAddUserToImUserList = [this](TZelAppClient*, TMeInfo* m) {
        Write("OnAddUserToImUserList", {{"userid", m->UserId},
                                        {"deptid", m->Deptid},
                                        {"nickname", m->NickName},
                                        {"sex", m->Sex},
                                        {"usertype", m->UserType},
                                        {"phonenum", m->PhoneNum},
                                        {"isonline", m->IsOnline}});
    };
    c.OnMusicPlay = [this](TZelAppClient*, const TMusicItem& m) {
        Write("OnMusicPlay", MusicFields(m));
    };
    c.OnMusicPositon = [this](TZelAppClient*, const TMusicItem& m) {
        Write("OnMusicPositon", MusicFields(m));
    };
}
