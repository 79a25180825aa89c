// The talk window's own controls, offscreen: the send keys, the font dialog
// with its colour, the later-feature buttons and a window whose contact is
// not in the contact list.

#include <FontColorDialog.h>
#include <LaterFeature.h>
#include <MessageBoxService.h>
#include <PathInfo.h>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <ZelAppClient.h>
#include <frmTalk.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString OfflineText =
    QStringLiteral("该用户不在线不能对其发送即时消息，请选择发送短信功能！");

class TalkWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        TMessageBoxService::SetPresenter([this](QWidget*, const TMessageBoxRequest& r) {
            FBoxes << r.Text;
            return QMessageBox::Ok;
        });
        FTalk = new TfrmTalk(FClient, QStringLiteral("stranger01"));
    }
    void TearDown() override {
        delete FTalk;
        TMessageBoxService::SetPresenter({});
    }
    TZelAppClient FClient;
    TfrmTalk* FTalk = nullptr;
    QStringList FBoxes;
};

TEST_F(TalkWindowTest, TheChosenKeySendsAndTheOtherMakesALineBreak) {
    // A stranger cannot be written to: an attempt to send shows the box,
    // so the box tells whether the key sent.
    const struct {
        bool EnterSends;
        Qt::KeyboardModifiers Modifiers;
        bool Sends;
    } cases[] = {
        {false, Qt::ControlModifier, true},
        {false, Qt::NoModifier, false},
        {true, Qt::NoModifier, true},
        {true, Qt::ControlModifier, false},
    };
    for (const auto& c : cases) {
        FBoxes.clear();
        FTalk->SetSendKeyIsEnter(c.EnterSends);
        FTalk->Input()->setPlainText(QStringLiteral("你好"));
        FTalk->Input()->moveCursor(QTextCursor::End);
        QTest::keyClick(FTalk->Input(), Qt::Key_Return, c.Modifiers);
        EXPECT_EQ(FBoxes, c.Sends ? QStringList{OfflineText} : QStringList{})
            << c.EnterSends << " " << int(c.Modifiers);
        // The text stays after a refusal; a line break when the key did not send.
        EXPECT_EQ(FTalk->Input()->toPlainText(),
                  c.Sends ? QStringLiteral("你好") : QStringLiteral("你好\n"));
    }
    // A blank text sends nothing and raises no box.
    FBoxes.clear();
    FTalk->Input()->setPlainText(QStringLiteral("  \n "));
    FTalk->Send();
    EXPECT_TRUE(FBoxes.isEmpty());
}

// The send key chosen in one talk window is the one the next window, and the
// next session, starts with.
TEST_F(TalkWindowTest, TheChosenSendKeyIsKeptForTheUser) {
    QTemporaryDir data;
    PathInfo().SetDataDir(data.path());
    TZelAppClient client;
    client.MeInfo.UserId = QStringLiteral("cust01");
    for (const bool enter : {true, false}) {
        auto first = std::make_unique<TfrmTalk>(client, QStringLiteral("expert01"));
        for (QAction* a : first->findChildren<QAction*>())
            if (a->text() ==
                (enter ? QStringLiteral("按Enter发送") : QStringLiteral("按Ctrl+Enter发送")))
                a->trigger();
        EXPECT_EQ(first->SendKeyIsEnter(), enter);
        first.reset();
        TfrmTalk next(client, QStringLiteral("expert02"));
        EXPECT_EQ(next.SendKeyIsEnter(), enter);
    }
    // Another user keeps the default.
    TZelAppClient other;
    other.MeInfo.UserId = QStringLiteral("cust02");
    client.MeInfo.UserId = QStringLiteral("cust01");
    {
        TfrmTalk set(client, QStringLiteral("expert01"));
        for (QAction* a : set.findChildren<QAction*>())
            if (a->text() == QStringLiteral("按Enter发送"))
                a->trigger();
    }
    TfrmTalk theirs(other, QStringLiteral("expert01"));
    EXPECT_FALSE(theirs.SendKeyIsEnter());
    PathInfo().SetDataDir(QString());
}

TEST_F(TalkWindowTest, AStrangersWindowShowsTheIdAndTheOfflineHead) {
    EXPECT_EQ(FTalk->NameLabel()->text(), QStringLiteral("[stranger01]"));
    EXPECT_EQ(FTalk->windowTitle(), QStringLiteral("与 stranger01 交谈中"));
    EXPECT_EQ(FTalk->HeadFile(), PathInfo().GetManHeadFile(false));
    EXPECT_EQ(FTalk->property("ToUserID").toString(), QStringLiteral("stranger01"));
}

TEST_F(TalkWindowTest, TheFontDialogSetsFontAndColourAndReportsThem) {
    QSignalSpy chosen(FTalk, &TfrmTalk::ImFontChosen);
    FTalk->ChooseFont();
    auto* dlg = FTalk->findChild<TFontColorDialog*>();
    ASSERT_NE(dlg, nullptr);
    QFont f(QStringLiteral("Noto Sans"), 15);
    dlg->SetSelectedFont(f);
    dlg->SetSelectedColor(QColor(0x80, 0x00, 0x80));
    dlg->accept();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(FTalk->ImColor(), QColor(0x80, 0x00, 0x80));
    EXPECT_EQ(FTalk->ImFont().pointSize(), 15);
    EXPECT_EQ(chosen.first().at(1).value<QColor>(), QColor(0x80, 0x00, 0x80));
}

TEST_F(TalkWindowTest, PiecesNotInstalledAreMarkedAsLaterFeatures) {
    for (const char* caption : {"发送表情", "选择图片", "屏幕截图"}) {
        QToolButton* b = FTalk->Button(QString::fromUtf8(caption));
        ASSERT_NE(b, nullptr) << caption;
        EXPECT_FALSE(b->isEnabled()) << caption;
        EXPECT_EQ(b->toolTip(), NotInEditionText()) << caption;
    }
    EXPECT_TRUE(FTalk->Button(QStringLiteral("发送"))->isEnabled());
    EXPECT_TRUE(FTalk->Button(QStringLiteral("字体设置"))->isEnabled());

    TTalkFeatures features;
    features.Upload = [](const QString&, const TTalkUpload&) {};
    TfrmTalk withUploads(FClient, QStringLiteral("x"), features);
    EXPECT_TRUE(withUploads.Button(QStringLiteral("选择图片"))->isEnabled());
    EXPECT_FALSE(withUploads.Button(QStringLiteral("屏幕截图"))->isEnabled());
}

} // namespace
