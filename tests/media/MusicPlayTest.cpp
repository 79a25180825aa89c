/*
 * Plays generated tones through a real player and compares its position, length and play type with
 * the time that has passed. The start position is set first and is taken up by the next PlayMusic
 * or LoadMusic. Playback starts, stops and fails asynchronously, so the tests wait for a state
 * before they measure, and the limits leave room for the start-up time.
 */
#include "MusicPlay.h"

#include "MusicTestAudio.h"
#include "TestSupport.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Initialised before main runs, so the silent audio environment is registered before GoogleTest
// starts the environments. The comma expression drops the void result and gives the constant a
// value.
const bool kAudio = (UseSilentAudioForTests(), true);

class MusicPlayTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    // A file is written once per name within a test: a second call with the same name returns the
    // first file and ignores ms. The check is an EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    QString Tone(const QString& name, int ms) {
        const QString file = FDir.filePath(name);
        if (!QFile::exists(file)) {
            EXPECT_TRUE(WriteTone(file, ms)) << name.toStdString();
        }
        return file;
    }
    // Asks the media player for its position, not Postion(), because Postion() already gives the
    // start position before the media can seek and would prove no playback.
    static bool Sounding(const TMusicPlay& p, int timeoutMs = 5000) {
        return WaitUntil([&] { return p.IsSounding() && p.MediaPlayer()->position() > 0; },
                         timeoutMs);
    }
    QTemporaryDir FDir;
};

