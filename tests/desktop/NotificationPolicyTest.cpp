// Which events become desktop notifications, and what they say.
#include <NotificationPolicy.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

TNotificationSettings Settings(bool enabled, QStringList privateRooms = {}) {
    TNotificationSettings s;
    s.Enabled = enabled;
    s.PrivateRooms = std::move(privateRooms);
    return s;
}

TNotifyEvent Message() {
    return {TNotifyKind::OneToOneMessage,
            QStringLiteral("wang01"),
            QStringLiteral("王老师"),
            {},
            {},
            {},
            QStringLiteral("<font color=red>明天<b>开盘</b>前看</font>")};
}
TNotifyEvent Instruction(const QString& room = QStringLiteral("3")) {
    return {TNotifyKind::Instruction,
            QStringLiteral("expert7"),
            QStringLiteral("李分析师"),
            room,
            {},
            {},
            QStringLiteral("买入 白银 <span>2 手</span>")};
}
TNotifyEvent SmsReply() {
    return {TNotifyKind::SmsReply,       {}, {}, {}, {}, QStringLiteral("13800000003"),
            QStringLiteral("收到，谢谢")};
}
TNotifyEvent LeftRoom(const QString& room = QStringLiteral("3")) {
    return {TNotifyKind::LeftRoom, {}, {}, room, {}, {}, QStringLiteral("管理员请你离开")};
}

struct PolicyCase {
    const char* Name;
    TNotifyEvent Event;
    bool Active;
    bool Enabled;
    QStringList PrivateRooms;
    bool Shown;
    QString Summary;
    QString Body;
    QString Category;
    TNotifyUrgency Urgency;
};

TEST(NotificationPolicy, DecidesPerKindWindowSettingAndPrivateRoom) {
    const QString privateBody = QStringLiteral("（私密互动区，内容不显示）");
    const std::vector<PolicyCase> cases = {
        {"message, away",
         Message(),
         false,
         true,
         {},
         true,
         QStringLiteral("王老师 发来消息"),
         QStringLiteral("明天开盘前看"),
         QStringLiteral("im.received"),
         TNotifyUrgency::Normal},
        {"message, window active",
         Message(),
         true,
         true,
         {},
         false,
         {},
         {},
         {},
         TNotifyUrgency::Normal},
        {"message, turned off",
         Message(),
         false,
         false,
         {},
         false,
         {},
         {},
         {},
         TNotifyUrgency::Normal},
        {"message, private rooms do not apply",
         Message(),
         false,
         true,
         {QStringLiteral("3")},
         true,
         QStringLiteral("王老师 发来消息"),
         QStringLiteral("明天开盘前看"),
         QStringLiteral("im.received"),
         TNotifyUrgency::Normal},
        {"instruction in a room",
         Instruction(),
         false,
         true,
         {},
         true,
         QStringLiteral("交易指令 · 互动区 3"),
         QStringLiteral("买入 白银 2 手"),
         QStringLiteral("im.received"),
         TNotifyUrgency::Critical},
        {"instruction in a private room",
         Instruction(),
         false,
         true,
         {QStringLiteral("17"), QStringLiteral("3")},
         true,
         QStringLiteral("交易指令 · 互动区 3"),
         privateBody,
         QStringLiteral("im.received"),
         TNotifyUrgency::Critical},
        {"instruction, another room private",
         Instruction(QStringLiteral("4")),
         false,
         true,
         {QStringLiteral("3")},
         true,
         QStringLiteral("交易指令 · 互动区 4"),
         QStringLiteral("买入 白银 2 手"),
         QStringLiteral("im.received"),
         TNotifyUrgency::Critical},
        {"instruction from an expert, no room",
         Instruction(QString()),
         false,
         true,
         {QStringLiteral("3")},
         true,
         QStringLiteral("交易指令 · 李分析师"),
         QStringLiteral("买入 白银 2 手"),
         QStringLiteral("im.received"),
         TNotifyUrgency::Critical},
        {"instruction, window active",
         Instruction(),
         true,
         true,
         {},
         false,
         {},
         {},
         {},
         TNotifyUrgency::Normal},
        {"instruction, turned off",
         Instruction(),
         false,
         false,
         {},
         false,
         {},
         {},
         {},
         TNotifyUrgency::Normal},
        {"sms reply",
         SmsReply(),
         false,
         true,
         {},
         true,
         QStringLiteral("手机 13800000003 回复短信"),
         QStringLiteral("收到，谢谢"),
         QStringLiteral("im.received"),
         TNotifyUrgency::Normal},
        {"sms reply, window active",
         SmsReply(),
         true,
         true,
         {},
         false,
         {},
         {},
         {},
         TNotifyUrgency::Normal},
        {"left a room",
         LeftRoom(),
         false,
         true,
         {},
         true,
         QStringLiteral("你已被请出互动区 3"),
         QStringLiteral("管理员请你离开"),
         QStringLiteral("im"),
         TNotifyUrgency::Normal},
        {"left a private room",
         LeftRoom(),
         false,
         true,
         {QStringLiteral(" 03 ")},
         true,
         QStringLiteral("你已被请出互动区 3"),
         privateBody,
         QStringLiteral("im"),
         TNotifyUrgency::Normal},
        {"left a room, turned off",
         LeftRoom(),
         false,
         false,
         {},
         false,
         {},
         {},
         {},
         TNotifyUrgency::Normal},
    };
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto n =
            TNotificationPolicy::Decide(c.Event, c.Active, Settings(c.Enabled, c.PrivateRooms));
        ASSERT_EQ(n.has_value(), c.Shown);
        if (!n)
            continue;
        EXPECT_EQ(n->Summary, c.Summary);
        EXPECT_EQ(n->Body, c.Body);
        EXPECT_EQ(n->Category, c.Category);
        EXPECT_EQ(n->Urgency, c.Urgency);
    }
}

