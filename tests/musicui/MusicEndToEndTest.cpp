// The expert's music through a real lumora-server: his command reaches every
// member's client, which plays its own copy of the file, and a member who
// enters late starts where the expert is.

#include "MusicTestAudio.h"
#include "RoomUserFixture.h"
#include "ServerProcess.h"
#include "TestSupport.h"

#include <MusicPlay.h>
#include <PathInfo.h>
#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QPushButton>
#include <QTest>
#include <RoomMusic.h>
#include <frmHintNotice.h>
#include <frmMusic.h>
#include <gtest/gtest.h>

namespace {

// Registers the silent audio before main runs. UseSilentAudioForTests adds its environment only
// once, however many test files do this.
const bool kAudio = (UseSilentAudioForTests(), true);

// A signed-in user with his own music folder, player and music part, wired
// to his room list page as the main window wires them.
struct TMusicUser {
    std::unique_ptr<TRoomUser> User;
    QString Folder;
    TMusicPlay Player;
    std::unique_ptr<TRoomMusic> Music;

    TMusicUser(const QString& userId, quint16 port, const QString& folder)
        : User(std::make_unique<TRoomUser>(userId, port)), Folder(folder) {
        QDir().mkpath(folder);
        // Music keeps working with the client and the player, so both have to exist before it is
        // made.
        Music = std::make_unique<TRoomMusic>(&User->Client, &Player);
        // The lambda holds this object's address, so a TMusicUser must stay where it was built.
        // The fixture keeps each one behind a unique_ptr.
        Music->SetMusicFolder([this] { return Folder; });
    }
    // The order matters: the page first lets go of its pointer to Music, then the user with his
    // page and client goes, then Music. Player is a plain member and outlives them all, so Music's
    // pointer to it stays valid to the end.
    ~TMusicUser() {
        if (User && User->Page)
            User->Page->SetMusicSink(nullptr);
        User.reset();
        Music.reset();
    }
    bool SignIn() {
        if (!User->Login() || !User->OpenPage())
            return false;
        TfrmChatMain* page = User->Page.get();
        page->SetMusicSink(Music.get());
        // The page is captured as a plain pointer, so the lookup may be used only while the user's
        // page exists.
        Music->SetRoomWindows([page](int roomId) { return page->FindRoomForm(roomId); });
        return true;
    }
    bool Sounding() const {
        // A position above zero is required as well, since it shows that the media really moves.
        // The time limit has to cover the command's way through the server too.
        return WaitUntil(
            [&] { return Player.IsSounding() && Player.MediaPlayer()->position() > 0; }, 8000);
    }
};

class MusicEndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.protocol.info=false"));
        ASSERT_TRUE(FDir.isValid());
        // The paths are shared by the whole process. They point into this test's own folder, and
        // TearDown resets them before that folder is removed.
        PathInfo().SetDataDir(FDir.path());
        PathInfo().SetProgramDir(FDir.path());
        TfrmHintNotice::SetIntervals(1, 60000);
        QString error;
        FServer = TServerProcess::StartDemo(FDir.path(), &error);
        ASSERT_TRUE(FServer) << error.toStdString();
        // This one tone is copied under every piece name. Its 20 seconds outlast the fixed waits
        // in the tests, so music does not stop merely because it has ended.
        ASSERT_TRUE(WriteTone(FDir.filePath(QStringLiteral("tone.wav")), 20'000));
    }
    void TearDown() override {
        // The users go first, while the server they are connected to still runs.
        FUsers.clear();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmHintNotice*>(w))
                w->close();
        // Deferred deletes wait for an event loop, which no longer runs at this point, so they are
        // delivered by hand before the server and the paths go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The log can be read only while the server object exists, so this comes before the reset.
        if (HasFailure() && FServer)
            std::cerr << "server log:\n" << FServer->Log().toStdString();
        FServer.reset();
        TfrmHintNotice::SetIntervals(0, 0);
        PathInfo().SetDataDir(QString());
        PathInfo().SetProgramDir(QString());
    }

