// The SMS windows offscreen on a client object whose frames are caught: the
// limit as the user types and pastes, masked numbers, one row per number from
// every way in, the send checks, a refused text coming back, the picker and
// the reply window.

#include <MessageBoxService.h>
#include <ProtocolData.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <LimitedTextEdit.h>
#include <SmsPickModel.h>
#include <SmsRules.h>
#include <TestSupport.h>
#include <ZelAppClient.h>
#include <frmPhoneMesUserList.h>
#include <frmRecPhoneMes.h>
#include <frmSendPhoneMes.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fills only the four fields these tests look at and returns the record by value, so SetUp can
// copy each one into a heap object of its own that it hands to the client.
TMeInfo Contact(const QString& id, const QString& nick, int type, const QString& phone) {
    TMeInfo c;
    c.UserId = id;
    c.NickName = nick;
    c.UserType = type;
    c.PhoneNum = phone;
    return c;
}

// Gives each test its own client, with message boxes and text message frames caught in lists. The
// compose window and its outbox are reached through static calls and so outlive a test, which is
// why TearDown has to empty them.
class SmsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Answers Ok at once, so no box waits for a user. The texts are kept in the order shown,
        // and tests compare the whole list, which also catches a box too many.
        TMessageBoxService::SetPresenter([this](QWidget*, const TMessageBoxRequest& r) {
            FBoxes << r.Text;
            return QMessageBox::Ok;
        });
        // Keeps a frame only if it can be taken apart and carries protocol 10020. Other traffic of
        // the client is dropped, so the size of FSent is the number of messages sent.
        FClient.SetFrameSink([this](const QString& frame) {
            int protocol = 0, version = 0;
            QString data;
            if (ResolveProtocolData(frame, protocol, data, version) && protocol == 10020)
                FSent << QJsonDocument::fromJson(data.toUtf8()).object();
        });
        SetMe(QStringLiteral("1234"), QStringLiteral("张三"), 1);
        // More than the receivers most tests add, so the balance check stays out of their way.
        // Tests about the balance set their own figure before sending or opening the window.
        FClient.MeInfo.PhoneMesCount = 10;
        // One contact for each of the user types 2, 99, 4 and 3. Tests index picker rows by
        // number: with no receiver listed yet the rows are expert01, ib01, mgr, and root is left
        // out. A contact added here shifts those rows and counts.
        for (const TMeInfo& c : {Contact(QStringLiteral("expert01"), QStringLiteral("王老师"), 2,
                                         QStringLiteral("13800000001")),
                                 Contact(QStringLiteral("root"), QStringLiteral("管理员"), 99,
                                         QStringLiteral("13800000000")),
                                 Contact(QStringLiteral("ib01"), QStringLiteral("钱顾问"), 4,
                                         QStringLiteral("13800000004")),
                                 Contact(QStringLiteral("mgr"), QStringLiteral("赵经理"), 3,
                                         QStringLiteral("13800000003"))})
            FClient.AddFriendInfo(std::make_unique<TMeInfo>(c));
    }
    // Windows go first, then the outbox is drained until no draft is left, or the next test's
    // composer would open with this test's text. The presenter captures this fixture, so it is
    // taken away before the fixture dies, but only after the closing that might still show a box.
    void TearDown() override {
        CloseAll();
        TfrmSendPhoneMes::ConnectionLost();
        while (TfrmSendPhoneMes::Outbox().HasDraft())
            TfrmSendPhoneMes::Outbox().TakeDraft();
        TMessageBoxService::SetPresenter({});
    }

    // Changes the identity alone; contacts and balance stay as they were. Tests call it before
    // Compose, so that the window is opened for the new user.
    void SetMe(const QString& id, const QString& nick, int type) {
        FClient.MeInfo.UserId = id;
        FClient.MeInfo.NickName = nick;
        FClient.MeInfo.UserType = type;
    }
    // close() on a window with WA_DeleteOnClose only posts its deletion. The wait runs the event
    // loop until the composer is gone, and the last line carries out deletions still queued for
    // other windows, so nothing is left for the next round of a loop or the next test.
    static void CloseAll() {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        WaitUntil([] { return !TfrmSendPhoneMes::Instance(); }, 1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // With a composer already open this returns that same window and adds the preset to it, so a
    // test that wants a fresh one has to run CloseAll or wait for the old one to go.
    TfrmSendPhoneMes* Compose(const QList<TMeInfo*>& preset = {}) {
        return TfrmSendPhoneMes::ShowSendPhoneMes(nullptr, &FClient, preset);
    }
    // Answers the open text prompt of the compose window.
    static void Answer(TfrmSendPhoneMes* w, const QString& text) {
        QInputDialog* ask = nullptr;
        for (QInputDialog* d : w->findChildren<QInputDialog*>())
            if (d->isVisible())
                ask = d; // answered ones linger until deleted later
        // A failed ASSERT returns from this helper only, not from the calling test, which then
        // goes on with its prompt unanswered.
        ASSERT_NE(ask, nullptr);
        // The text must be in place before accept(), because accepting is what makes the window
        // read it.
        ask->setTextValue(text);
        ask->accept();
    }
    // Reads the text as displayed, in row order, so masked numbers come back masked. ToPhoneList
    // is the way to the full ones.
    static QStringList Column(QTreeWidget* list, int column) {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(column);
        return texts;
    }

    TZelAppClient FClient;
    // Texts of the boxes shown so far; a test that goes on after an expected box clears the list
    // first.
    QStringList FBoxes;
    // The JSON body of each caught 10020 frame, oldest first.
    QList<QJsonObject> FSent;
};

TEST_F(SmsWindowTest, TheLimitHoldsForTypingAndPasting) {
    // The signature is nick, "[", ID, "]" and ":", which is three characters more than the two
    // names. 张三 with 1234 takes 2 + 4 + 3 = 9 of 70 and leaves 61. A nick of 59 leaves 4. A nick
    // of 64 makes 71, and the limit stops at 0 instead of going negative.
    const struct {
        QString Nick;
        QString Id;
        int Limit;
    } cases[] = {
        {QStringLiteral("张三"), QStringLiteral("1234"), 61},
        {QString(59, QLatin1Char('n')), QStringLiteral("1234"), 4}, // 66 + 4 = 70
        {QString(64, QChar(0x4E2D)), QStringLiteral("1234"), 0},    // signature past 70
    };
    for (const auto& c : cases) {
        SetMe(c.Id, c.Nick, 1);
        TfrmSendPhoneMes* w = Compose();
        EXPECT_EQ(w->LimitLabel()->text(), SmsRules::LimitText(c.Limit));
        TLimitedTextEdit* box = w->ContentEdit();
        // Typing stops at the limit.
        QTest::keyClicks(box, QString(c.Limit + 5, QLatin1Char('a')));
        // Five keys more than fit were pressed, and the surplus is dropped at the end. With limit
        // 0 the box stays empty.
        EXPECT_EQ(box->toPlainText(), QString(c.Limit, QLatin1Char('a'))) << c.Limit;
        // A paste into the middle keeps what fits of the pasted text and all
        // that was there.
        box->clear();
        QTest::keyClicks(box, QStringLiteral("ab"));
        // textCursor() returns a copy, so moving it has no effect on the box until setTextCursor
        // puts it back.
        QTextCursor middle = box->textCursor();
        // With limit 0 the "ab" was refused and the box is empty, so position 1 would lie outside
        // the text.
        middle.setPosition(qMin(1, box->Length()));
        box->setTextCursor(middle);
        QApplication::clipboard()->setText(QString(100, QChar(0x6C49)));
        box->paste();
        // How much of "ab" got in: 2, 2 and 0 for the three limits. Of the 100 pasted characters
        // that leaves room for 59, 2 and 0.
        const int kept = qMin(2, c.Limit);
        EXPECT_EQ(box->Length(), c.Limit) << c.Limit;
        // With limit 0 there is no a or b around the paste to look for.
        if (c.Limit >= 2) {
            EXPECT_TRUE(box->toPlainText().startsWith(QLatin1Char('a')));
            EXPECT_TRUE(box->toPlainText().endsWith(QLatin1Char('b')));
            EXPECT_EQ(box->toPlainText().count(QChar(0x6C49)), c.Limit - kept);
        }
        EXPECT_EQ(w->CountLabel()->text(), SmsRules::CountText(c.Limit));
        w->close();
        CloseAll();
    }
    // A signature that fills the message refuses to send instead of lifting the limit.
    TfrmSendPhoneMes* w = Compose();
    // The user is still the one of the last case, with a signature of 71 characters.
    w->AddItem(QStringLiteral("王老师"), QStringLiteral("13800000001"));
    w->Send();
    // The text box is empty as well, and blank text alone stops a send without a word. That this
    // box appears shows the signature is checked before the text.
    EXPECT_EQ(FBoxes, QStringList{SmsRules::SignatureTooLongText()});
    EXPECT_TRUE(FSent.isEmpty());
    EXPECT_EQ(TfrmSendPhoneMes::Instance(), w);
}

TEST_F(SmsWindowTest, NumbersAreMaskedExceptForAdministrators) {
    for (int type : {1, 2, 3, 4, 99}) {
        SetMe(QStringLiteral("u"), QStringLiteral("me"), type);
        TfrmSendPhoneMes* w = Compose();
        w->AddItem(QStringLiteral("王老师"), QStringLiteral("13800000001"));
        // Types 3 and 99 see whole numbers. For the others the first four digits stay and the
        // remaining seven become stars.
        const bool whole = type == 3 || type == 99;
        EXPECT_EQ(Column(w->ReceiverView(), 1), QStringList{whole ? QStringLiteral("13800000001")
                                                                  : QStringLiteral("1380*******")})
            << type;
        // The full number is what goes out.
        EXPECT_EQ(w->ToPhoneList(), QStringLiteral("13800000001"));
        w->ChooseUsers();
        ASSERT_NE(w->Picker(), nullptr);
        // expert01 is already a receiver and root is not offered, so row 0 is ib01. Column 2 holds
        // the phone, which has to follow the same masking rule as the receiver list.
        const QString shown =
            w->Picker()->Model()->index(0, 2).data().toString(); // 钱顾问, the first offered
        EXPECT_EQ(shown, whole ? QStringLiteral("13800000004") : QStringLiteral("1380*******"))
            << type;
        CloseAll();
    }
}

TEST_F(SmsWindowTest, TheSameNumberFromEveryWayInKeepsOneRow) {
    // A copy at another address than the client's own record, as a directory would hold it.
    // Duplicates must therefore be found by number, since comparing pointers would let this one in
    // twice.
    TMeInfo directoryRecord = *FClient.FindFriendInfoByID(QStringLiteral("expert01"));
    TfrmSendPhoneMes* w = Compose({&directoryRecord});
    EXPECT_EQ(w->ReceiverGroup()->title(), QStringLiteral("接收者<当前有1个接收者>"));
    w->InputPhone();
    Answer(w, QStringLiteral("13800000001"));
    w->InputId();
    // The ID is typed in capitals and still finds expert01. If case mattered, the box for
    // strangers would show up in FBoxes below.
    Answer(w, QStringLiteral("EXPERT01"));
    // The picker does not even offer the listed number, nor the super administrator.
    w->ChooseUsers();
    TfrmPhoneMesUserList* picker = w->Picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isModal() || picker->windowModality() != Qt::NonModal);
    // Four contacts less the listed expert01 and the administrator root.
    ASSERT_EQ(picker->Model()->rowCount(), 2);
    EXPECT_EQ(picker->Model()->Row(0).UserId, QStringLiteral("ib01"));
    EXPECT_EQ(picker->Model()->Row(1).UserId, QStringLiteral("mgr"));
    picker->reject();
    // The directory again, and a second request while the window is open.
    EXPECT_EQ(TfrmSendPhoneMes::ShowSendPhoneMes(nullptr, &FClient, {&directoryRecord}), w);
    // The same number under a shorter name. The row keeps 王老师, so the number decides what is a
    // duplicate and the first name given stays.
    EXPECT_EQ(TfrmSendPhoneMes::ShowSendPhoneMes(nullptr, &FClient, QStringLiteral("王"),
                                                 QStringLiteral("13800000001")),
              w);
    EXPECT_EQ(Column(w->ReceiverView(), 0), QStringList{QStringLiteral("王老师")});
    // A duplicate is dropped silently, unlike the strangers below.
    EXPECT_TRUE(FBoxes.isEmpty());

    // Typed numbers and IDs of strangers are refused with their own texts.
    w->InputPhone();
    Answer(w, QStringLiteral("13999999999"));
    w->InputId();
    Answer(w, QStringLiteral("stranger"));
    EXPECT_EQ(FBoxes, (QStringList{QStringLiteral("该手机号码不是自己好友的手机号码，请重新输入！"),
                                   QStringLiteral("该用户不是自己好友，请重新输入！")}));
    EXPECT_EQ(w->Receivers().Count(), 1);
}

