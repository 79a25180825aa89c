#include <FormRegistry.h>
#include <LoginRules.h>
#include <MeInfo.h>
#include <NoticeRouting.h>
#include <StatusTexts.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

TEST(NoticeRouting, ByNoticeType) {
    struct Case {
        int type;
        bool roomListOpen;
        bool toRoom, toPane, popup;
        const char* title;
    } cases[] = {
        {2, true, true, false, true, "互动区【早盘】公告"},
        {4, true, true, false, true, "互动区【早盘】公告"},
        {2, false, false, false, false, ""},
        {4, false, false, false, false, ""},
        {3, false, false, true, true, "系统公告"},
        {3, true, false, true, true, "系统公告"},
        {99, false, false, false, true, "系统提示"},
        {1, true, false, false, false, ""},
        {5, true, false, false, false, ""},
        {0, true, false, false, false, ""},
    };
    for (const Case& c : cases) {
        const TNoticeRoute r = RouteNotice(c.type, c.roomListOpen, QStringLiteral("早盘"));
        EXPECT_EQ(r.ToRoomList, c.toRoom) << c.type;
        EXPECT_EQ(r.ToDeptPane, c.toPane) << c.type;
        EXPECT_EQ(r.Popup, c.popup) << c.type;
        EXPECT_EQ(r.Title, QString::fromUtf8(c.title)) << c.type;
    }
}

TEST(LoginRules, ErrorMessages) {
    const QString home = QStringLiteral("http://home.example");
    struct Case {
        int id;
        const char* text;
    } cases[] = {
        {0, ""},
        {1, "该帐号已经登录！"},
        {2, "登录失败！服务器错误！"},
        {3, "无法连接到服务器，请检查网络连接！"},
        {4, "客户端版本太低，请尽快升级，如升级后仍无法使用，请访问朗川官方网址 "
            "http://home.example 下载最新版本软件后重新覆盖安装即可！"},
        {5, "用户名或密码错误！"},
        {6, "该账号已被限制登录，请联系您的客户经理！"},
        {7, ""},
        {-1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoginErrorMessage(c.id, home), QString::fromUtf8(c.text)) << c.id;
    EXPECT_TRUE(LoginErrorStartsUpdater(4));
    EXPECT_FALSE(LoginErrorStartsUpdater(5));
}

TEST(LoginRules, InputChecksTrim) {
    struct Case {
        const char* account;
        const char* password;
        bool ok;
        const char* message;
        TLoginCheck::TFocus focus;
    } cases[] = {
        {"", "x", false, "帐号不能为空！", TLoginCheck::Account},
        {"  \t", "x", false, "帐号不能为空！", TLoginCheck::Account},
        {"zhang", "", false, "密码不能为空！", TLoginCheck::Password},
        {"zhang", "   ", false, "密码不能为空！", TLoginCheck::Password},
        {"", "", false, "帐号不能为空！", TLoginCheck::Account},
        {" zhang ", " pw ", true, "", TLoginCheck::None},
    };
    for (const Case& c : cases) {
        const TLoginCheck r =
            CheckLoginInput(QString::fromUtf8(c.account), QString::fromUtf8(c.password));
        EXPECT_EQ(r.Ok, c.ok) << c.account << "/" << c.password;
        EXPECT_EQ(r.Message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.Focus, c.focus);
    }
}

TEST(LoginRules, FourthFailureEndsAndTimeoutIsTenTicks) {
    TLoginAttempts a;
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(a.SetTryTimes(a.TryTimes() + 1)) << i;
    EXPECT_TRUE(a.SetTryTimes(a.TryTimes() + 1));
    EXPECT_EQ(a.TryTimes(), 4);

    TLoginTimeout t;
    for (int i = 1; i < 10; ++i)
        EXPECT_FALSE(t.Tick()) << i;
    EXPECT_TRUE(t.Tick());
    t.Reset();
    EXPECT_EQ(t.Count(), 0);
}

TEST(LoginRules, UserTypeMenuItems) {
    struct Case {
        int type;
        bool known, hint, notice, noDisturb;
    } cases[] = {
        {1, true, false, false, false}, {2, true, false, false, true},
        {3, true, false, true, false},  {4, true, false, false, false},
        {99, true, true, false, false}, {7, false, false, false, false},
    };
    for (const Case& c : cases) {
        const TUserTypeItems t = UserTypeItems(c.type);
        EXPECT_EQ(t.Known, c.known) << c.type;
        EXPECT_EQ(t.SendSystemHint, c.hint) << c.type;
        EXPECT_EQ(t.SendSystemNotice, c.notice) << c.type;
        EXPECT_EQ(t.NoDisturb, c.noDisturb) << c.type;
    }
}

TEST(StatusTexts, PanelsFromTheSignedInUser) {
    TMeInfo me;
    me.UserId = QStringLiteral("zhang");
    me.NickName = QStringLiteral("张三");
    me.DeptName = QStringLiteral("上海营业部");
    me.PhoneMesCount = 20;
    struct Case {
        int type;
        const char* dept;
        const char* typeName;
    } cases[] = {
        {1, "上海营业部", "客户"},   {2, "上海营业部", "专家"}, {3, "上海营业部", "部门管理员"},
        {4, "上海营业部", "CTA-IB"}, {99, "", "超级管理员"},    {8, "上海营业部", ""},
    };
    for (const Case& c : cases) {
        me.UserType = c.type;
        const QStringList t = StatusUserTexts(me);
        ASSERT_EQ(t.size(), 5);
        EXPECT_EQ(t[0], QString::fromUtf8(c.dept)) << c.type;
        EXPECT_EQ(t[1], QStringLiteral("账号：zhang"));
        EXPECT_EQ(t[2], QStringLiteral("张三"));
        EXPECT_EQ(t[3], QString::fromUtf8(c.typeName)) << c.type;
        EXPECT_EQ(t[4], QStringLiteral("短信余额：20条"));
    }
}

TEST(StatusTexts, ClockWithWeekday) {
    // 2026-12-13 is a Sunday.
    EXPECT_EQ(StatusClockText(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7))),
              QStringLiteral("2026-12-13  星期日  09:05:07"));
    EXPECT_EQ(StatusClockText(QDateTime(QDate(2026, 12, 19), QTime(23, 59, 59))),
              QStringLiteral("2026-12-19  星期六  23:59:59"));
    EXPECT_EQ(WeekdayName(QDate(2026, 12, 14)), QStringLiteral("星期一"));
}

namespace {
struct TForm {
    QString ToUserID;
};
} // namespace

TEST(FormRegistry, FindsTheNewestIgnoringCaseAndRemovesOne) {
    TFormRegistry<TForm> list([](const TForm* f) { return f->ToUserID; });
    TForm a{QStringLiteral("Wang")}, b{QStringLiteral("li")}, c{QStringLiteral("WANG")};
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    EXPECT_EQ(list.Find(QStringLiteral("wang")), &c);
    EXPECT_EQ(list.Find(QStringLiteral("LI")), &b);
    EXPECT_EQ(list.Find(QStringLiteral("zhao")), nullptr);
    EXPECT_TRUE(list.Remove(&c));
    EXPECT_EQ(list.Find(QStringLiteral("wang")), &a);
    EXPECT_FALSE(list.Remove(&c));
    EXPECT_EQ(list.Count(), 2);
}
