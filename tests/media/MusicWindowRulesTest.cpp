/*
 * Checks the music window's rules as plain functions, without a window or a player. Tables and
 * single calls give a selection and a player state, and compare the enabled buttons, the command
 * sent by the play button and the status texts.
 */
#include "MusicWindowRules.h"

#include <gtest/gtest.h>

namespace {

TEST(MusicWindowRulesTest, ButtonsBySelectionAndPlayerState) {
    using S = TMusicSelection;
    // Inputs come first, then the expected flags. Without a selection only hasFile counts: a
    // player that holds a file can be paused and stopped, but nothing can be started. For another
    // row the buttons are the same whether the player runs or is paused.
    const struct {
        S selection;
        TPlayType player;
        bool hasFile;
        bool loop, play, pause, stop, loopFromPlayer;
    } cases[] = {
        {S::None, PT_Stop, false, false, false, false, false, false},
        {S::None, PT_Play, true, false, false, true, true, false},
        {S::None, PT_Stop, true, false, false, true, true, false},
        {S::Loaded, PT_Pause, true, false, true, false, true, true},
        {S::Loaded, PT_Stop, true, true, true, false, false, true},
        {S::Loaded, PT_Play, true, false, false, true, true, true},
        {S::Loaded, PT_Resume, true, false, false, true, true, true},
        {S::Other, PT_Play, true, true, true, false, false, false},
        {S::Other, PT_Pause, true, true, true, false, false, false},
    };
    for (const auto& c : cases) {
        const TMusicButtons b = MusicButtonsFor(c.selection, c.player, c.hasFile);
        // A failed EXPECT does not end the loop, so the message has to tell which row it came
        // from.
        const auto where = testing::Message()
                           << "selection " << int(c.selection) << ", player " << c.player;
        EXPECT_EQ(b.Loop, c.loop) << where;
        EXPECT_EQ(b.Play, c.play) << where;
        EXPECT_EQ(b.Pause, c.pause) << where;
        EXPECT_EQ(b.Stop, c.stop) << where;
        EXPECT_EQ(b.LoopFromPlayer, c.loopFromPlayer) << where;
    }
}

TEST(MusicWindowRulesTest, OnlyThePausedMusicItselfResumes) {
    using S = TMusicSelection;
    // Both conditions are needed for a resume: the selected row is the loaded file, and that file
    // is paused.
    EXPECT_EQ(PlayCommandType(S::Loaded, PT_Pause), PT_Resume);
    // another row while paused starts that file, never resumes the old one
    EXPECT_EQ(PlayCommandType(S::Other, PT_Pause), PT_Play);
    EXPECT_EQ(PlayCommandType(S::Loaded, PT_Stop), PT_Play);
    EXPECT_EQ(PlayCommandType(S::Other, PT_Stop), PT_Play);
    EXPECT_EQ(PlayCommandType(S::Other, PT_Play), PT_Play);
}

TEST(MusicWindowRulesTest, StatusTexts) {
    EXPECT_EQ(NowMusicText(QString()), QStringLiteral("当前音乐：无"));
    EXPECT_EQ(NowMusicText(QStringLiteral("晨曲.ogg")), QStringLiteral("当前音乐：晨曲.ogg"));
    EXPECT_EQ(PlayStateText(PT_Play), QStringLiteral("状态：播放中"));
    // A resumed piece reads the same as a started one, though the two types differ.
    EXPECT_EQ(PlayStateText(PT_Resume), QStringLiteral("状态：播放中"));
    EXPECT_EQ(PlayStateText(PT_Pause), QStringLiteral("状态：暂停中"));
    EXPECT_EQ(PlayStateText(PT_Stop), QStringLiteral("状态：停止中"));
}

} // namespace
