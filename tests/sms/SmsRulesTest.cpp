// The SMS rules without windows: the length left by the signature, masked
// numbers, one row per number whichever way it came in, the send checks in
// their order, and what becomes of a text the server refuses.

#include <MeInfo.h>
#include <SmsOutbox.h>
#include <SmsPicker.h>
#include <SmsReceiverList.h>
#include <SmsRules.h>
#include <SmsSendCheck.h>
#include <TestSupport.h>
#include <ZelAppClient.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

TMeInfo User(const QString& id, const QString& nick, int type = 1, const QString& phone = {}) {
    TMeInfo u;
    u.UserId = id;
    u.NickName = nick;
    u.UserType = type;
    u.PhoneNum = phone;
    return u;
}

void AddFriend(TZelAppClient& client, const TMeInfo& info) {
    client.AddFriendInfo(std::make_unique<TMeInfo>(info));
}

} // namespace

TEST(SmsRulesTest, TheSignatureLeavesTheRestOfSeventyCharacters) {
    const struct {
        QString Nick;
        QString Id;
        int Limit;
    } cases[] = {
        {QStringLiteral("张三"), QStringLiteral("1234"), 61}, // "张三[1234]:" is 9
        {QStringLiteral("Li"), QStringLiteral("u1"), 63},
        {QString(QChar(0xD83D)) + QChar(0xDE00), QStringLiteral("u1"), 63}, // 2 UTF-16 units
        {QString(64, QLatin1Char('n')), QStringLiteral("id"), 1},           // 69 in all
        {QString(65, QLatin1Char('n')), QStringLiteral("id"), 0},           // exactly 70
        {QString(100, QChar(0x4E2D)), QStringLiteral("id"), 0}, // past 70: clamped, not negative
    };
    for (const auto& c : cases) {
        const TMeInfo me = User(c.Id, c.Nick);
        EXPECT_EQ(SmsRules::ContentLimit(me), c.Limit) << c.Nick.toStdString();
        EXPECT_EQ(SmsRules::Signature(me), c.Nick + QLatin1Char('[') + c.Id + QLatin1String("]:"));
    }
    EXPECT_EQ(SmsRules::LimitText(61),
              QStringLiteral("短信消息总长度最多允许61个字符！无论是汉字,英文或标点符号，都按1个"
                             "字符处理。"));
}

TEST(SmsRulesTest, OnlyAdministratorsSeeWholeNumbers) {
    const QString phone = QStringLiteral("13912345678");
    const struct {
        int Type;
        QString Phone;
        QString Shown;
    } cases[] = {
        {1, phone, QStringLiteral("1391*******")},
        {2, phone, QStringLiteral("1391*******")},
        {4, phone, QStringLiteral("1391*******")},
        {0, phone, QStringLiteral("1391*******")},
        {3, phone, phone},
        {99, phone, phone},
        {1, QStringLiteral("123"), QStringLiteral("123*******")},
        {1, QString(), QString()}, // nothing to hide: no stars pretending a number
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmsRules::DisplayPhone(c.Phone, c.Type), c.Shown) << c.Type;
}

TEST(SmsRulesTest, TheWindowTexts) {
    EXPECT_EQ(SmsRules::ReceiversCaption(0), QStringLiteral("接收者"));
    EXPECT_EQ(SmsRules::ReceiversCaption(3), QStringLiteral("接收者<当前有3个接收者>"));
    EXPECT_EQ(SmsRules::CountText(12), QStringLiteral("当前已输入12个字符！"));
    EXPECT_EQ(SmsRules::BalanceText(5), QStringLiteral("可用短信余额：5"));
}

