// One-to-one talk through the real main window, offscreen, against a real
// lumora-server process and a second real client: what the other party
// writes opens the right window with emoticons and waiting pictures, the
// history keeps the web addresses, the own message shows only as the echo
// and without a sound, and the send checks stop what must not leave.

#include "MainWindowServerFixture.h"
#include "ProbeClient.h"

#include <DataManage.h>
#include <MessageBoxService.h>
#include <MessageHtml.h>
#include <MessagePane.h>
#include <PathInfo.h>
#include <ProgramLauncher.h>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <TestSupport.h>
#include <ZelAppClient.h>
#include <frmHintNotice.h>
#include <frmLogin.h>
#include <frmMain.h>
#include <ScreenCaptures.h>
#include <frmCutScreen.h>
#include <frmTalk.h>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace {

class TalkEndToEndTest : public TMainWindowServerFixture {
protected:
    void SetUp() override {
        TMainWindowServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        FMain->SetImSoundPlayer([this](const QString& file) { FSounds << file; });
        TTalkFeatures features;
        features.Upload = [this](const QString& to, const TTalkUpload& u) {
            FUploads << to + QLatin1Char(':') + u.SaveName;
        };
        FMain->UseTalkWindows(features);
    }

    void ReleasePeers() override { FPeer.reset(); }

    // Logged in, and the contact list is in.
    void LogInWindow(const QString& account) {
        TMainWindowServerFixture::LogInWindow(account);
        ASSERT_TRUE(WaitUntil(
            [&] {
                return FMain->Client().FindFriendInfoByID(QStringLiteral("expert01")) != nullptr;
            },
            LongWait));
    }

    // A second user on his own client; his one-to-one messages are kept.
    void StartPeer(const QString& account) {
        FPeer = std::make_unique<TProbeClient>(account, DemoPassword);
        FPeer->Client.OnRecImSendMes = [this](TZelAppClient*, const TMessageItem& m) {
            FPeerMessages << m;
        };
        ASSERT_EQ(FPeer->Login(), 0);
        // The window's user sees the peer online before writing to him.
        ASSERT_TRUE(WaitUntil(
            [&] {
                const TMeInfo* c = FMain->Client().FindFriendInfoByID(account);
                return !c || c->IsOnline;
            },
            LongWait));
    }

    void PeerSays(const QString& to, const QString& content, const QString& font,
                  const QString& imgData = QStringLiteral("{\"imagelist\":[]}")) {
        TMessageItem m;
        m.FromUser = FPeer->Client.MeInfo.UserId;
        m.FromUserType = FPeer->Client.MeInfo.UserType;
        m.ToUser = to;
        m.Content = content;
        m.FontString = font;
        m.ImgData = imgData;
        FPeer->Client.SendIMMessage(m);
    }

    // The one-to-one rows of the window's history store.
    QList<QStringList> HistoryRows() {
        QList<QStringList> rows;
        QSqlQuery q(FMain->DataManage().GetAdoCon());
        q.exec(
            QStringLiteral("SELECT FromUser, ToUser, Content, font FROM T_ImMessages ORDER BY ID"));
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString()};
        return rows;
    }

    std::unique_ptr<TProbeClient> FPeer;
    QStringList FSounds;
    QStringList FUploads;
    QList<TMessageItem> FPeerMessages;
};

} // namespace

