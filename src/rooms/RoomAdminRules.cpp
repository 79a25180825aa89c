#include "RoomAdminRules.h"

#include <QRegularExpression>

TRoomDialogKind RoomDialogKindFor(int userType) {
    switch (userType) {
    case 2:
        return TRoomDialogKind::Expert;
    case 3:
    case 99:
        return TRoomDialogKind::Admin;
    default:
        return TRoomDialogKind::None;
    }
}

QString NewRoomNamePreset(const QString& nickName) {
    return nickName + QStringLiteral("的互动区");
}

QString NewRoomMarkPreset(const QString& nickName) {
    return nickName + QStringLiteral("的互动区欢迎你！");
}

QString RoomWelcomeNotice() {
    return QStringLiteral("<DIV style=\"\"line-height:100%;padding-left:10px; padding-bottom:0px;"
                          "padding-top:6px;;font-family:宋体;color:#FF0000;font-size:12pt;"
                          "text-decoration:\"\">欢迎光临本互动区！ </DIV>");
}

TRoomInputCheck CheckRoomInput(TRoomDialogKind kind, TRoomDialogMode mode, const TRoomInput& in) {
    auto fail = [](const char16_t* text, TRoomField focus) {
        return TRoomInputCheck{false, QString::fromUtf16(text), focus};
    };
    if (in.Name.trimmed().isEmpty())
        return fail(u"互动区名称不能为空！", TRoomField::Name);
    if (kind == TRoomDialogKind::Admin && mode == TRoomDialogMode::Create) {
        if (in.ExpertUser.trimmed().isEmpty())
            return fail(u"互动区专家用户名不能为空！", TRoomField::ExpertUser);
        if (in.Dept.trimmed().isEmpty())
            return fail(u"互动区部门ID不能为空！", TRoomField::Dept);
    }
    if (in.Mark.trimmed().isEmpty())
        return fail(u"互动区描述不能为空！", TRoomField::Mark);
    return {};
}

std::optional<QString> TEditedRoomPassword::ToSend(const QString& fieldText, bool edited) const {
    if (!edited && Unknown())
        return std::nullopt;
    return fieldText.trimmed();
}

TCreateRoomArgs MakeCreateRoomArgs(TRoomDialogKind kind, const TRoomInput& in,
                                   const QString& ownUserId, const QString& ownDeptId) {
    TCreateRoomArgs a;
    a.RoomName = in.Name.trimmed();
    a.RoomPwd = in.Password.trimmed();
    a.RoomMark = in.Mark.trimmed();
    a.RoomNotice = RoomWelcomeNotice();
    if (kind == TRoomDialogKind::Admin) {
        a.UserID = in.ExpertUser.trimmed();
        a.DeptID = in.Dept.trimmed();
    } else {
        a.UserID = ownUserId;
        a.DeptID = ownDeptId;
    }
    return a;
}

TEditRoomArgs MakeEditRoomArgs(TRoomDialogKind kind, int roomId, const TRoomInput& in,
                               const QString& password, const QString& ownDeptId,
                               const QString& createUser) {
    TEditRoomArgs a;
    a.RoomID = roomId;
    a.RoomName = in.Name.trimmed();
    a.RoomPwd = password.trimmed();
    a.RoomMark = in.Mark.trimmed();
    a.DeptID = kind == TRoomDialogKind::Admin ? in.Dept : ownDeptId;
    a.CreateUser = createUser;
    return a;
}

QStringList BarListEntries(const QString& barList) {
    static const QRegularExpression separators(QStringLiteral("[|\\s]+"));
    QStringList entries;
    for (const QString& part : barList.split(separators, Qt::SkipEmptyParts)) {
        const QString id = part.trimmed();
        if (!id.isEmpty())
            entries.append(id);
    }
    return entries;
}

std::optional<QString> EncodeCheckedList(const QList<TListEntry>& entries) {
    if (entries.isEmpty())
        return std::nullopt;
    QString text = QStringLiteral("|");
    for (const TListEntry& e : entries)
        if (e.Checked)
            text += e.UserId + QLatin1Char('|');
    return text;
}

QString DisConnectHint(const QString& showName) {
    // One replacement of the placeholder: a name that itself holds "%s" or
    // "%1" stays as typed.
    QString hint = QStringLiteral("您将强制用户%s退出系统！请输入理由！");
    const qsizetype at = hint.indexOf(QStringLiteral("%s"));
    return hint.replace(at, 2, showName);
}

QString CheckDisConnectReason(const QString& reason) {
    if (reason.trimmed().isEmpty())
        return QStringLiteral("请输入您强制对方下线的理由！");
    return {};
}

bool IsOwnCreateAnswer(const QString& workUser, const QString& ownUserId) {
    return !workUser.isEmpty() && workUser.compare(ownUserId, Qt::CaseInsensitive) == 0;
}

QString CreateRoomSuccessText(const QString& roomName) {
    return QStringLiteral("创建互动区[") + roomName + QStringLiteral("]成功！");
}