TEST(SmsReceiverListTest, TheSameNumberAddedFourWaysKeepsOneRow) {
    TZelAppClient client;
    AddFriend(client, User(QStringLiteral("expert01"), QStringLiteral("王老师"), 2,
                           QStringLiteral("13800000001")));
    AddFriend(client, User(QStringLiteral("ib01"), QStringLiteral("钱顾问"), 4,
                           QStringLiteral("13800000004")));
    using R = TSmsReceiverList::TAddResult;
    TSmsReceiverList list;
    EXPECT_EQ(list.AddByPhone(client, QStringLiteral(" 13800000001 ")), R::Added);
    EXPECT_EQ(list.AddById(client, QStringLiteral("EXPERT01")), R::AlreadyListed);
    TMeInfo record = *client.FindFriendInfoByID(QStringLiteral("expert01"));
    EXPECT_EQ(list.AddContacts({&record, nullptr}), 0);
    EXPECT_EQ(list.AddReceivers({{QStringLiteral("王老师"), QStringLiteral("13800000001")}}), 0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0).NickName, QStringLiteral("王老师"));

    // Unknown numbers and IDs, blank input and blank names add nothing.
    EXPECT_EQ(list.AddByPhone(client, QStringLiteral("13999999999")), R::NotAFriend);
    EXPECT_EQ(list.AddById(client, QStringLiteral("nobody")), R::NotAFriend);
    EXPECT_EQ(list.AddByPhone(client, QStringLiteral("  ")), R::NotAFriend);
    EXPECT_EQ(list.AddItem(QStringLiteral("  "), QStringLiteral("13700000000")), R::NoName);
    // Numbers compare without regard to case.
    EXPECT_EQ(list.AddItem(QStringLiteral("a"), QStringLiteral("x-1")), R::Added);
    EXPECT_EQ(list.AddItem(QStringLiteral("b"), QStringLiteral("X-1")), R::AlreadyListed);
    EXPECT_EQ(list.AddById(client, QStringLiteral("ib01")), R::Added);
    EXPECT_EQ(list.ToPhoneList(), QStringLiteral("13800000001,x-1,13800000004"));
}

TEST(SmsReceiverListTest, ContactsAreCopiedWhenAdded) {
    // The directory's records die with the next contact list answer.
    auto record = std::make_unique<TMeInfo>(
        User(QStringLiteral("c1"), QStringLiteral("张三"), 1, QStringLiteral("13900000001")));
    TSmsReceiverList list;
    EXPECT_EQ(list.AddContacts({record.get()}), 1);
    record->PhoneNum = QStringLiteral("changed");
    record.reset();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0).PhoneNum, QStringLiteral("13900000001"));
}

TEST(SmsReceiverListTest, RowsWithoutANumberStayOutOfThePhoneListAndRemovalKeepsOrder) {
    TSmsReceiverList list;
    list.AddItem(QStringLiteral("a"), QStringLiteral("1001"));
    list.AddItem(QStringLiteral("b"), QString());
    list.AddItem(QStringLiteral("c"), QStringLiteral(" 1003 "));
    list.AddItem(QStringLiteral("d"), QStringLiteral("1004"));
    EXPECT_EQ(list.ToPhoneList(), QStringLiteral("1001,1003,1004"));
    list.RemoveAt({3, 0, 3, 17, -1});
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(0).NickName, QStringLiteral("b"));
    EXPECT_EQ(list.At(1).NickName, QStringLiteral("c"));
    list.Clear();
    EXPECT_EQ(list.ToPhoneList(), QString());
}

TEST(SmsSendCheckTest, TheChecksInTheirOrder) {
    TSmsReceiverList three;
    three.AddItem(QStringLiteral("a"), QStringLiteral("1001"));
    three.AddItem(QStringLiteral("b"), QString()); // no number, still a row
    three.AddItem(QStringLiteral("c"), QStringLiteral("1003"));
    TSmsReceiverList none;
    TSmsReceiverList onlyBlank;
    onlyBlank.AddItem(QStringLiteral("b"), QStringLiteral("  "));
    using V = TSmsSendCheck::TVerdict;
    const struct {
        const char* Name;
        QString Content;
        const TSmsReceiverList* List;
        int Balance;
        int Limit;
        V Verdict;
        QString Text;
    } cases[] = {
        {"signature fills the message", QString(), &three, 10, 0, V::SignatureTooLong,
         SmsRules::SignatureTooLongText()},
        {"blank text", QStringLiteral(" \n "), &none, 0, 61, V::EmptyContent, QString()},
        {"no receiver", QStringLiteral("hi"), &none, 10, 61, V::NoReceiver,
         QStringLiteral("请选择消息接收用户！")},
        {"only a blank number", QStringLiteral("hi"), &onlyBlank, 10, 61, V::NoReceiver,
         QStringLiteral("请选择消息接收用户！")},
        {"balance 2, three rows", QStringLiteral("hi"), &three, 2, 61, V::OverBalance,
         QStringLiteral("您发送的短信条数超过了您的所剩额度！")},
        {"text over the limit", QString(62, QChar(0x4E2D)), &three, 3, 61, V::TooLong,
         SmsRules::LimitText(61)},
        {"balance 3, three rows", QStringLiteral("  hi  "), &three, 3, 61, V::Send, QString()},
        {"exactly the limit", QString(61, QChar(0x4E2D)), &three, 3, 61, V::Send, QString()},
    };
    const QDateTime when(QDate(2024, 5, 1), QTime(9, 8, 7));
    for (const auto& c : cases) {
        const TSmsSendCheck check =
            TSmsSendCheck::Check({c.Content, c.List, c.Balance, c.Limit, when, false});
        EXPECT_EQ(check.Verdict(), c.Verdict) << c.Name;
        EXPECT_EQ(check.Text(), c.Text) << c.Name;
    }
    const TSmsSendCheck ok =
        TSmsSendCheck::Check({QStringLiteral("  hi  "), &three, 3, 61, when, true});
    ASSERT_TRUE(ok.MaySend());
    // Two numbers go out although three rows were charged against the balance.
    EXPECT_EQ(ok.Item().ToUserList, QStringLiteral("1001,1003"));
    EXPECT_EQ(ok.Item().Content, QStringLiteral("hi"));
    EXPECT_EQ(ok.Item().SendDate, QStringLiteral("20240501090807"));
    EXPECT_TRUE(ok.Item().IsOnTime);
}

