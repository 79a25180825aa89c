/*
 * Exercises how notices reach the user and how they are written, with a fake peer standing at the
 * other end of the shell's connection. Incoming messages are sent through the fixture, and the
 * tests then wait for popups, pane text or the logout to show up. The popup is also driven alone,
 * by static intervals that its tests shorten or stretch and set to zero at the end. The outgoing
 * side runs the input dialog, captures what the peer received and compares it with the fragment
 * MakeNoticeHtml builds.
 */
#include "ShellFixture.h"

#include <FontColorDialog.h>
#include <MessageHtml.h>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>
#include <frmInputNotice.h>

class TNoticeRoutingTest : public TShellFixture {
protected:
    // Builds the three-field notice message and delivers it to the logged-in shell. The number
    // 10008 serves both ways: the dialog tests below wait for the same one coming out of the
    // client.
    void Notice(int roomId, int type, const QString& content) {
        TJsonWriter w;
        w.AddInt("roomid", roomId).AddInt("noticetype", type).AddString("content", content);
        Send(10008, w);
    }
};

TEST_F(TNoticeRoutingTest, NoticesGoWhereTheirTypeSays) {
    LogIn();
    // One row per notice type. Type 3 reaches both popup and pane, 99 only the popup, and 2, 4 and
    // 5 neither. The pane is not cleared between rows, so the texts must stay distinct or one
    // row's check could match another's notice.
    struct Case {
        int type;
        const char* content;
        const char* popupTitle; // empty: no popup
        bool inPane;
    } cases[] = {
        {3, "<DIV>三号公告</DIV>", "系统公告", true},
        {99, "<DIV>超管提示</DIV>", "系统提示", false},
        {2, "<DIV>互动区公告</DIV>", "", false}, // the room list page is not open
        {4, "<DIV>IB公告</DIV>", "", false},
        {5, "<DIV>五号</DIV>", "", false},
    };
    for (const Case& c : cases) {
        // A popup left from the previous row would otherwise be taken for this row's, as Current()
        // is all the checks look at.
        CloseAllPopups();
        Notice(7, c.type, QString::fromUtf8(c.content));
        // A marker notice after it: once the marker is handled, so is the case.
        Notice(0, 1, QStringLiteral("marker"));
        QTest::qWait(10);
        if (*c.popupTitle) {
            ASSERT_TRUE(WaitUntil([&] { return TfrmHintNotice::Current() != nullptr; })) << c.type;
            EXPECT_EQ(TfrmHintNotice::Current()->Title(), QString::fromUtf8(c.popupTitle));
            const QString text =
                QTextDocumentFragment::fromHtml(QString::fromUtf8(c.content)).toPlainText();
            EXPECT_TRUE(TfrmHintNotice::Current()->Content()->toPlainText().contains(text));
        } else {
            // Absence cannot be waited for, so the popup gets a further 100 ms in which to appear
            // wrongly.
            QTest::qWait(100);
            EXPECT_EQ(TfrmHintNotice::Current(), nullptr) << c.type;
        }
        // The pane is compared as plain text, so the expected content loses its tags too:
        // "<DIV>五号</DIV>" is searched for as "五号".
        const QString text =
            QTextDocumentFragment::fromHtml(QString::fromUtf8(c.content)).toPlainText();
        EXPECT_EQ(FMain->NoticePane()->toPlainText().contains(text), c.inPane) << c.type;
    }
    // The system notice stays in the pane after its popup closed.
    CloseAllPopups();
    EXPECT_TRUE(FMain->NoticePane()->toPlainText().contains(QStringLiteral("三号公告")));
}

TEST_F(TNoticeRoutingTest, ForcedLogoutHidesThePopsUpTheReasonAndEndsAfterItCloses) {
    LogIn();
    FMain->show();
    TJsonWriter w;
    w.AddString("reason", QStringLiteral("<b>违规</b>"));
    Send(10025, w);
    ASSERT_TRUE(WaitUntil([&] { return TfrmHintNotice::Current() != nullptr; }));
    TfrmHintNotice* popup = TfrmHintNotice::Current();
    EXPECT_FALSE(FMain->isVisible());
    EXPECT_EQ(popup->Title(), QStringLiteral("您被强制下线了"));
    // The reason is shown as text, not markup.
    EXPECT_TRUE(popup->Content()->toPlainText().contains(QStringLiteral("原因是：<b>违规</b>")));
    // The session must not end while the reason is still on screen; closing the popup is what
    // triggers it.
    EXPECT_TRUE(FEnded.isEmpty());
    popup->ClickClose();
    // Checked without waiting, so the end has to be reported, once and with code 0, inside
    // ClickClose itself. The disconnect needs the event loop and is waited for.
    EXPECT_EQ(FEnded, QList<int>{0});
    EXPECT_TRUE(WaitUntil([&] { return !FPeer.HasClient(); }));
}