// While the program is in use nothing new appears, but a conversation whose
// notification is still on the desktop gets its newest message there, not
// the one the user has long read in the window.
TEST(NotificationPolicy, ANotificationStillShownFollowsItsConversationWhileTheWindowIsActive) {
    const QString wang = TNotificationPolicy::Compose(Message(), Settings(true)).Key;
    const auto shownOnly = [](const QString& shown) {
        return [shown](const QString& key) { return key == shown; };
    };
    struct Case {
        const char* Name;
        bool Active;
        bool Enabled;
        std::function<bool(const QString&)> OnScreen;
        bool Shown;
    };
    const Case cases[] = {
        {"active, this conversation on screen", true, true, shownOnly(wang), true},
        {"active, another conversation on screen", true, true,
         shownOnly(TNotificationPolicy::KeyOf(TNotifyKind::OneToOneMessage, QStringLiteral("li"))),
         false},
        {"active, nothing on screen", true, true, shownOnly(QString()), false},
        {"active, nobody asked", true, true, {}, false},
        {"turned off, this conversation on screen", true, false, shownOnly(wang), false},
        {"away, nothing on screen", false, true, shownOnly(QString()), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto n =
            TNotificationPolicy::Decide(Message(), c.Active, Settings(c.Enabled), c.OnScreen);
        ASSERT_EQ(n.has_value(), c.Shown);
        if (n)
            EXPECT_EQ(n->Key, wang);
    }
}

TEST(NotificationPolicy, NamedRoomsAreCalledByTheirName) {
    TNotifyEvent e = LeftRoom();
    e.RoomName = QStringLiteral("黄金早盘");
    EXPECT_EQ(TNotificationPolicy::Compose(e, Settings(true)).Summary,
              QStringLiteral("你已被请出黄金早盘"));
}

TEST(NotificationPolicy, ReceivedHtmlBecomesPlainText) {
    struct Case {
        const char* Html;
        const char* Text;
    };
    const Case cases[] = {
        {"a<br>b<br/>c", "a\nb\nc"},
        {"<div>one</div><div>two</div>", "one\ntwo"},
        {"<p>  lots   of\t\tspace </p>", "lots of space"},
        {"看<img src=\"face/1.gif\">图", "看[图片]图"},
        {"<script>alert(1)</script>ok<style>b{}</style>", "ok"},
        {"<SCRIPT type=x>alert('</b>')</SCRIPT >ok", "ok"},
        {"&lt;b&gt; &amp;amp; &quot;q&quot; &#20013;&#x6587; &nbsp;x", "<b> &amp; \"q\" 中文 x"},
        {"&#0; &#x110000; &#xD800;", "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD"},
        {"AT&T &unknown; & alone", "AT&T &unknown; & alone"},
        {"1<2 and 3 > 2", "1<2 and 3 > 2"},
        {"<a href=\"x\" title='a>b'>link</a>", "link"},
        {"<!-- <b>hidden</b> -->shown", "shown"},
        {"text<b unclosed", "text"},
        {"bidi\xE2\x80\xAE"
         "evil\x07",
         "bidievil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Html);
        EXPECT_EQ(TNotificationPolicy::PlainText(QString::fromUtf8(c.Html)),
                  QString::fromUtf8(c.Text));
    }
}

// A notification server may read the body as markup: what a sender typed must
// stay text there.
TEST(NotificationPolicy, MarkupInTheTextReachesTheBodyEscaped) {
    TNotifyEvent e = Message();
    e.Html = QStringLiteral("&lt;a href=&quot;http://x&quot;&gt;点我&lt;/a&gt; R&amp;D 1 &lt; 2");
    const TNotification n = TNotificationPolicy::Compose(e, Settings(true));
    EXPECT_EQ(n.Body, QStringLiteral("<a href=\"http://x\">点我</a> R&D 1 < 2"));
    EXPECT_EQ(n.MarkupBody(),
              QStringLiteral("&lt;a href=\"http://x\"&gt;点我&lt;/a&gt; R&amp;D 1 &lt; 2"));
}

TEST(NotificationPolicy, NamesStayOnOneShortLine) {
    TNotifyEvent e = Message();
    e.Sender = QStringLiteral("王<b>老师</b>\n第二行") + QString(100, u'长');
    const TNotification n = TNotificationPolicy::Compose(e, Settings(true));
    EXPECT_FALSE(n.Summary.contains(u'\n'));
    EXPECT_FALSE(n.Summary.contains(u'<'));
    EXPECT_TRUE(n.Summary.startsWith(QStringLiteral("王老师 第二行长")));
    EXPECT_TRUE(n.Summary.endsWith(QStringLiteral("… 发来消息")));
    EXPECT_LE(n.Summary.size(), TNotificationPolicy::MaxNameChars + 5);

    e.Sender.clear(); // no nickname: the account
    EXPECT_EQ(TNotificationPolicy::Compose(e, Settings(true)).Summary,
              QStringLiteral("wang01 发来消息"));
}

TEST(NotificationPolicy, LongTextIsCut) {
    TNotifyEvent e = Message();
    e.Html = QStringLiteral("<b>") + QString(5000, u'字') + QStringLiteral("</b>");
    TNotification n = TNotificationPolicy::Compose(e, Settings(true));
    EXPECT_EQ(n.Body.size(), TNotificationPolicy::MaxBodyChars);
    EXPECT_TRUE(n.Body.endsWith(QStringLiteral("字…")));

    // A character outside the basic plane at the cut is not split in half.
    const QString emoji = QStringLiteral("\U0001F600");
    e.Html = QString(TNotificationPolicy::MaxBodyChars - 2, u'a') + emoji + QString(50, u'b');
    n = TNotificationPolicy::Compose(e, Settings(true));
    EXPECT_FALSE(n.Body.at(n.Body.size() - 2).isHighSurrogate());
    EXPECT_TRUE(n.Body.endsWith(QStringLiteral("a…")));

    // Exactly the limit is not cut.
    e.Html = QString(TNotificationPolicy::MaxBodyChars, u'c');
    EXPECT_EQ(TNotificationPolicy::Compose(e, Settings(true)).Body, e.Html);
}

TEST(NotificationPolicy, EachConversationHasItsOwnReplaceKey) {
    const TNotificationSettings s = Settings(true);
    auto key = [&](TNotifyEvent e) { return TNotificationPolicy::Compose(e, s).Key; };
    TNotifyEvent wangAgain = Message();
    wangAgain.SenderId = QStringLiteral("WANG01");
    wangAgain.Html = QStringLiteral("another message");
    TNotifyEvent li = Message();
    li.SenderId = QStringLiteral("li02");
    TNotifyEvent otherPhone = SmsReply();
    otherPhone.Phone = QStringLiteral("13900000000");

    EXPECT_EQ(key(Message()), key(wangAgain)); // user IDs ignore case
    EXPECT_NE(key(Message()), key(li));
    EXPECT_EQ(key(Instruction()), key(Instruction(QStringLiteral("03"))));
    EXPECT_NE(key(Instruction()), key(Instruction(QStringLiteral("4"))));
    EXPECT_NE(key(Instruction()), key(LeftRoom()));
    EXPECT_NE(key(SmsReply()), key(otherPhone));
}

TEST(NotificationPolicy, AKeyNamesItsConversation) {
    const TNotificationSettings s = Settings(true);
    struct Case {
        TNotifyEvent Event;
        TNotifyKind Kind;
        QString Id;
    };
    const Case cases[] = {{Message(), TNotifyKind::OneToOneMessage, QStringLiteral("wang01")},
                          {Instruction(), TNotifyKind::Instruction, QStringLiteral("3")},
                          {SmsReply(), TNotifyKind::SmsReply, QStringLiteral("13800000003")},
                          {LeftRoom(), TNotifyKind::LeftRoom, QStringLiteral("3")}};
    for (const Case& c : cases) {
        const auto target =
            TNotificationPolicy::ParseKey(TNotificationPolicy::Compose(c.Event, s).Key);
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->Kind, c.Kind);
        EXPECT_EQ(target->Id, c.Id);
    }
    EXPECT_FALSE(TNotificationPolicy::ParseKey(QStringLiteral("nothing")).has_value());
    EXPECT_FALSE(TNotificationPolicy::ParseKey(QStringLiteral("mail:x")).has_value());
}

} // namespace
