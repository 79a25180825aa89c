/*
 * Registers, once per program, a GoogleTest environment that chooses the media backend and holds
 * the silent audio from before the first test until after the last.
 */
#include "MusicTestAudio.h"

#include <SoundPlayer.h>
#include <gtest/gtest.h>

namespace {
class TSilentAudioEnvironment : public testing::Environment {
public:
    void SetUp() override {
        TSoundPlayer::PreferGStreamerBackend();
        FAudio = std::make_unique<TSilentAudio>();
    }
    void TearDown() override { FAudio.reset(); }

private:
    std::unique_ptr<TSilentAudio> FAudio;
};
} // namespace

void UseSilentAudioForTests() {
    static bool added = false;
    if (added)
        return;
    added = true;
    // GoogleTest takes ownership and deletes it.
    testing::AddGlobalTestEnvironment(new TSilentAudioEnvironment);
}