namespace {
// Every position a window moves to.
struct TMoveRecorder : QObject {
    // Keeps a reference, not a copy, so the caller's list must outlive the recorder.
    explicit TMoveRecorder(QList<int>& tops) : FTops(tops) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Move)
            FTops << static_cast<QWidget*>(o)->y();
        // False lets the event go on to the window; the recorder only watches.
        return false;
    }
    QList<int>& FTops;
};
} // namespace

TEST(HintPopup, SlidesUpInFiveDotStepsThenClosesItself) {
    TfrmHintNotice::SetIntervals(1, 40);
    const QRect area(0, 0, 800, 600);
    // The popup deletes itself, so a QPointer is held: it turns null at that moment instead of
    // dangling.
    QPointer<TfrmHintNotice> popup = TfrmHintNotice::ShowHint(
        QStringLiteral("系统提示"), QStringLiteral("<DIV>内容</DIV>"), area);
    EXPECT_EQ(popup->size(), QSize(239, 166));
    EXPECT_EQ(popup->x(), 800 - 239 - 2);
    // The top starts on the area's bottom edge, so nothing of the popup lies inside the area yet.
    EXPECT_EQ(popup->y(), 600);
    EXPECT_TRUE(popup->ShowTimerActive());
    EXPECT_EQ(TfrmHintNotice::Current(), popup.data());
    // Seeded with the starting position so that the first move also has a predecessor to be
    // measured against.
    QList<int> tops{popup->y()};
    TMoveRecorder recorder(tops);
    popup->installEventFilter(&recorder);
    ASSERT_TRUE(WaitUntil([&] { return !popup || popup->CloseTimerActive(); }));
    // 166 pixels in steps of 5 take 34 moves, which with the seed makes 35 entries. More than 30
    // shows that the slide really was recorded, so the loop below does not pass on an empty list.
    ASSERT_GT(tops.size(), 30);
    for (int i = 1; i < tops.size(); ++i)
        EXPECT_EQ(tops[i - 1] - tops[i], 5);
    // Fully visible, at most 4 pixels above flush.
    EXPECT_LE(popup->y(), 600 - 166);
    // The steps overshoot: 34 * 5 = 170, so the top ends at 430, while flush would be 434.
    EXPECT_GE(popup->y(), 600 - 166 - 4);
    EXPECT_FALSE(popup->ShowTimerActive());
    ASSERT_TRUE(WaitUntil([&] { return popup.isNull(); }));
    EXPECT_EQ(TfrmHintNotice::Current(), nullptr);
    TfrmHintNotice::SetIntervals(0, 0);
}

TEST(HintPopup, SeveralOverlapAndTheNewestIsCurrent) {
    // A minute each keeps both popups from moving or closing by themselves during the test, so
    // their positions can be compared.
    TfrmHintNotice::SetIntervals(60000, 60000);
    const QRect area(0, 0, 800, 600);
    QPointer<TfrmHintNotice> a = TfrmHintNotice::ShowHint(QStringLiteral("一"), QString(), area);
    QPointer<TfrmHintNotice> b = TfrmHintNotice::ShowHint(QStringLiteral("二"), QString(), area);
    EXPECT_EQ(TfrmHintNotice::Current(), b.data());
    EXPECT_EQ(a->pos(), b->pos());
    a->ClickClose();
    // Deletion is deferred and no event loop runs here, so the pending deletes are delivered by
    // hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    // Closing the older popup must not reset Current(), which belongs to the newer one.
    EXPECT_EQ(TfrmHintNotice::Current(), b.data());
    b->ClickClose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TfrmHintNotice::Current(), nullptr);
    TfrmHintNotice::SetIntervals(0, 0);
}

TEST_F(TNoticeRoutingTest, InputDialogRefusesEmptyTextAndSendsToAll) {
    LogIn(99);
    {
        TfrmInputNotice dialog(FMain->Client(), 99);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("系统提示"));
        EXPECT_EQ(dialog.size(), QSize(268, 205));
        // Spaces and a line feed only: blank text must be refused just like empty text.
        dialog.Editor()->setPlainText(QStringLiteral("   \n "));
        FPeer.Clear();
        dialog.DoSend();
        ASSERT_EQ(FBoxes.size(), 1);
        EXPECT_EQ(FBoxes[0].Text, QStringLiteral("请输入内容！"));
        EXPECT_EQ(FBoxes[0].Icon, QMessageBox::Information);
        dialog.Editor()->setPlainText(QStringLiteral("收盘后<维护>\n请留意"));
        dialog.DoSend();
        ASSERT_TRUE(WaitForSent(10008));
        TJsonDocument doc(Sent().last().Data);
        EXPECT_EQ(doc.Root().I32("roomid"), -1);
        EXPECT_EQ(doc.Root().I32("noticetype"), 99);
        const QString html = doc.Root().S("content");
        EXPECT_TRUE(html.contains(QStringLiteral("line-height:150%;"))) << html.toStdString();
        // Typed angle brackets must arrive escaped, or receivers would read them as a tag and lose
        // the word.
        EXPECT_TRUE(html.contains(QStringLiteral("收盘后&lt;维护&gt;"))) << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("请留意")));
        EXPECT_FALSE(html.contains(QStringLiteral("<维护>")));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    TfrmInputNotice other(FMain->Client(), 3);
    EXPECT_EQ(other.windowTitle(), QStringLiteral("发送公告"));
}