TEST_F(TalkEndToEndTest, AReceivedMessageOpensItsWindowSoundsAndIsStoredWithTheWebAddress) {
    LogInWindow(QStringLiteral("customer01"));
    StartPeer(QStringLiteral("expert01"));
    const QString digest = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString font = QStringLiteral(
        "{\"name\":\"宋体\",\"size\":12,\"color\":255,\"bold\":false,\"italic\":false,"
        "\"underline\":false}");
    PeerSays(QStringLiteral("customer01"),
             QStringLiteral("看盘[face:07.gif]图[img:") + digest + QStringLiteral("]"), font,
             QStringLiteral("{\"imagelist\":[{\"filename\":\"") + digest +
                 QStringLiteral(".jpg\"}]}"));
    ASSERT_TRUE(WaitUntil([&] { return HistoryRows().size() == 1; }, LongWait));
    QCoreApplication::processEvents();

    TfrmTalk* talk = FMain->FindTalkWindow(QStringLiteral("expert01"));
    ASSERT_NE(talk, nullptr);
    EXPECT_TRUE(talk->isVisible());
    EXPECT_EQ(talk->windowTitle(), QStringLiteral("与 王老师 交谈中"));
    EXPECT_EQ(talk->NameLabel()->text(), QStringLiteral("王老师[expert01]"));
    EXPECT_TRUE(talk->Pane()->toPlainText().contains(QStringLiteral("看盘")));
    // The picture waits in the window and is stored at its address.
    EXPECT_EQ(talk->Pane()->ImageCountWithId(digest), 1);
    EXPECT_TRUE(talk->Pane()->ImageSourceOf(digest).endsWith(QStringLiteral("WaitImg.gif")));
    const QStringList row = HistoryRows().value(0);
    EXPECT_EQ(row.value(0), QStringLiteral("expert01"));
    EXPECT_TRUE(
        row.value(2).contains(FMain->Client().ImageWebRoot() + digest + QStringLiteral(".jpg")))
        << row.value(2).toStdString();
    EXPECT_TRUE(row.value(2).contains(QStringLiteral("07.Gif"), Qt::CaseInsensitive));
    EXPECT_FALSE(row.value(2).contains(QStringLiteral("[img:"), Qt::CaseInsensitive));
    EXPECT_EQ(FSounds, QStringList{PathInfo().IMMessageSoundFile()});

    // The picture reaches the server: the waiting picture makes way.
    FPeer->Client.SendIMImageUploadEnd(QStringLiteral("customer01"),
                                       digest + QStringLiteral(".jpg"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            return !talk->Pane()->ImageSourceOf(digest).endsWith(QStringLiteral("WaitImg.gif"));
        },
        LongWait));
    EXPECT_EQ(talk->Pane()->ImageSourceOf(digest),
              FMain->Client().ImageWebRoot() + digest + QStringLiteral(".jpg"));

    // A second message reuses the window; switched off, no sound.
    FMain->MenuAction(QStringLiteral("开启一对一交流声音提示"))->setChecked(false);
    PeerSays(QStringLiteral("customer01"), QStringLiteral("第二条"), font);
    ASSERT_TRUE(WaitUntil([&] { return HistoryRows().size() == 2; }, LongWait));
    QCoreApplication::processEvents();
    EXPECT_EQ(FMain->FindTalkWindow(QStringLiteral("expert01")), talk);
    EXPECT_EQ(FSounds.size(), 1);
}

TEST_F(TalkEndToEndTest, AMalformedFontStillShowsAndStoresTheMessage) {
    LogInWindow(QStringLiteral("customer01"));
    StartPeer(QStringLiteral("expert01"));
    const struct {
        const char* Font;
        const char* Text;
    } cases[] = {{"", "空字体"}, {"{broken", "坏字体"}, {"[1,2]", "数组字体"}};
    int stored = 0;
    for (const auto& c : cases) {
        PeerSays(QStringLiteral("customer01"), QString::fromUtf8(c.Text),
                 QString::fromUtf8(c.Font));
        ++stored;
        ASSERT_TRUE(WaitUntil([&] { return HistoryRows().size() == stored; }, LongWait)) << c.Font;
        QCoreApplication::processEvents();
        TfrmTalk* talk = FMain->FindTalkWindow(QStringLiteral("expert01"));
        ASSERT_NE(talk, nullptr);
        EXPECT_TRUE(talk->Pane()->toPlainText().contains(QString::fromUtf8(c.Text))) << c.Font;
        EXPECT_EQ(HistoryRows().last().value(3), FontToJson(TFontDescriptor{})) << c.Font;
    }
}