TEST_F(SmsWindowTest, ThePickerAddsTheCheckedRowsAndSelectAllFollowsItsBox) {
    TfrmSendPhoneMes* w = Compose();
    w->ChooseUsers();
    TfrmPhoneMesUserList* picker = w->Picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("用户列表"));
    // Setting the box from code emits the same toggled signal as a click, so the slot that fills
    // the rows really runs.
    picker->SelectAll()->setChecked(true);
    for (int row = 0; row < picker->Model()->rowCount(); ++row)
        EXPECT_TRUE(picker->Model()->IsChecked(row));
    picker->SelectAll()->setChecked(false);
    EXPECT_FALSE(picker->Model()->IsChecked(0));
    // Ticked in the order 2, 0, while the receivers below are expected as row 0, row 2: they are
    // added in row order, not in the order of ticking.
    picker->Model()->setData(picker->Model()->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    picker->Model()->setData(picker->Model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    picker->OkButton()->click();
    EXPECT_EQ(Column(w->ReceiverView(), 0),
              (QStringList{QStringLiteral("王老师"), QStringLiteral("赵经理")}));
    // 删除 the selected row, 清空 the rest.
    w->ReceiverView()->topLevelItem(0)->setSelected(true);
    w->Button(QStringLiteral("删除"))->click();
    EXPECT_EQ(Column(w->ReceiverView(), 0), QStringList{QStringLiteral("赵经理")});
    w->Button(QStringLiteral("清空"))->click();
    EXPECT_EQ(w->ReceiverView()->topLevelItemCount(), 0);
    // The count disappears from the title with the last row instead of showing 0.
    EXPECT_EQ(w->ReceiverGroup()->title(), QStringLiteral("接收者"));
}

TEST_F(SmsWindowTest, SendChecksTheBalanceAgainstTheRowsAndSendsTheFullNumbers) {
    TfrmSendPhoneMes* w = Compose();
    w->AddItem(QStringLiteral("王老师"), QStringLiteral("13800000001"));
    // A receiver without a number still takes a row. It counts against the balance but adds
    // nothing to the list of numbers sent.
    w->AddItem(QStringLiteral("无号码"), QString());
    w->AddItem(QStringLiteral("钱顾问"), QStringLiteral("13800000004"));
    w->ContentEdit()->setPlainText(QStringLiteral("  明早开盘前电话联系  "));

    // Three rows against a balance of 2: the send is refused as a whole, nothing goes out to the
    // first two, and the window stays open with its text.
    FClient.MeInfo.PhoneMesCount = 2;
    w->Send();
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral("您发送的短信条数超过了您的所剩额度！")});
    EXPECT_TRUE(FSent.isEmpty());
    EXPECT_EQ(TfrmSendPhoneMes::Instance(), w);

    FBoxes.clear();
    // Exactly as many as there are rows, which is enough: only more rows than balance are refused.
    FClient.MeInfo.PhoneMesCount = 3;
    w->Button(QStringLiteral("发送"))->click();
    EXPECT_TRUE(FBoxes.isEmpty());
    ASSERT_EQ(FSent.size(), 1);
    // Three rows were charged and two numbers go out, with no empty entry between the commas for
    // the row without one.
    EXPECT_EQ(FSent[0].value("touserlist").toString(), QStringLiteral("13800000001,13800000004"));
    // The blanks around the typed text are trimmed before the signature is put in front.
    EXPECT_EQ(FSent[0].value("content").toString(),
              QStringLiteral("张三[1234]:明早开盘前电话联系"));
    EXPECT_FALSE(FSent[0].value("isontime").toBool());
    // The date goes along even when the message is not scheduled, as fourteen characters without
    // separators.
    EXPECT_EQ(FSent[0].value("senddate").toString().size(), 14);
    EXPECT_TRUE(WaitUntil([] { return !TfrmSendPhoneMes::Instance(); }, 2000));
}

