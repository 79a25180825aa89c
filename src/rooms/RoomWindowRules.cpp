#include "RoomWindowRules.h"

#include <QUrl>

bool IsStaffType(int userType) {
    return userType == 2 || userType == 3 || userType == 99;
}

bool TRoomViewer::IsRoomManager() const {
    return IsStaffType(UserType) || (UserType == 4 && IsAssistant);
}

TRoomWindowLayout RoomWindowLayout(const TRoomViewer& viewer) {
    TRoomWindowLayout l;
    l.RealTrade = viewer.HasRealTrade;
    l.MesWeibo = l.CmdWeibo = viewer.HasMicroblog;
    l.TeachStrip = viewer.CourseRunning;
    l.UserMenu = viewer.IsRoomManager();
    const auto memberView = [&l] {
        l.InstructionComposer = false;
        l.UserList = false;
        l.NoticeComposer = false;
        l.CompactRight = true;
    };
    switch (viewer.UserType) {
    case 2:
        l.MusicReadyAtStart = true;
        l.MesWeibo = l.CmdWeibo = true;
        l.ExpertProfile = false;
        l.CmdWeiboChecked = viewer.HasWeiboToken;
        l.MusicButton = viewer.CourseRunning;
        break;
    case 3:
    case 99:
        l.ExpertProfile = false;
        l.MesWeibo = l.CmdWeibo = true;
        break;
    case 4:
        if (viewer.IsAssistant)
            l.ExpertProfile = false;
        else
            memberView();
        l.MesWeibo = l.CmdWeibo = viewer.IBTeach;
        break;
    default:
        // Customers, and any type this program does not know: the least rights.
        memberView();
        l.Disclaimer = true;
        l.UserMenu = false;
        break;
    }
    return l;
}

QString RoomRoleWord(int userType, bool isAssistant) {
    switch (userType) {
    case 1:
        return QStringLiteral("客户");
    case 2:
        return QStringLiteral("专家");
    case 3:
        return QStringLiteral("部门管理员");
    case 4:
        return isAssistant ? QStringLiteral("助理") : QStringLiteral("IB");
    case 99:
        return QStringLiteral("系统管理员");
    default:
        return QString();
    }
}

QString RecipientText(int userType, bool isAssistant, const QString& nickName) {
    return QLatin1Char('[') + RoomRoleWord(userType, isAssistant) + QLatin1Char(']') + nickName;
}

QString MemberRowText(const QString& userId, const QString& nickName) {
    return nickName + QLatin1Char('[') + userId + QLatin1Char(']');
}

bool IsMemberListedFor(const TRoomViewer& viewer, int memberType, bool memberIsAssistant) {
    if (viewer.IsRoomManager())
        return true;
    return IsStaffType(memberType) || (memberType == 4 && memberIsAssistant);
}

QString MemberCountCaption(int rows) {
    return QStringLiteral("在线用户(") + QString::number(rows) + QLatin1Char(')');
}

QString ExpertStateText(const QString& expertNickName, bool online) {
    return QStringLiteral("【") + expertNickName + QStringLiteral("】 ") +
           QStringLiteral("专家状态：") +
           (online ? QStringLiteral("在线   ") : QStringLiteral("离线   "));
}

TUserMenuState UserMenuState(const TRoomViewer& viewer, const QString& ownUserId,
                             const std::optional<TSelectedMember>& selected) {
    TUserMenuState s;
    s.Opens = viewer.IsRoomManager();
    if (!s.Opens)
        return s;
    if (!selected) {
        s.SetAssistant = false;
        s.Kick = false;
        if (viewer.UserType == 4)
            s.ViewAssistant = false;
        s.ViewBackList = true;
        return s;
    }
    const bool self = selected->UserId.compare(ownUserId, Qt::CaseInsensitive) == 0;
    s.SetAssistant = selected->UserType == 4 && !selected->IsAssistant && !self;
    s.Kick = (selected->UserType == 1 || selected->UserType == 4) && !self;
    if (IsStaffType(viewer.UserType)) {
        s.ViewBackList = true;
        s.ViewAssistant = true;
    }
    return s;
}

QString RoomGuideHtml() {
    static const char16_t* const lines[] = {
        u"【公共互动区】共同分享交易经验，探讨交易话题，提高交易水平。",
        u"【一对一互动区】通过选择聊天对象与老师或管理员单独交流，得到实时帮助。",
        u"【交易实验室】及时看到老师的交易实验指令。",
        u"【如何根据自己的保证金得到最合理的开仓手数】",
        u"请把右下角【关联实盘交易】打勾即可，有新的交易指令到来，会自动弹出实盘交易窗口，"
        u"得到适合您的开仓手数、进场点、止损点、止盈点。",
        u"【注意】：如果您是第一次使用此系统，请点击工具栏【实盘交易】按钮，设置好适合自己的资金量"
        u"即保证金，保存即可。",
    };
    QString html = QStringLiteral("<DIV style=\"padding:10px;font-size:12px;color:#003399\">"
                                  "<span style=\"font-size:14px;color:#FF0000\">"
                                  "【互动区使用指南】</span><br/><br/>");
    for (const char16_t* line : lines)
        html += QString::fromUtf16(line) + QStringLiteral("<br/>");
    html += QStringLiteral("</DIV>");
    return html;
}

QString InputGroupCaption(const QString& date, const QString& weekday) {
    return QStringLiteral("消息内容------当前日期:") + date + QStringLiteral("  ") + weekday;
}

QString InstructionGroupCaption(const QString& date, const QString& weekday) {
    return QStringLiteral("交易实验室------当前日期:") + date + QStringLiteral("  ") + weekday;
}

QString ExpertPageAddress(const QString& pageServer, const QString& ftpHost,
                          const QString& createUser) {
    QString server = pageServer.trimmed();
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    if (server.isEmpty() && !ftpHost.trimmed().isEmpty())
        server = QStringLiteral("Http://") + ftpHost.trimmed();
    if (server.isEmpty() || createUser.isEmpty())
        return {};
    // The user ID comes from the server: one encoded path segment, so "/" or
    // ".." in it cannot lead to another page.
    return server + QStringLiteral("/expert/") +
           QString::fromLatin1(QUrl::toPercentEncoding(createUser)) + QStringLiteral(".html");
}

QString TeachPluginArgument(const QString& serverHost, const QString& userId,
                            const QString& nickName, int userType, quint64 stripHandle,
                            quint64 windowHandle) {
    return QStringList{serverHost,
                       QString::number(TeachPluginPort),
                       userId,
                       nickName,
                       userType == 2 ? QStringLiteral("-1") : QStringLiteral("0"),
                       QString::number(stripHandle),
                       QString::number(windowHandle)}
        .join(QLatin1Char('|'));
}
