#include <RoomAdminRules.h>
#include <gtest/gtest.h>

namespace {

using K = TRoomDialogKind;
using M = TRoomDialogMode;
using F = TRoomField;

TEST(RoomAdminRules, DialogByUserType) {
    const struct {
        int type;
        K kind;
    } cases[] = {{1, K::None},   {2, K::Expert}, {3, K::Admin}, {4, K::None},
                 {99, K::Admin}, {0, K::None},   {5, K::None}};
    for (const auto& c : cases)
        EXPECT_EQ(RoomDialogKindFor(c.type), c.kind) << "user type " << c.type;
}

TEST(RoomAdminRules, PresetsAndWelcomeNotice) {
    EXPECT_EQ(NewRoomNamePreset(QStringLiteral("王老师")), QStringLiteral("王老师的互动区"));
    EXPECT_EQ(NewRoomMarkPreset(QStringLiteral("王老师")),
              QStringLiteral("王老师的互动区欢迎你！"));
    // Built here from its parts: two double quotes on each side of the style,
    // the welcome text with its trailing space.
    const QString quote2 = QStringLiteral("\"\"");
    const QString expected =
        QStringLiteral("<DIV style=") + quote2 +
        QStringLiteral("line-height:100%;padding-left:10px; padding-bottom:0px;padding-top:6px;;"
                       "font-family:宋体;color:#FF0000;font-size:12pt;text-decoration:") +
        quote2 + QStringLiteral(">") + QStringLiteral("欢迎光临本互动区！") + QLatin1Char(' ') +
        QStringLiteral("</DIV>");
    EXPECT_EQ(RoomWelcomeNotice(), expected);
}

// Every check in its order: the first failing field wins, and only the
// administrators' create asks for the expert and the department.
TEST(RoomAdminRules, InputChecksInOrder) {
    const QString nameMsg = QStringLiteral("互动区名称不能为空！");
    const QString expertMsg = QStringLiteral("互动区专家用户名不能为空！");
    const QString deptMsg = QStringLiteral("互动区部门ID不能为空！");
    const QString markMsg = QStringLiteral("互动区描述不能为空！");
    const struct {
        const char* what;
        K kind;
        M mode;
        TRoomInput in;
        QString message; // empty: accepted
        F focus;
    } cases[] = {
        {"all empty, admin create", K::Admin, M::Create, {}, nameMsg, F::Name},
        {"blank name beats the rest",
         K::Admin,
         M::Create,
         {"  ", "", "", "", ""},
         nameMsg,
         F::Name},
        {"admin create: expert next",
         K::Admin,
         M::Create,
         {"r", "", " ", "", ""},
         expertMsg,
         F::ExpertUser},
        {"admin create: department next",
         K::Admin,
         M::Create,
         {"r", "", "e", "\t", ""},
         deptMsg,
         F::Dept},
        {"admin create: description last",
         K::Admin,
         M::Create,
         {"r", "", "e", "d", " \n"},
         markMsg,
         F::Mark},
        {"admin create: complete", K::Admin, M::Create, {"r", "", "e", "d", "m"}, {}, F::None},
        {"admin edit ignores expert and department",
         K::Admin,
         M::Edit,
         {"r", "", "", "", ""},
         markMsg,
         F::Mark},
        {"admin edit complete without expert",
         K::Admin,
         M::Edit,
         {"r", "", "", "", "m"},
         {},
         F::None},
        {"expert create: no expert check",
         K::Expert,
         M::Create,
         {"r", "", "", "", ""},
         markMsg,
         F::Mark},
        {"expert create: blank name",
         K::Expert,
         M::Create,
         {" ", "", "", "", "m"},
         nameMsg,
         F::Name},
        {"expert edit complete", K::Expert, M::Edit, {"r", "", "", "", "m"}, {}, F::None},
        {"password is never required", K::Expert, M::Create, {"r", "  ", "", "", "m"}, {}, F::None},
    };
    for (const auto& c : cases) {
        const TRoomInputCheck check = CheckRoomInput(c.kind, c.mode, c.in);
        EXPECT_EQ(check.Ok, c.message.isEmpty()) << c.what;
        EXPECT_EQ(check.Message, c.message) << c.what;
        EXPECT_EQ(check.Focus, c.focus) << c.what;
    }
}

TEST(RoomAdminRules, CreateArgumentsByDialog) {
    const TRoomInput in{" 新房间 ", " pw1 ", " expert02 ", " 0002 ", " 描述 "};
    const TCreateRoomArgs expert = MakeCreateRoomArgs(K::Expert, in, "expert01", "0001");
    EXPECT_EQ(expert,
              (TCreateRoomArgs{"新房间", "pw1", "描述", RoomWelcomeNotice(), "expert01", "0001"}));
    const TCreateRoomArgs admin = MakeCreateRoomArgs(K::Admin, in, "manager01", "0001");
    EXPECT_EQ(admin,
              (TCreateRoomArgs{"新房间", "pw1", "描述", RoomWelcomeNotice(), "expert02", "0002"}));
}

TEST(RoomAdminRules, EditArgumentsKeepOwnerAndDepartment) {
    // The administrator typed another expert: the room's owner goes out.
    const TRoomInput in{" 改名 ", "", "someoneelse", "0002", " 新描述 "};
    EXPECT_EQ(MakeEditRoomArgs(K::Admin, 7, in, " pw ", "0000", "expert01"),
              (TEditRoomArgs{7, "改名", "pw", "新描述", "0002", "expert01"}));
    EXPECT_EQ(MakeEditRoomArgs(K::Expert, 7, in, "", "0001", "expert01"),
              (TEditRoomArgs{7, "改名", "", "新描述", "0001", "expert01"}));
}

// The password an edit sends: what was given until the user changes it;
// never an empty one for a room that needs a password nobody typed.
TEST(RoomAdminRules, EditedPasswordIsKeptOrRetyped) {
    const struct {
        const char* what;
        QString given;
        bool needPwd;
        QString field;
        bool edited;
        std::optional<QString> sent;
    } cases[] = {
        {"known, untouched", "vip888", true, "vip888", false, QString("vip888")},
        {"known, changed", "vip888", true, " new1 ", true, QString("new1")},
        {"known, cleared on purpose", "vip888", true, "", true, QString("")},
        {"no password, untouched", "", false, "", false, QString("")},
        {"no password, one typed", "", false, "abc", true, QString("abc")},
        {"unknown, untouched", "", true, "", false, std::nullopt},
        {"unknown, retyped", "", true, "vip888", true, QString("vip888")},
        {"unknown, typed then cleared", "", true, "", true, QString("")},
    };
    for (const auto& c : cases) {
        const TEditedRoomPassword p(c.given, c.needPwd);
        EXPECT_EQ(p.Initial(), c.given) << c.what;
        EXPECT_EQ(p.ToSend(c.field, c.edited), c.sent) << c.what;
    }
}

TEST(RoomAdminRules, ListEntriesFromBarList) {
    const struct {
        QString list;
        QStringList entries;
    } cases[] = {
        {"|u1|u2|", {"u1", "u2"}},
        {"u1|u2", {"u1", "u2"}},
        {"", {}},
        {"|", {}},
        {"| |  ||", {}},
        {"|u1 u2|\tu3|", {"u1", "u2", "u3"}},
        {"|张三|", {"张三"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BarListEntries(c.list), c.entries) << c.list.toStdString();
}

TEST(RoomAdminRules, CheckedListEncoding) {
    using L = QList<TListEntry>;
    const struct {
        const char* what;
        L entries;
        std::optional<QString> sent;
    } cases[] = {
        {"all kept", L{{"u1", true}, {"u2", true}}, QString("|u1|u2|")},
        {"a and c kept", L{{"a", true}, {"b", false}, {"c", true}}, QString("|a|c|")},
        {"all unticked empties the list", L{{"u1", false}, {"u2", false}}, QString("|")},
        {"no entries sends nothing", L{}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeCheckedList(c.entries), c.sent) << c.what;
    // Opening and confirming unchanged gives the list back with its leading bar.
    L roundTrip;
    for (const QString& id : BarListEntries("u1|u2|"))
        roundTrip.append({id, true});
    EXPECT_EQ(EncodeCheckedList(roundTrip), QString("|u1|u2|"));
}

TEST(RoomAdminRules, ForceOffHintAndReason) {
    EXPECT_EQ(DisConnectHint(QStringLiteral("钱顾问")),
              QStringLiteral("您将强制用户钱顾问退出系统！请输入理由！"));
    // A name with placeholders of its own is shown as it is.
    EXPECT_EQ(DisConnectHint(QStringLiteral("%s%1")),
              QStringLiteral("您将强制用户%s%1退出系统！请输入理由！"));
    const QString refused = QStringLiteral("请输入您强制对方下线的理由！");
    EXPECT_EQ(CheckDisConnectReason(QString()), refused);
    EXPECT_EQ(CheckDisConnectReason(QStringLiteral("  \n ")), refused);
    EXPECT_EQ(CheckDisConnectReason(QStringLiteral(" 违规 ")), QString());
}

TEST(RoomAdminRules, OwnCreateAnswer) {
    EXPECT_TRUE(IsOwnCreateAnswer("Manager01", "manager01"));
    EXPECT_FALSE(IsOwnCreateAnswer("admin", "manager01"));
    EXPECT_FALSE(IsOwnCreateAnswer("", ""));
    EXPECT_EQ(CreateRoomSuccessText(QStringLiteral("新房间")),
              QStringLiteral("创建互动区[新房间]成功！"));
}

} // namespace