TEST_F(SmsWindowTest, EmptyTextAndNoReceiverStopTheSend) {
    TfrmSendPhoneMes* w = Compose();
    w->show();
    w->ContentEdit()->setPlainText(QStringLiteral("   "));
    w->Send();
    // Blank text and no receiver at once: no box appears, so the text is checked first and stops
    // the send quietly.
    EXPECT_TRUE(FBoxes.isEmpty());
    w->ContentEdit()->setPlainText(QStringLiteral("hi"));
    w->Send();
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral("请选择消息接收用户！")});
    EXPECT_TRUE(FSent.isEmpty());
}

TEST_F(SmsWindowTest, ARefusedTextComesBackInTheNextComposeWindow) {
    TfrmSendPhoneMes* w = Compose();
    w->AddItem(QStringLiteral("王老师"), QStringLiteral("13800000001"));
    w->ContentEdit()->setPlainText(QStringLiteral("第一条"));
    w->Send();
    ASSERT_TRUE(WaitUntil([] { return !TfrmSendPhoneMes::Instance(); }, 2000));
    // An item left at its default values counts as a refusal, as the hint text below shows.
    TPhoneMesItem refused;
    const TSmsOutbox::TResult r = TfrmSendPhoneMes::OnSendResult(refused);
    EXPECT_EQ(r.HintText, QStringLiteral("短信发送失败，请联系管理员！"));
    EXPECT_FALSE(r.RefreshBalance);
    // The sent text was kept when its window closed; the refusal turned it into a draft, and the
    // next composer to open takes it.
    w = Compose();
    EXPECT_EQ(w->ContentEdit()->toPlainText(), QStringLiteral("第一条"));

    // Refused while a new, still empty window is open: the text goes there.
    w->AddItem(QStringLiteral("王老师"), QStringLiteral("13800000001"));
    w->Send();
    ASSERT_TRUE(WaitUntil([] { return !TfrmSendPhoneMes::Instance(); }, 2000));
    w = Compose();
    // The first draft was used up, and the second message has no result yet, so there is nothing
    // to fill in.
    EXPECT_EQ(w->ContentEdit()->toPlainText(), QString());
    FClient.MeInfo.PhoneMesCount = 7; // the client object stores the balance first
    TfrmSendPhoneMes::OnSendResult(refused);
    EXPECT_EQ(w->ContentEdit()->toPlainText(), QStringLiteral("第一条"));
    // A refusal does not ask for a new balance, yet the open window shows the one now stored in
    // the client.
    EXPECT_EQ(w->BalanceLabel()->text(), QStringLiteral("可用短信余额：7"));
}

