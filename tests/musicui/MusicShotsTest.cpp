// Pictures of the music window for looking at it under a real X server
// (Xvfb with a window manager). Not part of the suite's run. Run it with
//   DISPLAY=:83 QT_QPA_PLATFORM=xcb LUMORA_SHOTS_DIR=/tmp/shots musicui_tests
//     --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Shots*'
// (one command line).
// LUMORA_SHOTS_MUSIC names a folder of pieces (scripts/make-demo-music.py
// writes one); without it a few test tones are used.
#include "MusicRoomFixture.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <frmMusic.h>

namespace {

const bool kAudio = (UseSilentAudioForTests(), true);

using MusicShots = MusicRoomFixture;

TEST_F(MusicShots, DISABLED_Shots) {
    const QString out = qEnvironmentVariable("LUMORA_SHOTS_DIR", QStringLiteral("/tmp/shots"));
    QDir().mkpath(out);
    const QString pieces = qEnvironmentVariable("LUMORA_SHOTS_MUSIC");
    QDir().mkpath(Folder());
    if (!pieces.isEmpty()) {
        for (const QString& name : QDir(pieces).entryList(QDir::Files))
            QFile::copy(QDir(pieces).filePath(name), QDir(Folder()).filePath(name));
    } else {
        Track(QStringLiteral("晨曲.wav"), 27'000);
        Track(QStringLiteral("江南小调.wav"), 26'000);
        Track(QStringLiteral("夜色.wav"), 28'000);
    }
    FClient.MeInfo.UserType = 2;
    auto* parent = new QWidget;
    parent->resize(900, 700);
    parent->show();
    Open(1);
    const QString first = QDir(Folder()).entryList(QDir::Files).value(0);
    FMusic->MusicPlay(Command(1, PT_Play, first, true));
    ASSERT_TRUE(Sounding());
    const auto shoot = [&](const QString& name) {
        FMusic->OpenMusic(parent, 1);
        TfrmMusic* w = FMusic->MusicWindow();
        EXPECT_TRUE(WaitUntil([w] { return w->IsScanFinished(); }));
        WaitUntil([] { return false; }, 500); // the window manager frames it
        EXPECT_TRUE(w->grab().save(QDir(out).filePath(name + QStringLiteral(".png"))));
        QScreen* screen = QGuiApplication::primaryScreen();
        EXPECT_TRUE(
            screen->grabWindow(0).save(QDir(out).filePath(name + QStringLiteral("-screen.png"))));
        return w;
    };
    TfrmMusic* playing = shoot(QStringLiteral("music-playing"));
    playing->PauseButton()->click();
    WaitUntil([&] { return !FPlayer.IsSounding(); });
    TfrmMusic* paused = shoot(QStringLiteral("music-paused"));
    paused->SelectMusic(QDir(Folder()).entryList(QDir::Files).value(1));
    WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(paused->grab().save(QDir(out).filePath(QStringLiteral("music-other-row.png"))));
    paused->close();
    delete parent;
}

} // namespace