TEST_F(TalkEndToEndTest, TheOwnMessageShowsAsTheEchoWithoutSoundAndReachesThePeer) {
    LogInWindow(QStringLiteral("customer01"));
    StartPeer(QStringLiteral("expert01"));
    auto* talk = qobject_cast<TfrmTalk*>(FMain->ShowTalkForm(QStringLiteral("expert01")));
    ASSERT_NE(talk, nullptr);

    // Two pictures, one tag deleted, the kept one inserted twice: one entry
    // and one upload.
    QTemporaryDir pics;
    const auto makePicture = [&](const QString& name, const QByteArray& bytes) {
        QFile f(pics.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        return *MakeImageItem(f.fileName());
    };
    const TImageItem kept = makePicture(QStringLiteral("a.png"), "first picture");
    const TImageItem dropped = makePicture(QStringLiteral("b.gif"), "second picture");
    talk->Input()->setPlainText(QStringLiteral("请看"));
    talk->Input()->moveCursor(QTextCursor::End);
    talk->InsertPicture(kept);
    talk->InsertPicture(dropped);
    talk->InsertPicture(kept);
    QString text = talk->Input()->toPlainText();
    text.remove(ImgTag(dropped.Md5));
    talk->Input()->setPlainText(text);
    talk->Send();
    EXPECT_TRUE(FBoxes.isEmpty());
    EXPECT_TRUE(talk->Input()->toPlainText().isEmpty());
    EXPECT_EQ(FUploads,
              QStringList{QStringLiteral("expert01:") + kept.Md5 + QStringLiteral(".png")});

    ASSERT_TRUE(
        WaitUntil([&] { return !FPeerMessages.isEmpty() && HistoryRows().size() == 1; }, LongWait));
    QCoreApplication::processEvents();
    EXPECT_EQ(FPeerMessages.first().ImgData, QStringLiteral("{\"imagelist\":[{\"filename\":\"") +
                                                 kept.Md5 + QStringLiteral(".png\"}]}"));
    EXPECT_TRUE(talk->Pane()->toPlainText().contains(QStringLiteral("请看")));
    EXPECT_EQ(talk->Pane()->ImageCountWithId(kept.Md5), 2);
    EXPECT_TRUE(FSounds.isEmpty());
    EXPECT_EQ(HistoryRows().first().value(0), QStringLiteral("customer01"));
    EXPECT_EQ(HistoryRows().first().value(1), QStringLiteral("expert01"));
    // The echo went to the addressee's window, not to one of our own.
    EXPECT_EQ(FMain->FindTalkWindow(QStringLiteral("customer01")), nullptr);

    // The sender's own upload notice swaps the picture in his window too.
    FMain->Client().SendIMImageUploadEnd(QStringLiteral("expert01"),
                                         kept.Md5 + QStringLiteral(".png"));
    ASSERT_TRUE(WaitUntil(
        [&] { return talk->Pane()->ImageSourceOf(kept.Md5).endsWith(QStringLiteral(".png")); },
        LongWait));
}

TEST_F(TalkEndToEndTest, ASenderOutsideTheContactListGetsAWindowThatCannotSend) {
    LogInWindow(QStringLiteral("customer01"));
    StartPeer(QStringLiteral("admin"));
    ASSERT_EQ(FMain->Client().FindFriendInfoByID(QStringLiteral("admin")), nullptr);
    PeerSays(QStringLiteral("customer01"), QStringLiteral("系统维护通知"), QString());
    ASSERT_TRUE(WaitUntil([&] { return HistoryRows().size() == 1; }, LongWait));
    QCoreApplication::processEvents();
    TfrmTalk* talk = FMain->FindTalkWindow(QStringLiteral("admin"));
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->NameLabel()->text(), QStringLiteral("[admin]"));
    EXPECT_TRUE(talk->Pane()->toPlainText().contains(QStringLiteral("系统维护通知")));
    talk->Input()->setPlainText(QStringLiteral("收到"));
    talk->Send();
    ASSERT_EQ(FBoxes.size(), 1);
    EXPECT_EQ(FBoxes.first().Text,
              QStringLiteral("该用户不在线不能对其发送即时消息，请选择发送短信功能！"));
    EXPECT_EQ(talk->Input()->toPlainText(), QStringLiteral("收到"));
}

TEST_F(TalkEndToEndTest, AWindowOpenWhileTheContactListIsRebuiltStillSends) {
    LogInWindow(QStringLiteral("customer01"));
    StartPeer(QStringLiteral("expert01"));
    auto* talk = qobject_cast<TfrmTalk*>(FMain->ShowTalkForm(QStringLiteral("expert01")));
    ASSERT_NE(talk, nullptr);
    // Marks the record the window saw; the list of the next login answer
    // replaces every record, and the window must read the new one.
    FMain->Client().FindFriendInfoByID(QStringLiteral("expert01"))->NickName =
        QStringLiteral("旧名");
    talk->RefreshContact();
    ASSERT_EQ(talk->NameLabel()->text(), QStringLiteral("旧名[expert01]"));
    FMain->Client().Login();
    ASSERT_TRUE(WaitUntil(
        [&] {
            const TMeInfo* c = FMain->Client().FindFriendInfoByID(QStringLiteral("expert01"));
            return c && c->NickName == QStringLiteral("王老师") && c->IsOnline;
        },
        LongWait));
    EXPECT_EQ(talk->NameLabel()->text(), QStringLiteral("王老师[expert01]"));
    talk->Input()->setPlainText(QStringLiteral("换了名单还能发"));
    talk->Send();
    EXPECT_TRUE(FBoxes.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !FPeerMessages.isEmpty(); }, LongWait));
    EXPECT_EQ(FPeerMessages.first().ToUser, QStringLiteral("expert01"));
    EXPECT_EQ(FPeerMessages.first().Content, QStringLiteral("换了名单还能发"));
}