// What goes out is exactly MakeNoticeHtml's fragment, line feeds included,
// so every receiver shows and saves the same text.
TEST_F(TNoticeRoutingTest, SentNoticeIsExactlyTheBuiltFragment) {
    LogIn(3);
    // A line break, a blank line with a trailing feed, characters that need escaping, and a single
    // line.
    const char* texts[] = {"第一行\n第二行", "a\n\nb\n", "<b>粗</b> & 细", "单行"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        TfrmInputNotice dialog(FMain->Client(), 3);
        dialog.Editor()->setPlainText(QString::fromUtf8(text));
        FPeer.Clear();
        dialog.DoSend();
        ASSERT_TRUE(WaitForSent(10008));
        // Font values are read from the editor, so the expectation holds whatever default font the
        // machine has.
        TFontDescriptor d;
        d.Name = dialog.Editor()->font().family();
        d.Size = dialog.Editor()->font().pointSize();
        d.Color = 0x800000; // the box's navy, 0x00BBGGRR
        d.Bold = dialog.Editor()->font().bold();
        EXPECT_EQ(TJsonDocument(Sent().last().Data).Root().S("content"),
                  MakeNoticeHtml(QString::fromUtf8(text), d));
    }
}

// "设置字体" offers the colour with the font; OK gives both to the box and
// the notice carries them; Cancel changes nothing.
TEST_F(TNoticeRoutingTest, FontDialogSetsFontAndColourOfTheNotice) {
    LogIn(3);
    TfrmInputNotice dialog(FMain->Client(), 3);
    dialog.show();
    const QFont before = dialog.Editor()->font();

    // The click returns with the chooser open, so it can be found as a child and driven from here.
    QTest::mouseClick(dialog.FontButton(), Qt::LeftButton);
    QPointer<TFontColorDialog> chooser = dialog.findChild<TFontColorDialog*>();
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->SelectedColor(), QColor(Qt::darkBlue));
    // Changed before the reject so that Cancel has something to discard.
    chooser->SetSelectedColor(Qt::red);
    chooser->reject();
    EXPECT_EQ(dialog.TextColor(), QColor(Qt::darkBlue));
    EXPECT_EQ(dialog.Editor()->font(), before);
    // The first chooser must be gone before the second click, or findChild could return the old
    // one.
    ASSERT_TRUE(WaitUntil([&] { return chooser.isNull(); }));

    QTest::mouseClick(dialog.FontButton(), Qt::LeftButton);
    chooser = dialog.findChild<TFontColorDialog*>();
    ASSERT_TRUE(chooser);
    // A family offered in bold, so the chooser can take a bold font.
    QString family;
    for (const QString& f : QFontDatabase::families())
        if (QFontDatabase::styles(f).contains(QStringLiteral("Bold"))) {
            family = f;
            break;
        }
    ASSERT_FALSE(family.isEmpty());
    QFont font(family, 18);
    font.setBold(true);
    font.setUnderline(true);
    chooser->SetSelectedFont(font);
    // Picked by its visible name; were it missing, findText would give -1 and the colour check
    // below would fail.
    chooser->ColorList()->setCurrentIndex(chooser->ColorList()->findText(QStringLiteral("红色")));
    chooser->accept();
    EXPECT_EQ(dialog.TextColor(), QColor(Qt::red));
    EXPECT_EQ(dialog.Editor()->font().pointSize(), 18);

    dialog.Editor()->setPlainText(QStringLiteral("收盘后\n维护"));
    FPeer.Clear();
    dialog.DoSend();
    ASSERT_TRUE(WaitForSent(10008));
    TFontDescriptor d;
    // Expected values come from what was chosen, not from the editor, so a font property lost on
    // the way to the notice shows up.
    d.Name = family;
    d.Size = 18;
    d.Color = 0x0000FF; // red in the low byte
    d.Bold = true;
    d.Underline = true;
    EXPECT_EQ(TJsonDocument(Sent().last().Data).Root().S("content"),
              MakeNoticeHtml(QStringLiteral("收盘后\n维护"), d));
}