    // A signed-in user whose music folder holds the given pieces.
    TMusicUser& User(const QString& userId, const QStringList& pieces) {
        const QString folder = FDir.filePath(QStringLiteral("music-") + userId);
        FUsers.push_back(std::make_unique<TMusicUser>(userId, FServer->Port(), folder));
        // The copies come after the constructor, which creates the folder, and before signing in,
        // so the pieces are there when the first music state arrives.
        for (const QString& piece : pieces)
            QFile::copy(FDir.filePath(QStringLiteral("tone.wav")), QDir(folder).filePath(piece));
        EXPECT_TRUE(FUsers.back()->SignIn()) << userId.toStdString();
        // The reference stays valid when more users are added: the vector may move its
        // unique_ptrs, but not the users they point to.
        return *FUsers.back();
    }
    // The expert presses a button of his music window for room 1.
    static void Press(TMusicUser& expert, TfrmChat* room, const QString& row, TPlayType type) {
        expert.Music->OpenMusic(room, 1);
        TfrmMusic* w = expert.Music->MusicWindow();
        ASSERT_NE(w, nullptr);
        // The rows come from a folder scan that runs in the background, so a piece can be selected
        // only once the scan has finished.
        ASSERT_TRUE(WaitUntil([w] { return w->IsScanFinished(); }));
        // An empty row keeps the present selection. The tests use this for pause and stop, which
        // act on the music already loaded.
        if (!row.isEmpty()) {
            ASSERT_TRUE(w->SelectMusic(row));
        }
        // There is no button of its own for resuming. The play button serves both, and the window
        // chooses the command from the selection and the player's state.
        QPushButton* button = type == PT_Pause  ? w->PauseButton()
                              : type == PT_Stop ? w->StopButton()
                                                : w->PlayButton();
        // Clicking a disabled button does nothing, so without this check a wrong button state
        // would show up only later, as a timeout.
        ASSERT_TRUE(button->isEnabled());
        button->click();
    }

    // Members are destroyed in reverse order: users, then the server, then the folder that both
    // work in.
    QTemporaryDir FDir;
    std::unique_ptr<TServerProcess> FServer;
    std::vector<std::unique_ptr<TMusicUser>> FUsers;
};

TEST_F(MusicEndToEndTest, MembersFollowTheExpertsPlayPauseAndStop) {
    TMusicUser& expert = User(QStringLiteral("expert01"), {QStringLiteral("夜曲.wav")});
    TMusicUser& member = User(QStringLiteral("customer01"), {QStringLiteral("夜曲.wav")});
    // Has a music folder like the others, but an empty one, so the expert's piece cannot be found
    // there.
    TMusicUser& lacking = User(QStringLiteral("customer02"), {});
    TfrmChat* expertRoom = expert.User->Enter(1);
    ASSERT_NE(expertRoom, nullptr);
    TfrmChat* memberRoom = member.User->Enter(1);
    TfrmChat* lackingRoom = lacking.User->Enter(1);
    ASSERT_NE(memberRoom, nullptr);
    ASSERT_NE(lackingRoom, nullptr);
    // The expert's (silent) state makes the members ready.
    ASSERT_TRUE(WaitUntil([&] { return memberRoom->IsMusicReady(); }));
    // Both members must be ready before the expert starts, so that the test covers a command sent
    // to members present and not the state sent on entering.
    ASSERT_TRUE(WaitUntil([&] { return lackingRoom->IsMusicReady(); }));

    Press(expert, expertRoom, QStringLiteral("夜曲.wav"), PT_Play);
    ASSERT_TRUE(expert.Sounding());
    ASSERT_TRUE(member.Sounding());
    EXPECT_TRUE(memberRoom->IsPlayMusic());
    // The member starts only when the command reaches him, so the two players may lie a little
    // apart, but by less than 400 ms.
    EXPECT_LT(std::abs(expert.Player.Postion() - member.Player.Postion()), 400);
    // A member without the file hears nothing and is no worse for it.
    EXPECT_FALSE(lacking.Player.IsSounding());
    EXPECT_FALSE(lackingRoom->IsPlayMusic());

    Press(expert, expertRoom, QString(), PT_Pause);
    ASSERT_TRUE(WaitUntil([&] { return !member.Player.IsSounding(); }));
    EXPECT_FALSE(expert.Player.IsSounding());
    EXPECT_EQ(member.Player.PlayType(), PT_Pause);

    // "播放" on the paused piece resumes it everywhere.
    Press(expert, expertRoom, QStringLiteral("夜曲.wav"), PT_Play);
    ASSERT_TRUE(member.Sounding());
    // PT_Resume, not PT_Play, shows that the members were told to go on from where they stood and
    // not to start the file anew.
    EXPECT_EQ(member.Player.PlayType(), PT_Resume);
    EXPECT_EQ(expert.Player.PlayType(), PT_Resume);

    Press(expert, expertRoom, QString(), PT_Stop);
    // Waits for the type, not for silence, because a pause would also end the sound.
    ASSERT_TRUE(WaitUntil([&] { return member.Player.PlayType() == PT_Stop; }));
    EXPECT_FALSE(member.Player.IsSounding());
    EXPECT_FALSE(memberRoom->IsPlayMusic());
}

