#include "MusicRoomFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QtEndian>
#include <frmMusic.h>

namespace {

const bool kAudio = (UseSilentAudioForTests(), true);

class MusicWindowTest : public MusicRoomFixture {
protected:
    void SetUp() override {
        MusicRoomFixture::SetUp();
        FClient.MeInfo.UserId = QStringLiteral("expert01");
        FClient.MeInfo.UserType = 2;
        Track(QStringLiteral("b-long.wav"), 65'000);
        Track(QStringLiteral("a-short.wav"), 2'400);
        ASSERT_TRUE(QDir(Folder()).mkpath(QStringLiteral("more")));
        Track(QStringLiteral("more/c-deep.wav"), 1'000);
        QFile junk(QDir(Folder()).filePath(QStringLiteral("<b>notes<b>.txt")));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("no music");
    }
    // The window as the room window's music button opens it.
    TfrmMusic* OpenWindow() {
        FRoom = Open(5);
        FMusic->OpenMusic(FRoom, 5);
        TfrmMusic* w = FMusic->MusicWindow();
        if (w) {
            EXPECT_TRUE(WaitUntil([w] { return w->IsScanFinished(); }));
        }
        return w;
    }
    QStringList Column(const TfrmMusic* w, int column) const {
        QStringList out;
        for (int i = 0; i < w->MusicList()->topLevelItemCount(); ++i)
            out << w->MusicList()->topLevelItem(i)->text(column);
        return out;
    }
    struct TButtons {
        bool loop, play, pause, stop;
        bool operator==(const TButtons&) const = default;
    };
    static TButtons Buttons(const TfrmMusic* w) {
        return {w->LoopBox()->isEnabled(), w->PlayButton()->isEnabled(),
                w->PauseButton()->isEnabled(), w->StopButton()->isEnabled()};
    }
    // The command the window sent.
    TSentFrame Sent() const { return FSent.isEmpty() ? TSentFrame() : FSent.last(); }

    TfrmChat* FRoom = nullptr;
};

TEST_F(MusicWindowTest, ListsTheFolderTreeWithLengthsAndStartsStopped) {
    TfrmMusic* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("背景音乐设置"));
    EXPECT_TRUE(w->isModal());
    EXPECT_EQ(Column(w, 0),
              (QStringList{QStringLiteral("<b>notes<b>.txt"), QStringLiteral("a-short.wav"),
                           QStringLiteral("b-long.wav"), QStringLiteral("c-deep.wav")}));
    // not music, so no length: zero minutes and seconds
    EXPECT_EQ(Column(w, 1), (QStringList{QStringLiteral("00:00"), QStringLiteral("00:02"),
                                         QStringLiteral("01:05"), QStringLiteral("00:01")}));
    EXPECT_EQ(w->MusicList()->headerItem()->text(0), QStringLiteral("名称"));
    EXPECT_EQ(w->MusicList()->headerItem()->text(1), QStringLiteral("时长"));
    EXPECT_EQ(w->NowMusicLabel()->text(), QStringLiteral("当前音乐：无"));
    EXPECT_EQ(w->StateLabel()->text(), QStringLiteral("状态：停止中"));
    // nothing selected and nothing loaded: only the loop box's neighbours... none
    EXPECT_EQ(Buttons(w), (TButtons{false, false, false, false}));
    w->SelectMusic(QStringLiteral("a-short.wav"));
    EXPECT_EQ(Buttons(w), (TButtons{true, true, false, false}));
}

TEST_F(MusicWindowTest, PlaySendsTheSelectedFileAndTheExpertsPlayerFollowsTheEcho) {
    TfrmMusic* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->SelectMusic(QStringLiteral("c-deep.wav")));
    w->LoopBox()->setChecked(true);
    FSent.clear();
    w->PlayButton()->click();
    ASSERT_EQ(FSent.size(), 1);
    EXPECT_EQ(Sent().Protocol, 10035);
    EXPECT_EQ(Sent().Data.value("roomid").toInt(), 5);
    EXPECT_EQ(Sent().Data.value("musicfilename").toString(), QStringLiteral("c-deep.wav"));
    EXPECT_EQ(Sent().Data.value("musicplaytype").toInt(), int(PT_Play));
    EXPECT_TRUE(Sent().Data.value("isloop").toBool());
    EXPECT_EQ(FPlayer.PlayType(), PT_Play);
    // The window closes; nothing sounds until the command comes back.
    EXPECT_TRUE(WaitUntil([&] { return FMusic->MusicWindow() == nullptr; }));
    EXPECT_TRUE(Silent(200));
    FMusic->MusicPlay(Command(5, PT_Play, QStringLiteral("c-deep.wav"), true));
    ASSERT_TRUE(Sounding());
    EXPECT_EQ(FPlayer.FileName(), Track(QStringLiteral("more/c-deep.wav")));
    EXPECT_TRUE(FRoom->IsPlayMusic());
}

TEST_F(MusicWindowTest, ReopenedWindowShowsTheLoadedMusicAndItsState) {
    FRoom = Open(5);
    FMusic->MusicPlay(Command(5, PT_Play, QStringLiteral("b-long.wav"), true));
    ASSERT_TRUE(Sounding());
    const struct {
        TPlayType type;
        const char* state;
        TButtons buttons;
    } cases[] = {
        {PT_Play, "状态：播放中", {false, false, true, true}},
        {PT_Pause, "状态：暂停中", {false, true, false, true}},
        {PT_Resume, "状态：播放中", {false, false, true, true}},
        {PT_Stop, "状态：停止中", {true, true, false, false}},
    };
    for (const auto& c : cases) {
        FPlayer.SetPlayType(c.type);
        TfrmMusic* w = OpenWindow();
        ASSERT_NE(w, nullptr);
        const QList<QTreeWidgetItem*> selected = w->MusicList()->selectedItems();
        ASSERT_EQ(selected.size(), 1) << c.state;
        EXPECT_EQ(selected[0]->text(0), QStringLiteral("b-long.wav"));
        EXPECT_EQ(w->NowMusicLabel()->text(), QStringLiteral("当前音乐：b-long.wav"));
        EXPECT_EQ(w->StateLabel()->text(), QString::fromUtf8(c.state));
        EXPECT_EQ(Buttons(w), c.buttons) << c.state;
        EXPECT_TRUE(w->LoopBox()->isChecked()) << c.state;
        // another row: a fresh start is offered
        w->SelectMusic(QStringLiteral("a-short.wav"));
        EXPECT_EQ(Buttons(w), (TButtons{true, true, false, false})) << c.state;
        // no row: pause and stop of the loaded music stay at hand
        w->MusicList()->clearSelection();
        EXPECT_EQ(Buttons(w), (TButtons{false, false, true, true})) << c.state;
        w->close();
        ASSERT_TRUE(WaitUntil([&] { return FMusic->MusicWindow() == nullptr; }));
    }
}

TEST_F(MusicWindowTest, PlayWhilePausedResumesOnlyThePausedMusic) {
    FRoom = Open(5);
    FMusic->MusicPlay(Command(5, PT_Play, QStringLiteral("b-long.wav")));
    ASSERT_TRUE(Sounding());
    FMusic->MusicPlay(Command(5, PT_Pause, QStringLiteral("b-long.wav")));
    const struct {
        const char* row;
        TPlayType sent;
    } cases[] = {
        {"b-long.wav", PT_Resume}, // the paused music itself
        {"a-short.wav", PT_Play},  // another piece starts afresh
    };
    for (const auto& c : cases) {
        FPlayer.SetPlayType(PT_Pause);
        TfrmMusic* w = OpenWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->SelectMusic(QString::fromUtf8(c.row)));
        FSent.clear();
        w->PlayButton()->click();
        ASSERT_EQ(FSent.size(), 1) << c.row;
        EXPECT_EQ(Sent().Data.value("musicplaytype").toInt(), int(c.sent)) << c.row;
        EXPECT_EQ(Sent().Data.value("musicfilename").toString(), QString::fromUtf8(c.row));
        EXPECT_EQ(FPlayer.PlayType(), c.sent) << c.row;
        ASSERT_TRUE(WaitUntil([&] { return FMusic->MusicWindow() == nullptr; }));
    }
}

TEST_F(MusicWindowTest, PauseAndStopSendTheCurrentMusic) {
    FRoom = Open(5);
    FMusic->MusicPlay(Command(5, PT_Play, QStringLiteral("a-short.wav")));
    ASSERT_TRUE(Sounding());
    const struct { TPlayType type; } cases[] = {{PT_Pause}, {PT_Stop}};
    for (const auto& c : cases) {
        FPlayer.SetPlayType(PT_Play);
        TfrmMusic* w = OpenWindow();
        ASSERT_NE(w, nullptr);
        FSent.clear();
        (c.type == PT_Pause ? w->PauseButton() : w->StopButton())->click();
        ASSERT_EQ(FSent.size(), 1);
        EXPECT_EQ(Sent().Data.value("musicplaytype").toInt(), int(c.type));
        EXPECT_EQ(Sent().Data.value("musicfilename").toString(), QStringLiteral("a-short.wav"));
        EXPECT_EQ(FPlayer.PlayType(), c.type);
        ASSERT_TRUE(WaitUntil([&] { return FMusic->MusicWindow() == nullptr; }));
    }
}

// Sun audio: a kind the header reader does not know, which GStreamer plays.
QByteArray SunAudio(int ms) {
    const int rate = 8000;
    const int samples = rate * ms / 1000;
    QByteArray au(".snd", 4);
    const auto be32 = [&](quint32 v) {
        char b[4];
        qToBigEndian(v, b);
        au.append(b, 4);
    };
    be32(24);          // data offset
    be32(samples * 2); // data size
    be32(3);           // 16-bit linear PCM
    be32(rate);
    be32(1); // channels
    for (int i = 0; i < samples; ++i) {
        char b[2];
        qToBigEndian(qint16((i / 10) % 2 ? 2000 : -2000), b);
        au.append(b, 2);
    }
    return au;
}

TEST_F(MusicWindowTest, OtherKindsOfFilesAreMeasuredByTheMediaFramework) {
    QFile au(QDir(Folder()).filePath(QStringLiteral("d-sun.au")));
    ASSERT_TRUE(au.open(QIODevice::WriteOnly));
    au.write(SunAudio(75'000));
    au.close();
    TfrmMusic* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    const QStringList names = Column(w, 0);
    const QStringList lengths = Column(w, 1);
    ASSERT_TRUE(names.contains(QStringLiteral("d-sun.au")));
    EXPECT_EQ(lengths.at(names.indexOf(QStringLiteral("d-sun.au"))), QStringLiteral("01:15"));
    EXPECT_EQ(lengths.at(names.indexOf(QStringLiteral("<b>notes<b>.txt"))),
              QStringLiteral("00:00"));
}

TEST_F(MusicWindowTest, FileNamesAreShownAsTextNeverAsMarkup) {
    FRoom = Open(5);
    const QString odd = QStringLiteral("<i>晚风<i>&amp;.wav");
    Track(odd, 1500);
    FMusic->MusicPlay(Command(5, PT_Play, odd));
    ASSERT_TRUE(Sounding());
    TfrmMusic* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->NowMusicLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(w->NowMusicLabel()->text(), QStringLiteral("当前音乐：") + odd);
}

} // namespace
