#include <ContactLayout.h>
#include <MeInfo.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {
TMeInfo Contact(const char* id, const char* nick, int type, int sex = 0, const char* dept = "0001",
                const char* phone = "") {
    TMeInfo m;
    m.UserId = QString::fromUtf8(id);
    m.NickName = QString::fromUtf8(nick);
    m.UserType = type;
    m.Sex = sex;
    m.Deptid = QString::fromUtf8(dept);
    m.PhoneNum = QString::fromUtf8(phone);
    return m;
}
QString Groups(int userType) {
    QStringList out;
    for (const TContactGroup& g : ContactGroupsFor(userType))
        out << g.Caption + QLatin1Char('(') + QString::number(g.UserType) + QLatin1Char(')');
    return out.join(QLatin1Char(','));
}
} // namespace

TEST(ContactLayout, GroupsByCurrentUserType) {
    struct Case {
        int type;
        const char* groups;
    } cases[] = {
        {1, "系统管理员(3),我的专家(2),我的客户经理(4)"},
        {2, "系统管理员(3),我的客户(1),我的助理(4)"},
        {3, "系统管理员(3),我的客户(1),我的IB(4),我的专家(2)"},
        {4, "系统管理员(3),我的客户(1),我的专家(2)"},
        {99, "系统管理员(3),我的专家(2),我的IB(4),我的客户(1)"},
        {5, ""},
        {0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Groups(c.type), QString::fromUtf8(c.groups)) << c.type;
}

TEST(ContactLayout, NodeTexts) {
    struct Case {
        TMeInfo contact;
        int viewer;
        const char* text;
    } cases[] = {
        {Contact("wang", "王老师", 2), 1, "王老师[wang]"},
        {Contact("ib01", "钱顾问", 4, 0, "0001", "13900000000"), 1, "钱顾问[ib01]电话:13900000000"},
        {Contact("ib01", "钱顾问", 4, 0, "0001", "   "), 1, "钱顾问[ib01]"},
        {Contact("ib01", "钱顾问", 4, 0, "0001", "13900000000"), 3, "钱顾问[ib01]"},
        {Contact("wang", "王老师", 2, 0, "0002", "1"), 99, "(0002)王老师[wang]"},
        {Contact("ib01", "钱顾问", 4, 0, "0003", "139"), 99, "(0003)钱顾问[ib01]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContactNodeText(c.contact, c.viewer), QString::fromUtf8(c.text));
}

TEST(ContactLayout, HeadPicturesAndCaptions) {
    EXPECT_EQ(HeadPictureIndex(0, true), 0);
    EXPECT_EQ(HeadPictureIndex(1, true), 1);
    EXPECT_EQ(HeadPictureIndex(0, false), 2);
    EXPECT_EQ(HeadPictureIndex(7, false), 3); // any sex other than 0 is a woman
    EXPECT_EQ(GroupCaptionText(QStringLiteral("我的专家[]"), 1, 3),
              QStringLiteral("我的专家[1/3]"));
    EXPECT_EQ(GroupCaptionText(QStringLiteral("我的专家[1/3]"), 0, 4),
              QStringLiteral("我的专家[0/4]"));
    EXPECT_EQ(GroupCaptionText(QStringLiteral("系统管理员"), 0, 0),
              QStringLiteral("系统管理员[0/0]"));
}

TEST(ContactLayout, ParsesTheListWithoutTheUserHimself) {
    const QString text = QStringLiteral(
        R"({"userlist":[{"userid":"ZHANG","deptid":"0001","usertype":1,"sex":1,"nickname":"张三","phonenum":"1","isonline":true,"getcms":false},)"
        R"({"userid":"wang","deptid":"0001","usertype":2,"sex":0,"nickname":"王老师","phonenum":"138","isonline":true,"getcms":true},)"
        R"({"userid":"x","usertype":7}]})");
    const auto list = ParseContactList(text, QStringLiteral("zhang"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->UserId, QStringLiteral("wang"));
    EXPECT_TRUE(list[0]->IsOnline);
    EXPECT_TRUE(list[0]->IsGetCms);
    EXPECT_EQ(list[0]->PhoneNum, QStringLiteral("138"));
    EXPECT_EQ(list[1]->UserType, 7);
    for (const char* bad :
         {"", "   ", "not json", "[1,2]", R"({"userlist":5})", R"({"userlist":[1,"a",null]})"}) {
        const auto none = ParseContactList(QString::fromUtf8(bad), QStringLiteral("zhang"));
        for (const auto& c : none)
            EXPECT_TRUE(c->UserId.isEmpty()) << bad; // junk elements carry nothing
    }
}

TEST(ContactLayout, SearchMatchesNicknameOrIdIgnoringCase) {
    const TMeInfo c = Contact("ABC123", "王老师", 2);
    EXPECT_TRUE(ContactMatches(c, QStringLiteral("abc")));
    EXPECT_TRUE(ContactMatches(c, QStringLiteral("C12")));
    EXPECT_TRUE(ContactMatches(c, QStringLiteral("老师")));
    EXPECT_FALSE(ContactMatches(c, QStringLiteral("xyz")));
    EXPECT_FALSE(ContactMatches(c, QString()));
}

TEST(ContactLayout, ContextMenuRules) {
    TMeInfo expert = Contact("wang", "王老师", 2);
    TMeInfo waiting = expert;
    waiting.IsWaitGetCms = true;
    TMeInfo subscribed = expert;
    subscribed.IsGetCms = true;
    const TMeInfo customer = Contact("li", "李四", 1);
    struct Case {
        TContactSelection sel;
        const TMeInfo* contact;
        int viewer;
        // message, sms, share, force, subscribe, subscribeEnabled, subscribeChecked, history
        bool expect[8];
    } cases[] = {
        {TContactSelection::None, nullptr, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
        {TContactSelection::Group, nullptr, 3, {0, 1, 0, 0, 0, 0, 0, 0}},
        {TContactSelection::Contact, &customer, 2, {1, 1, 1, 0, 0, 0, 0, 1}},
        {TContactSelection::Contact, &customer, 3, {1, 1, 1, 1, 0, 0, 0, 1}},
        {TContactSelection::Contact, &customer, 99, {1, 1, 1, 1, 0, 0, 0, 1}},
        {TContactSelection::Contact, &expert, 1, {1, 1, 1, 0, 1, 1, 0, 1}},
        {TContactSelection::Contact, &subscribed, 1, {1, 1, 1, 0, 1, 1, 1, 1}},
        {TContactSelection::Contact, &waiting, 1, {1, 1, 1, 0, 1, 0, 0, 1}},
        {TContactSelection::Contact, &expert, 4, {1, 1, 1, 0, 0, 0, 0, 1}},
    };
    int row = 0;
    for (const Case& c : cases) {
        const TContactMenuState s = ContactMenuState(c.sel, c.contact, c.viewer);
        const bool got[8] = {s.SendMessage, s.SendSms,          s.ShareFiles,       s.ForceOffline,
                             s.Subscribe,   s.SubscribeEnabled, s.SubscribeChecked, s.History};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(got[i], c.expect[i]) << "row " << row << " field " << i;
        ++row;
    }
}