TEST_F(SmsWindowTest, AReplyWindowShowsThePhoneAndReplyOpensTheComposerOnIt) {
    TPhoneMesItem reply;
    reply.FromUser = QStringLiteral("expert01");
    reply.FromNickName = QStringLiteral("王老师");
    reply.PhoneNum = QStringLiteral("13800000001");
    reply.Content = QStringLiteral("收到，谢谢");
    TfrmRecPhoneMes* r = TfrmRecPhoneMes::ShowReply(nullptr, &FClient, reply);
    EXPECT_EQ(r->windowTitle(), QStringLiteral("收到手机回复的消息"));
    EXPECT_EQ(r->FromEdit()->text(), QStringLiteral("王老师[expert01]"));
    EXPECT_EQ(r->ContentView()->toPlainText(), QStringLiteral("收到，谢谢"));
    // fromString gives an invalid date if the text departs from this pattern, so the check covers
    // the format without knowing the time.
    EXPECT_TRUE(QDateTime::fromString(r->DateEdit()->text(), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    .isValid());
    EXPECT_TRUE(r->ReplyButton()->isDefault());
    // Each reply gets a window of its own.
    TfrmRecPhoneMes* second = TfrmRecPhoneMes::ShowReply(nullptr, &FClient, reply);
    // Both windows are alive here, so different pointers do mean two windows.
    EXPECT_NE(r, second);

    r->ReplyButton()->click();
    TfrmSendPhoneMes* w = TfrmSendPhoneMes::Instance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ToPhoneList(), QStringLiteral("13800000001"));
    EXPECT_EQ(Column(w->ReceiverView(), 0), QStringList{QStringLiteral("王老师")});

    // A phone nobody in the list owns comes without a name: its number stands in.
    reply.FromUser.clear();
    reply.FromNickName.clear();
    reply.PhoneNum = QStringLiteral("13700000009");
    TfrmRecPhoneMes::ShowReply(nullptr, &FClient, reply)->Reply();
    // The composer was already open, so the second reply adds a row behind the first instead of
    // starting over.
    EXPECT_EQ(w->ToPhoneList(), QStringLiteral("13800000001,13700000009"));
}

