#include "MusicRoomFixture.h"

#include <QTest>

namespace {

const bool kAudio = (UseSilentAudioForTests(), true);

using RoomMusicTest = MusicRoomFixture;

TEST_F(RoomMusicTest, MemberFollowsPlayPauseResumeAndStopOnceReady) {
    const QString track = Track(QStringLiteral("晨曲.wav"));
    TfrmChat* room = Open(1);
    EXPECT_FALSE(room->IsMusicReady());

    // Before the expert's state has arrived, commands are dropped.
    FMusic->MusicPlay(Command(1, PT_Play, QStringLiteral("晨曲.wav")));
    EXPECT_TRUE(Silent());
    EXPECT_FALSE(room->IsPlayMusic());

    FMusic->MusicPosition(Command(1, PT_Stop));
    EXPECT_TRUE(room->IsMusicReady());
    FMusic->MusicPlay(Command(1, PT_Play, QStringLiteral("晨曲.wav"), true));
    ASSERT_TRUE(Sounding());
    EXPECT_EQ(FPlayer.FileName(), track);
    EXPECT_TRUE(FPlayer.IsLoop());
    EXPECT_TRUE(room->IsPlayMusic());
    EXPECT_EQ(FMusic->FollowedRoom(), 1);

    FMusic->MusicPlay(Command(1, PT_Pause));
    EXPECT_TRUE(WaitUntil([&] { return !FPlayer.IsSounding(); }));
    EXPECT_EQ(FPlayer.PlayType(), PT_Pause);
    EXPECT_TRUE(room->IsPlayMusic());
    const int held = FPlayer.Postion();

    FMusic->MusicPlay(Command(1, PT_Resume));
    ASSERT_TRUE(WaitUntil([&] { return FPlayer.Postion() > held + 100; }));
    EXPECT_EQ(FPlayer.PlayType(), PT_Resume);

    FMusic->MusicPlay(Command(1, PT_Stop));
    EXPECT_FALSE(FPlayer.IsSounding());
    EXPECT_EQ(FPlayer.PlayType(), PT_Stop);
    EXPECT_FALSE(room->IsPlayMusic());
    EXPECT_EQ(FMusic->FollowedRoom(), 0);
}

TEST_F(RoomMusicTest, ReadinessByExpertOfflineAndIgnoredWhenTheRoomIsClosed) {
    Track(QStringLiteral("a.wav"));
    // The room shows its expert offline: the next command is followed at once.
    TfrmChat* offline = Open(1, false);
    EXPECT_TRUE(offline->IsMusicReady());
    // ... also when the expert goes offline later
    TfrmChat* later = Open(2, true);
    EXPECT_FALSE(later->IsMusicReady());
    later->SetIsCreateUserOnline(false);
    EXPECT_TRUE(later->IsMusicReady());

    // A room whose window is not open: nothing.
    FMusic->MusicPlay(Command(7, PT_Play, QStringLiteral("a.wav")));
    FMusic->MusicPosition(Command(7, PT_Play, QStringLiteral("a.wav"), false, 1000));
    EXPECT_TRUE(Silent());

    FMusic->MusicPlay(Command(1, PT_Play, QStringLiteral("a.wav")));
    ASSERT_TRUE(Sounding());
    EXPECT_TRUE(offline->IsPlayMusic());
}

TEST_F(RoomMusicTest, NamesThatAreNoBareFileOfTheMusicFolderPlayNothing) {
    Track(QStringLiteral("a.wav"));
    ASSERT_TRUE(WriteTone(FDir.filePath(QStringLiteral("outside.wav")), 3000));
    ASSERT_TRUE(QDir(Folder()).mkpath(QStringLiteral("sub")));
    TfrmChat* room = Open(1, false);
    const char* names[] = {"",    "..",   ".",          "../outside.wav", "..\\outside.wav",
                           "sub", "sub/", "/etc/hosts", "missing.wav",    "a.wav/.."};
    for (const char* name : names) {
        FMusic->MusicPlay(Command(1, PT_Play, QString::fromUtf8(name)));
        EXPECT_TRUE(FPlayer.FileName().isEmpty()) << name;
        EXPECT_FALSE(room->IsPlayMusic()) << name;
    }
    EXPECT_TRUE(Silent());
    // The same name typed on a system that ignores letter case is found.
    FMusic->MusicPlay(Command(1, PT_Play, QStringLiteral("A.WAV")));
    ASSERT_TRUE(Sounding());
    EXPECT_EQ(FPlayer.FileName(), Track(QStringLiteral("a.wav")));
}

TEST_F(RoomMusicTest, MusicAMemberLacksPlaysOnlyForTheExpert) {
    Track(QStringLiteral("old.wav"));
    TfrmChat* room = Open(1, false);
    FMusic->MusicPlay(Command(1, PT_Play, QStringLiteral("old.wav")));
    ASSERT_TRUE(Sounding());
    // The expert moves on to a piece this machine does not have: silence,
    // not the room's previous music.
    FMusic->MusicPlay(Command(1, PT_Play, QStringLiteral("new.wav")));
    EXPECT_TRUE(WaitUntil([&] { return !FPlayer.IsSounding(); }));
    EXPECT_FALSE(room->IsPlayMusic());
    // and the later pause and resume of that piece do not bring it back
    FMusic->MusicPlay(Command(1, PT_Pause, QStringLiteral("new.wav")));
    FMusic->MusicPlay(Command(1, PT_Resume, QStringLiteral("new.wav")));
    EXPECT_TRUE(Silent());
}

TEST_F(RoomMusicTest, NewcomerStartsAtTheExpertsPosition) {
    Track(QStringLiteral("a.wav"), 10'000);
    TfrmChat* room = Open(1);
    FMusic->MusicPosition(Command(1, PT_Play, QStringLiteral("a.wav"), true, 4000));
    EXPECT_TRUE(room->IsMusicReady());
    EXPECT_TRUE(room->IsPlayMusic());
    ASSERT_TRUE(Sounding());
    EXPECT_GE(FPlayer.Postion(), 4000);
    EXPECT_LT(FPlayer.Postion(), 4800);
    EXPECT_TRUE(FPlayer.IsLoop());
}

TEST_F(RoomMusicTest, NewcomerOfPausedMusicLoadsAtThePositionWithoutASound) {
    Track(QStringLiteral("a.wav"), 10'000);
    TfrmChat* room = Open(1);
    QSignalSpy states(FPlayer.MediaPlayer(), &QMediaPlayer::playbackStateChanged);
    FMusic->MusicPosition(Command(1, PT_Pause, QStringLiteral("a.wav"), false, 3000));
    EXPECT_TRUE(room->IsMusicReady());
    EXPECT_TRUE(room->IsPlayMusic());
    EXPECT_EQ(FPlayer.PlayType(), PT_Pause);
    ASSERT_TRUE(WaitUntil([&] { return FPlayer.MediaPlayer()->isSeekable(); }));
    QTest::qWait(300);
    EXPECT_NEAR(FPlayer.Postion(), 3000, 50);
    for (const QList<QVariant>& s : states)
        EXPECT_NE(s.at(0).value<QMediaPlayer::PlaybackState>(), QMediaPlayer::PlayingState);
    // The expert resumes: the newcomer goes on from the same point.
    FMusic->MusicPlay(Command(1, PT_Resume, QStringLiteral("a.wav")));
    ASSERT_TRUE(Sounding());
    EXPECT_GE(FPlayer.Postion(), 3000);
    EXPECT_LT(FPlayer.Postion(), 3800);
}

TEST_F(RoomMusicTest, NewcomerOfStoppedMusicLoadsNothingAndLeavesOtherMusicAlone) {
    Track(QStringLiteral("a.wav"));
    Track(QStringLiteral("b.wav"));
    TfrmChat* playing = Open(1, false);
    FMusic->MusicPlay(Command(1, PT_Play, QStringLiteral("a.wav")));
    ASSERT_TRUE(Sounding());
    TfrmChat* entered = Open(2);
    FMusic->MusicPosition(Command(2, PT_Stop, QStringLiteral("b.wav")));
    EXPECT_TRUE(entered->IsMusicReady());
    EXPECT_FALSE(entered->IsPlayMusic());
    EXPECT_TRUE(FPlayer.IsSounding());
    EXPECT_EQ(FPlayer.FileName(), Track(QStringLiteral("a.wav")));
    EXPECT_TRUE(playing->IsPlayMusic());
}

TEST_F(RoomMusicTest, TwoRoomsShareOnePlayerAndOnlyTheFollowedRoomControlsIt) {
    Track(QStringLiteral("a.wav"));
    Track(QStringLiteral("b.wav"));
    TfrmChat* first = Open(1, false);
    TfrmChat* second = Open(2, false);
    FMusic->MusicPlay(Command(1, PT_Play, QStringLiteral("a.wav")));
    ASSERT_TRUE(Sounding());
    FMusic->MusicPlay(Command(2, PT_Play, QStringLiteral("b.wav")));
    ASSERT_TRUE(WaitUntil([&] { return FPlayer.FileName() == Track(QStringLiteral("b.wav")); }));
    EXPECT_FALSE(first->IsPlayMusic());
    EXPECT_TRUE(second->IsPlayMusic());
    EXPECT_EQ(FMusic->FollowedRoom(), 2);

    // The first room's expert stops his (replaced) music, then leaves.
    FMusic->MusicPlay(Command(1, PT_Stop, QStringLiteral("a.wav")));
    FMusic->MusicPlay(Command(1, PT_Pause, QStringLiteral("a.wav")));
    FMusic->StopSharedPlayer(1);
    EXPECT_TRUE(FPlayer.IsSounding());
    EXPECT_EQ(FPlayer.PlayType(), PT_Play);
    // and closing the first room's window leaves the second room's music
    delete first;
    QTest::qWait(100);
    EXPECT_TRUE(FPlayer.IsSounding());

    // The second room's expert leaves: its music stops.
    FMusic->StopSharedPlayer(2);
    EXPECT_FALSE(FPlayer.IsSounding());
    EXPECT_EQ(FPlayer.PlayType(), PT_Stop);
    EXPECT_FALSE(second->IsPlayMusic());
}

TEST_F(RoomMusicTest, ClosingThePlayingRoomsWindowStopsTheMusic) {
    Track(QStringLiteral("a.wav"));
    TfrmChat* room = Open(1, false);
    FMusic->MusicPlay(Command(1, PT_Play, QStringLiteral("a.wav")));
    ASSERT_TRUE(Sounding());
    delete room;
    EXPECT_FALSE(FPlayer.IsSounding());
    EXPECT_EQ(FPlayer.PlayType(), PT_Stop);
    EXPECT_EQ(FMusic->FollowedRoom(), 0);
}

TEST_F(RoomMusicTest, ALateMemberIsSentThePlayersStateWithTheBareName) {
    Track(QStringLiteral("a.wav"), 10'000);
    FClient.MeInfo.UserType = 2;
    Open(1);
    FMusic->MusicPlay(Command(1, PT_Play, QStringLiteral("a.wav"), true));
    ASSERT_TRUE(Sounding());
    QTest::qWait(500);
    FMusic->MusicPlay(Command(1, PT_Pause, QStringLiteral("a.wav")));
    ASSERT_TRUE(WaitUntil([&] { return !FPlayer.IsSounding(); }));
    FSent.clear();
    FClient.SendMusicPositon(1, QStringLiteral("customer02"));
    ASSERT_EQ(FSent.size(), 1);
    const QJsonObject d = FSent[0].Data;
    EXPECT_EQ(FSent[0].Protocol, 10037);
    EXPECT_EQ(d.value("musicfilename").toString(), QStringLiteral("a.wav"));
    EXPECT_EQ(d.value("musicplaytype").toInt(), int(PT_Pause));
    EXPECT_TRUE(d.value("isloop").toBool());
    EXPECT_NEAR(d.value("postion").toInt(), FPlayer.MediaPlayer()->position(), 1);
    EXPECT_GE(d.value("postion").toInt(), 400);
    // Without the music part the client sends an empty, stopped state.
    FMusic.reset();
    FSent.clear();
    FClient.SendMusicPositon(1, QStringLiteral("customer02"));
    ASSERT_EQ(FSent.size(), 1);
    EXPECT_EQ(FSent[0].Data.value("musicplaytype").toInt(), int(PT_Stop));
}

// The expert is in two rooms and plays in one: a newcomer to the other room
// is sent a stopped player, not the piece of the room he did not enter.
TEST_F(RoomMusicTest, ALateMemberOfAnotherRoomIsSentNoneOfThisRoomsMusic) {
    Track(QStringLiteral("a.wav"), 10'000);
    FClient.MeInfo.UserType = 2;
    Open(1);
    Open(2);
    FMusic->MusicPlay(Command(1, PT_Play, QStringLiteral("a.wav"), true));
    ASSERT_TRUE(Sounding());
    struct TCase {
        int RoomId;
        QString File;
        TPlayType Type;
    };
    const TCase cases[] = {
        {2, QString(), PT_Stop},
        {1, QStringLiteral("a.wav"), PT_Play},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.RoomId);
        FSent.clear();
        FClient.SendMusicPositon(c.RoomId, QStringLiteral("customer02"));
        ASSERT_EQ(FSent.size(), 1);
        const QJsonObject d = FSent[0].Data;
        EXPECT_EQ(d.value("roomid").toInt(), c.RoomId);
        EXPECT_EQ(d.value("musicfilename").toString(), c.File);
        EXPECT_EQ(d.value("musicplaytype").toInt(), int(c.Type));
    }
    // The room's music stopped: nothing for its newcomers either.
    FMusic->MusicPlay(Command(1, PT_Stop));
    FSent.clear();
    FClient.SendMusicPositon(1, QStringLiteral("customer02"));
    ASSERT_EQ(FSent.size(), 1);
    EXPECT_EQ(FSent[0].Data.value("musicplaytype").toInt(), int(PT_Stop));
}

} // namespace
