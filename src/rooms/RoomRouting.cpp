#include "RoomRouting.h"

#include <FontDescriptor.h>
#include <MessageHtml.h>
#include <UserTypeName.h>

bool SameUser(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsRoomOwnerExpert(int userType, const QString& userId, const QString& roomCreateUser) {
    return userType == utExpert && SameUser(userId, roomCreateUser);
}

QString RoomHeaderName(TInfoType type, const TBaseInfoItem& item, const TRoomViewer& viewer,
                       const QString& receiverName) {
    switch (type) {
    case IT_PubMes:
        return item.FromNickName;
    case IT_AloneMes: {
        if (viewer.UserType == utDeptAdmin || viewer.UserType == utSuperAdmin)
            return item.FromNickName + QStringLiteral("对") + receiverName + QStringLiteral("说");
        if (SameUser(item.FromUser, viewer.UserId))
            return QStringLiteral("我对") + receiverName + QStringLiteral("说");
        if (item.FromUserType == utDeptAdmin)
            return QStringLiteral("管理员");
        if (item.FromUserType == utSuperAdmin)
            return QStringLiteral("系统");
        return item.FromNickName;
    }
    default:
        return QString();
    }
}

namespace {

QString MessageBlock(const TBaseInfoItem& item, const QString& name) {
    try {
        return MakeMessageHtml(item.FromUserType, item.FromUserIBTeach, name, item.CreateDate,
                               item.Content, item.FontString);
    } catch (const TFontError&) {
        return MakeMessageHtml(item.FromUserType, item.FromUserIBTeach, name, item.CreateDate,
                               item.Content, FontToJson(TFontDescriptor{}));
    }
}

TRoomSound SoundOf(TInfoType type) {
    switch (type) {
    case IT_PubMes:
        return TRoomSound::PubMes;
    case IT_AloneMes:
        return TRoomSound::RoomMes;
    case IT_ZhiLin:
        return TRoomSound::CmdMes;
    default:
        return TRoomSound::None;
    }
}

} // namespace

TRoomRoute RouteRoomItem(TInfoType type, const TBaseInfoItem& item, const TRoomViewer& viewer,
                         const QString& receiverName, const QString& roomCreateUser) {
    TRoomRoute route;
    const bool ownerExpert = IsRoomOwnerExpert(item.FromUserType, item.FromUser, roomCreateUser);
    switch (type) {
    case IT_PubMes:
        route.Pane = TRoomPane::Public;
        route.Html = MessageBlock(item, RoomHeaderName(type, item, viewer, receiverName));
        break;
    case IT_AloneMes:
        route.Pane = TRoomPane::Alone;
        route.Html = MessageBlock(item, RoomHeaderName(type, item, viewer, receiverName));
        break;
    case IT_ZhiLin:
        route.Pane = TRoomPane::Instruction;
        route.Html = MessageBlock(item, QString());
        break;
    case IT_Notice:
        route.Pane = TRoomPane::Notice;
        route.ReplacePane = true;
        route.Html = item.Content;
        break;
    case IT_UserLogin:
        route.Pane = TRoomPane::Public;
        route.Html = MakeSystemMessageHtml(QStringLiteral("【系统消息】"),
                                           EscapeHtml(item.FromNickName) +
                                               QStringLiteral("进来了！大家热烈欢迎他的到来吧！"));
        if (ownerExpert)
            route.ExpertOnline = true;
        break;
    case IT_UserLogout:
        if (ownerExpert)
            route.ExpertOnline = false;
        break;
    }
    if (SameUser(item.FromUser, viewer.UserId))
        return route;
    const TRoomSound sound = SoundOf(type);
    if (sound == TRoomSound::None)
        return route;
    if (viewer.RoomSoundOn && !item.IsHistory)
        route.Sound = sound;
    route.Highlight = true;
    return route;
}