TEST_F(SmsWindowTest, TheComposerLooksAsItShould) {
    FClient.MeInfo.PhoneMesCount = 42;
    TfrmSendPhoneMes* w = Compose();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("发送短信"));
    EXPECT_EQ(w->size(), QSize(416, 366));
    EXPECT_EQ(w->BalanceLabel()->text(), QStringLiteral("可用短信余额：42"));
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    // Scheduled sending is hidden; ticking it (when offered) shows the time.
    EXPECT_FALSE(w->OnTimeCheck()->isVisible());
    EXPECT_FALSE(w->SendTimeEdit()->isVisible());
    EXPECT_EQ(w->SendTimeEdit()->displayFormat(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // isVisible() needs each ancestor to be shown too, so the check after the tick also proves
    // that the composer itself is on screen.
    w->OnTimeCheck()->show();
    w->OnTimeCheck()->setChecked(true);
    EXPECT_TRUE(w->SendTimeEdit()->isVisible());
    for (const char* caption : {"输入手机", "输入ID", "选择用户", "删除", "清空", "发送", "取消"})
        EXPECT_NE(w->Button(QString::fromUtf8(caption)), nullptr) << caption;
    w->Button(QStringLiteral("取消"))->click();
    EXPECT_TRUE(WaitUntil([] { return !TfrmSendPhoneMes::Instance(); }, 2000));
}

TEST_F(SmsWindowTest, TheWindowsAreTopLevelAndGoWithTheirOwner) {
    auto owner = std::make_unique<QWidget>();
    TfrmSendPhoneMes* w = TfrmSendPhoneMes::ShowSendPhoneMes(owner.get(), &FClient, {});
    TPhoneMesItem reply;
    reply.FromNickName = QStringLiteral("王老师");
    reply.PhoneNum = QStringLiteral("13800000001");
    // A QPointer turns null when its window is deleted; a plain pointer could not be checked after
    // the owner is gone.
    QPointer<TfrmRecPhoneMes> r = TfrmRecPhoneMes::ShowReply(owner.get(), &FClient, reply);
    // Own taskbar buttons: no parent window.
    EXPECT_EQ(w->parentWidget(), nullptr);
    EXPECT_EQ(r->parentWidget(), nullptr);
    // The reply's composer is the one open window, whoever asks.
    r->Reply();
    EXPECT_EQ(TfrmSendPhoneMes::Instance(), w);
    // The windows have no parent, so Qt's own child deletion does not reach them, yet they must go
    // with the owner. There is no wait here: both have to be gone when reset() returns.
    owner.reset();
    EXPECT_EQ(TfrmSendPhoneMes::Instance(), nullptr);
    EXPECT_TRUE(r.isNull());
}

} // namespace