namespace {

// The capture overlays that are open and not yet ended.
QList<TfrmCutScreen*> OpenOverlays() {
    QList<TfrmCutScreen*> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* overlay = qobject_cast<TfrmCutScreen*>(w); overlay && overlay->isVisible())
            open << overlay;
    return open;
}

// A desktop that does not let the program copy the screen.
class TNoPictureGrabber : public IScreenGrabber {
public:
    void Grab(QScreen*, TDone done) override {
        TScreenPicture none;
        none.Error = CannotCaptureText(QStringLiteral("桌面不允许复制屏幕画面"));
        done(none);
    }
};

} // namespace

// "屏幕截图" in talk windows, with the program's own capture: while one
// capture runs (from any window) another starts nothing, and a desktop that
// gives no picture of the screen is explained.
TEST_F(TalkEndToEndTest, ScreenCaptureRunsOneAtATimeAndExplainsAMissingPicture) {
    LogInWindow(QStringLiteral("customer01"));
    TTalkFeatures features = FMain->ProgramTalkFeatures();
    features.Upload = [this](const QString& to, const TTalkUpload& u) {
        FUploads << to + QLatin1Char(':') + u.SaveName;
    };
    FMain->UseTalkWindows(features);
    auto* talk = qobject_cast<TfrmTalk*>(FMain->ShowTalkForm(QStringLiteral("expert01")));
    ASSERT_NE(talk, nullptr);
    auto* other = qobject_cast<TfrmTalk*>(FMain->ShowTalkForm(QStringLiteral("expert02")));
    ASSERT_NE(other, nullptr);
    QToolButton* capture = talk->Button(QStringLiteral("屏幕截图"));
    ASSERT_NE(capture, nullptr);
    ASSERT_TRUE(capture->isEnabled());

    capture->click();
    ASSERT_TRUE(WaitUntil([&] { return OpenOverlays().size() == 1; }, LongWait));
    other->Button(QStringLiteral("屏幕截图"))->click();
    capture->click();
    QTest::qWait(400); // past the wait before the screen is copied
    EXPECT_EQ(OpenOverlays().size(), 1);
    EXPECT_TRUE(FBoxes.isEmpty());

    // Escape ends it; the next capture starts again.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(OpenOverlays().front(), &escape);
    EXPECT_TRUE(OpenOverlays().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    other->Button(QStringLiteral("屏幕截图"))->click();
    ASSERT_TRUE(WaitUntil([&] { return OpenOverlays().size() == 1; }, LongWait));
    QApplication::sendEvent(OpenOverlays().front(), &escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A desktop without a copy of the screen: the user is told why.
    FMain->ScreenCaptures()->SetGrabber(std::make_shared<TNoPictureGrabber>());
    capture->click();
    ASSERT_TRUE(WaitUntil([&] { return !FBoxes.isEmpty(); }, LongWait));
    EXPECT_EQ(FBoxes.first().Title, QStringLiteral("提示"));
    EXPECT_EQ(FBoxes.first().Text, CannotCaptureText(QStringLiteral("桌面不允许复制屏幕画面")));
    EXPECT_TRUE(OpenOverlays().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // ... and can capture again once the desktop allows it.
    FMain->ScreenCaptures()->SetGrabber(MakeScreenGrabber());
    capture->click();
    ASSERT_TRUE(WaitUntil([&] { return OpenOverlays().size() == 1; }, LongWait));
    QApplication::sendEvent(OpenOverlays().front(), &escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(talk->Input()->toPlainText().isEmpty());
    EXPECT_TRUE(other->Input()->toPlainText().isEmpty());
    EXPECT_TRUE(FUploads.isEmpty());
}