TEST_F(MusicEndToEndTest, LateMemberStartsWhereTheExpertIsAndExpertLeavingStopsIt) {
    TMusicUser& expert = User(QStringLiteral("expert01"), {QStringLiteral("a.wav")});
    TfrmChat* expertRoom = expert.User->Enter(1);
    ASSERT_NE(expertRoom, nullptr);
    Press(expert, expertRoom, QStringLiteral("a.wav"), PT_Play);
    ASSERT_TRUE(expert.Sounding());
    // Gives the expert a clear lead, so that a late member who started from zero could be told
    // apart.
    QTest::qWait(1500);

    TMusicUser& late = User(QStringLiteral("customer01"), {QStringLiteral("a.wav")});
    TfrmChat* lateRoom = late.User->Enter(1);
    ASSERT_NE(lateRoom, nullptr);
    ASSERT_TRUE(late.Sounding());
    EXPECT_TRUE(lateRoom->IsMusicReady());
    EXPECT_TRUE(lateRoom->IsPlayMusic());
    QTest::qWait(300);
    // Had the late member begun at zero, he would be only a little past the 300 ms just waited.
    // More than 1500 means he took over the expert's position.
    EXPECT_GT(late.Player.Postion(), 1500);
    EXPECT_LT(std::abs(expert.Player.Postion() - late.Player.Postion()), 400);

    // The expert pauses; the next member to enter stands at the same point.
    Press(expert, expertRoom, QString(), PT_Pause);
    // Once this member is silent, the pause has gone through the server, so the next one enters a
    // room whose music is already paused.
    ASSERT_TRUE(WaitUntil([&] { return !late.Player.IsSounding(); }));
    TMusicUser& paused = User(QStringLiteral("customer02"), {QStringLiteral("a.wav")});
    ASSERT_NE(paused.User->Enter(1), nullptr);
    // A new player is silent anyway, so its silence alone would prove nothing. The file name shows
    // that the music state has arrived and been loaded.
    ASSERT_TRUE(WaitUntil([&] { return paused.Player.FileName().endsWith("a.wav"); }));
    EXPECT_EQ(paused.Player.PlayType(), PT_Pause);
    // The position is polled because the file is named before the media can seek to its place.
    EXPECT_TRUE(WaitUntil(
        [&] { return std::abs(paused.Player.Postion() - expert.Player.Postion()) < 100; }));
    EXPECT_FALSE(paused.Player.IsSounding());

    // The expert leaves the room: the members' music stops.
    Press(expert, expertRoom, QStringLiteral("a.wav"), PT_Play); // resumes
    // The position is already above zero from before the pause, so here it is IsSounding that
    // shows the resume.
    ASSERT_TRUE(late.Sounding());
    // The expert leaves on his page and through his client. expertRoom must not be used after
    // this.
    expert.User->Page->ExitChatForm(1);
    expert.User->Client.ExitRoom(1, QStringLiteral("expert01"), QStringLiteral("0001"));
    ASSERT_TRUE(WaitUntil([&] { return !late.Player.IsSounding(); }));
    // Silence alone could also be a pause. PT_Stop shows that the music has really ended for the
    // member.
    EXPECT_EQ(late.Player.PlayType(), PT_Stop);
    EXPECT_FALSE(lateRoom->IsPlayMusic());
}

} // namespace