TEST(SmsOutboxTest, ARefusedTextBecomesTheNextDraftAndAnAcceptedOneIsForgotten) {
    TSmsOutbox outbox;
    outbox.Sent(QStringLiteral("first"));
    outbox.Sent(QStringLiteral("second"));
    outbox.Sent(QStringLiteral("third"));
    TPhoneMesItem ok;
    ok.IsSendOk = true;
    TPhoneMesItem refused;

    const TSmsOutbox::TResult accepted = outbox.Answered(ok);
    EXPECT_TRUE(accepted.RefreshBalance);
    EXPECT_EQ(accepted.HintTitle, QStringLiteral("系统提示"));
    EXPECT_EQ(accepted.HintText, QStringLiteral("短信发送成功！"));
    EXPECT_FALSE(outbox.HasDraft());

    // Answers come in the order of the requests: this one is "second"'s.
    const TSmsOutbox::TResult failed = outbox.Answered(refused);
    EXPECT_FALSE(failed.RefreshBalance);
    EXPECT_EQ(failed.HintText, QStringLiteral("短信发送失败，请联系管理员！"));
    EXPECT_EQ(outbox.WaitingCount(), 1);
    // The link goes before "third" is answered: it is kept too.
    outbox.ConnectionLost();
    EXPECT_EQ(outbox.WaitingCount(), 0);
    EXPECT_EQ(outbox.TakeDraft(), QStringLiteral("second"));
    EXPECT_EQ(outbox.TakeDraft(), QStringLiteral("third"));
    EXPECT_FALSE(outbox.HasDraft());
    // An answer nobody waits for (sent by another program) loses nothing.
    EXPECT_EQ(outbox.Answered(refused).HintText, QStringLiteral("短信发送失败，请联系管理员！"));
    EXPECT_FALSE(outbox.HasDraft());
}

TEST(SmsPickerTest, OffersFriendsInOrderWithoutSuperAdministratorsOrListedNumbers) {
    TZelAppClient client;
    AddFriend(client,
              User(QStringLiteral("e1"), QStringLiteral("王老师"), 2, QStringLiteral("1001")));
    AddFriend(client,
              User(QStringLiteral("root"), QStringLiteral("管理员"), 99, QStringLiteral("1002")));
    AddFriend(client,
              User(QStringLiteral("m1"), QStringLiteral("赵经理"), 3, QStringLiteral("1003")));
    AddFriend(client,
              User(QStringLiteral("c1"), QStringLiteral("张三"), 1, QStringLiteral("1004")));
    TSmsReceiverList listed;
    listed.AddItem(QStringLiteral("x"), QStringLiteral("1003"));
    const QList<TSmsPickRow> rows = SmsPickRows(client, listed);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].UserId, QStringLiteral("e1"));
    EXPECT_EQ(rows[1].UserId, QStringLiteral("c1"));
    EXPECT_EQ(rows[1].PhoneNum, QStringLiteral("1004"));
}