TEST_F(MusicPlayTest, StartsAtTheStoredPositionAndReportsPositionAndLength) {
    TMusicPlay player;
    const QString file = Tone(QStringLiteral("a.wav"), 10'000);
    player.SetPostion(4000);
    ASSERT_TRUE(player.PlayMusic(file));
    // Before the media can seek, the start position (and the time since the
    // start was asked for) stands for the position.
    EXPECT_NEAR(player.Postion(), 4000, 50);
    EXPECT_EQ(player.FileName(), QFileInfo(file).absoluteFilePath());
    EXPECT_EQ(player.PlayType(), PT_Play);
    ASSERT_TRUE(Sounding(player));
    QTest::qWait(300);
    // Starting from zero would fail the lower limit. About 4300 is expected after the 300 ms wait,
    // so the upper limit leaves about 1200 ms for starting up.
    EXPECT_GE(player.Postion(), 4000);
    EXPECT_LT(player.Postion(), 5500);
    EXPECT_NEAR(player.Length(), 10'000, 5);
}

TEST_F(MusicPlayTest, PauseHoldsThePositionResumeGoesOnStopKeepsTheFile) {
    TMusicPlay player;
    const QString file = Tone(QStringLiteral("b.wav"), 10'000);
    ASSERT_TRUE(player.PlayMusic(file));
    ASSERT_TRUE(Sounding(player));
    player.PauseMusic();
    EXPECT_EQ(player.PlayType(), PT_Pause);
    ASSERT_TRUE(WaitUntil([&] { return !player.IsSounding(); }));
    // Read only once the sound has ended. In the 400 ms that follow, a player still running would
    // move far beyond the tolerance of 30.
    const int held = player.Postion();
    QTest::qWait(400);
    EXPECT_NEAR(player.Postion(), held, 30);

    player.ResumeMusic();
    EXPECT_EQ(player.PlayType(), PT_Resume);
    // An advance of 200 ms is well above the 30 ms allowed while paused, so it can only come from
    // music that runs again.
    ASSERT_TRUE(WaitUntil([&] { return player.Postion() > held + 200; }));

    player.StopMusic();
    EXPECT_EQ(player.PlayType(), PT_Stop);
    EXPECT_FALSE(player.IsSounding());
    EXPECT_EQ(player.FileName(), QFileInfo(file).absoluteFilePath());
    // Stopped music is not resumed: only a new start plays again.
    player.ResumeMusic();
    QTest::qWait(200);
    EXPECT_FALSE(player.IsSounding());
    // and a pause of stopped music does not load it either
    player.PauseMusic();
    QTest::qWait(200);
    // Looks at the media player itself: a pause that loaded the file again would leave it paused,
    // which IsSounding() alone would not show.
    EXPECT_EQ(player.MediaPlayer()->playbackState(), QMediaPlayer::StoppedState);
}

TEST_F(MusicPlayTest, MissingFileChangesNothing) {
    TMusicPlay player;
    const QString file = Tone(QStringLiteral("c.wav"), 5000);
    ASSERT_TRUE(player.PlayMusic(file));
    ASSERT_TRUE(Sounding(player));
    // Each refused start must return false and leave the running music alone, so its file, play
    // type and sound are checked after all three.
    EXPECT_FALSE(player.PlayMusic(FDir.filePath(QStringLiteral("gone.wav"))));
    EXPECT_FALSE(player.PlayMusic(FDir.path())); // a folder
    EXPECT_FALSE(player.PlayMusic(QString()));
    EXPECT_EQ(player.FileName(), QFileInfo(file).absoluteFilePath());
    EXPECT_EQ(player.PlayType(), PT_Play);
    EXPECT_TRUE(player.IsSounding());
}

TEST_F(MusicPlayTest, LoadStandsPausedAtThePositionWithoutEverSounding) {
    TMusicPlay player;
    // Connected before LoadMusic, so that even a short spell of playing during the load is
    // recorded.
    QSignalSpy states(player.MediaPlayer(), &QMediaPlayer::playbackStateChanged);
    player.SetPostion(2500);
    ASSERT_TRUE(player.LoadMusic(Tone(QStringLiteral("d.wav"), 6000)));
    EXPECT_EQ(player.PlayType(), PT_Pause);
    ASSERT_TRUE(WaitUntil([&] { return player.MediaPlayer()->isSeekable(); }));
    QTest::qWait(300);
    EXPECT_NEAR(player.Postion(), 2500, 50);
    for (const QList<QVariant>& s : states)
        EXPECT_NE(s.at(0).value<QMediaPlayer::PlaybackState>(), QMediaPlayer::PlayingState);
    // the expert resumes: the music goes on from there
    player.ResumeMusic();
    ASSERT_TRUE(Sounding(player));
    QTest::qWait(200);
    EXPECT_GT(player.Postion(), 2500);
    // The music stood at 2500 for the whole pause. After the 200 ms wait about 2700 is expected,
    // and the limit leaves the rest for resuming.
    EXPECT_LT(player.Postion(), 3500);
}

TEST_F(MusicPlayTest, ANewStartReplacesTheMusicEvenOfTheSameFile) {
    TMusicPlay player;
    const QString a = Tone(QStringLiteral("e.wav"), 8000);
    const QString b = Tone(QStringLiteral("f.wav"), 8000);
    ASSERT_TRUE(player.PlayMusic(a));
    ASSERT_TRUE(Sounding(player));
    player.SetPostion(5000);
    ASSERT_TRUE(player.PlayMusic(b));
    // The first file has played only for a moment, so a position of 5000 or more can come only
    // from the new start position.
    ASSERT_TRUE(WaitUntil([&] { return player.IsSounding() && player.Postion() >= 5000; }));
    EXPECT_EQ(player.FileName(), QFileInfo(b).absoluteFilePath());
    // the same file again starts at the new start position
    player.SetPostion(1000);
    ASSERT_TRUE(player.PlayMusic(b));
    QTest::qWait(400);
    // About 1400 is expected, 1000 plus the wait of 400 ms. Had the music gone on from its old
    // place beyond 5000, the upper limit would catch it.
    EXPECT_GE(player.Postion(), 1000);
    EXPECT_LT(player.Postion(), 2500);
}

TEST_F(MusicPlayTest, LoopingMusicGoesOnAndMusicThatRanOutCountsAsStopped) {
    TMusicPlay player;
    const QString file = Tone(QStringLiteral("g.wav"), 500);
    player.SetIsLoop(true);
    ASSERT_TRUE(player.PlayMusic(file));
    ASSERT_TRUE(Sounding(player));
    // The tone lasts 500 ms, so in 1300 ms it passes its end at least twice. Music that is still
    // sounding afterwards must have looped.
    QTest::qWait(1300);
    EXPECT_TRUE(player.IsSounding());
    EXPECT_EQ(player.PlayType(), PT_Play);

    player.SetIsLoop(false);
    ASSERT_TRUE(player.PlayMusic(file));
    // No StopMusic is called here: the player has to change its own type to PT_Stop when the media
    // ends.
    ASSERT_TRUE(WaitUntil([&] { return player.PlayType() == PT_Stop; }, 5000));
    EXPECT_FALSE(player.IsSounding());
    // so a member who enters now is not started from the beginning
    EXPECT_EQ(player.State().PlayType, PT_Stop);
}

TEST_F(MusicPlayTest, UndecodableFileEndsStopped) {
    TMusicPlay player;
    const QString file = FDir.filePath(QStringLiteral("broken.wav"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'z'));
    // Closing writes out the buffered bytes before the player opens the file.
    f.close();
    EXPECT_TRUE(player.PlayMusic(file)); // the file is there; decoding fails later
    ASSERT_TRUE(WaitUntil([&] { return player.PlayType() == PT_Stop; }, 5000));
    EXPECT_FALSE(player.IsSounding());
}

TEST_F(MusicPlayTest, CompressedMusicSeeksCloseToTheStartPosition) {
    // The encoder is an external program, so its absence skips the test. Without this check, Tone
    // would record a failure.
    if (QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0")).isEmpty())
        GTEST_SKIP() << "gst-launch-1.0 (gstreamer1.0-tools) is needed to encode OGG and MP3";
    for (const QString& name : {QStringLiteral("h.ogg"), QStringLiteral("i.mp3")}) {
        TMusicPlay player;
        player.SetPostion(6000);
        ASSERT_TRUE(player.PlayMusic(Tone(name, 12'000))) << name.toStdString();
        ASSERT_TRUE(Sounding(player)) << name.toStdString();
        // An MP3 without a frame count can seek only once GStreamer has
        // measured it, after a moment of playing (muted meanwhile).
        ASSERT_TRUE(WaitUntil([&] { return player.MediaPlayer()->position() >= 6000; }, 3000))
            << name.toStdString();
        EXPECT_FALSE(player.MediaPlayer()->audioOutput()->isMuted()) << name.toStdString();
        EXPECT_LT(player.Postion(), 6000 + 1000) << name.toStdString();
        // The tolerance is wider than for WAV because encoders work in whole frames. An MP3 frame
        // at 44100 Hz holds 1152 samples, about 26 ms, so 100 ms is just under four frames.
        EXPECT_NEAR(player.Length(), 12'000, 100) << name.toStdString();
    }
}

TEST_F(MusicPlayTest, AnMp3WithAFrameCountLoadsPausedAtThePosition) {
    if (QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0")).isEmpty())
        GTEST_SKIP() << "gst-launch-1.0 (gstreamer1.0-tools) is needed to encode MP3";
    const QString file = FDir.filePath(QStringLiteral("counted.mp3"));
    // Calls WriteTone directly because Tone() does not pass on the request for a frame count.
    ASSERT_TRUE(WriteTone(file, 12'000, true));
    TMusicPlay player;
    player.SetPostion(7000);
    ASSERT_TRUE(player.LoadMusic(file));
    // Loaded music does not sound, so Sounding() would time out here. A position above zero shows
    // instead that the seek has taken place.
    ASSERT_TRUE(WaitUntil([&] { return player.MediaPlayer()->position() > 0; }));
    EXPECT_NEAR(player.Postion(), 7000, 150);
    EXPECT_FALSE(player.IsSounding());
    EXPECT_NEAR(player.Length(), 12'000, 100);
}

TEST_F(MusicPlayTest, StateIsWhatALateMemberIsSent) {
    TMusicPlay player;
    // Before any start the state is stopped with an empty file name, so there is nothing for a
    // late member to play.
    EXPECT_EQ(player.State().PlayType, PT_Stop);
    EXPECT_TRUE(player.State().FileName.isEmpty());
    const QString file = Tone(QStringLiteral("j.wav"), 8000);
    player.SetIsLoop(true);
    player.SetPostion(3000);
    ASSERT_TRUE(player.PlayMusic(file));
    ASSERT_TRUE(Sounding(player));
    player.PauseMusic();
    // The sound must have ended before the state is taken. Otherwise the position could move
    // between State() and the later reading, which allows a difference of only 1 ms.
    ASSERT_TRUE(WaitUntil([&] { return !player.IsSounding(); }));
    const TMusicState s = player.State();
    EXPECT_EQ(s.FileName, QFileInfo(file).absoluteFilePath());
    EXPECT_EQ(s.PlayType, PT_Pause);
    EXPECT_TRUE(s.IsLoop);
    EXPECT_NEAR(s.Postion, player.MediaPlayer()->position(), 1);
    EXPECT_GE(s.Postion, 3000);
}

} // namespace
