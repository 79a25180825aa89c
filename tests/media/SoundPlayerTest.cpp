/*
 * Checks that short notification sounds play when they can and otherwise stay silent. Play is
 * called with missing, malformed, broken and good files, and Effect then shows whether a
 * QSoundEffect was created for the name. Loading is asynchronous, so the tests wait for a final
 * status before they judge it. They also check that one effect serves a file again and again until
 * its content changes.
 */
#include "SoundPlayer.h"

#include "MusicTestAudio.h"
#include "TestSupport.h"

#include <QFile>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A PCM WAV file: the 44-byte RIFF header and a tenth of a second (or the
// given tenths) of a quiet tone, 8 kHz mono 16-bit.
QByteArray TinyWav(int tenths = 1) {
    // One tenth at 8000 Hz gives 800 frames of 2 bytes, so 1600 bytes of samples.
    return ToneWav(100 * tenths, 8000, 1);
}

bool Write(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Error counts as settled too, so a failed load ends the wait at once and does not run into the
// time limit.
bool Settled(const QSoundEffect* effect) {
    return effect->status() == QSoundEffect::Ready || effect->status() == QSoundEffect::Error;
}

class SoundPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TSoundPlayer::PreferGStreamerBackend(); }
    QTemporaryDir FDir;
};
} // namespace

TEST_F(SoundPlayerTest, PrefersGStreamerUnlessTheUserChose) {
    // Only tests that some backend is named, since the value may be one set by the user before the
    // run.
    EXPECT_FALSE(qEnvironmentVariable("QT_MEDIA_BACKEND").isEmpty());
}

TEST(SoundPlayerBackendTest, KeepsTheUsersChoice) {
    // The environment belongs to the whole process, so the made-up choice must not remain for
    // tests that load a backend later.
    const QByteArray previous = qgetenv("QT_MEDIA_BACKEND");
    qputenv("QT_MEDIA_BACKEND", "users-choice");
    TSoundPlayer::PreferGStreamerBackend();
    EXPECT_EQ(qgetenv("QT_MEDIA_BACKEND"), "users-choice");
    qputenv("QT_MEDIA_BACKEND", previous);
}

TEST_F(SoundPlayerTest, MissingFileIsSilent) {
    TSoundPlayer player;
    const QString missing = FDir.filePath("Sound/PubMes.wav");
    player.Play(missing);
    // A second try on the same missing name must not leave an effect behind either.
    player.Play(missing);
    player.Play(QString());
    EXPECT_EQ(player.Effect(missing), nullptr);
    EXPECT_TRUE(player.findChildren<QSoundEffect*>().isEmpty());
}

TEST_F(SoundPlayerTest, RealWavLoadsAndItsEffectIsReused) {
    const QString wav = FDir.filePath("IMMes.wav");
    ASSERT_TRUE(Write(wav, TinyWav()));
    ASSERT_EQ(TinyWav().size(), 44 + 1600);
    TSoundPlayer player;
    player.Play(wav);
    const QSoundEffect* effect = player.Effect(wav);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->source().toLocalFile(), wav);
    ASSERT_TRUE(WaitUntil([&] { return Settled(effect); }, 10000));
    EXPECT_EQ(effect->status(), QSoundEffect::Ready);

    player.Play(wav);
    // Another spelling of the same path. It must lead to the existing effect, or the count below
    // would be 2.
    player.Play(FDir.path() + "/./IMMes.wav");
    EXPECT_EQ(player.Effect(wav), effect);
    EXPECT_EQ(player.findChildren<QSoundEffect*>().size(), 1);
}

TEST_F(SoundPlayerTest, FilesThatAreNoWavNeverReachTheDecoder) {
    // The cases differ in how they fail: no bytes at all, 12 bytes that end before the 44 of a
    // full header, and 100 bytes of text, which is long enough but has the wrong start.
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"cut inside the header", QByteArray("RIFF\x10\0\0\0WAVE", 12)},
        {"text", QByteArray(100, 'x')},
        {"other RIFF", "RIFF\x10\0\0\0AVI " + QByteArray(60, '\0')},
    };
    TSoundPlayer player;
    for (const auto& [why, bytes] : cases) {
        SCOPED_TRACE(why);
        const QString file = FDir.filePath(QString::fromLatin1(why) + ".wav");
        ASSERT_TRUE(Write(file, bytes));
        player.Play(file);
        // No effect under this name means that the file was turned down before a QSoundEffect was
        // made for it.
        EXPECT_EQ(player.Effect(file), nullptr);
    }
    EXPECT_TRUE(player.findChildren<QSoundEffect*>().isEmpty());
}

TEST_F(SoundPlayerTest, BrokenWavIsSilent) {
    const QString broken = FDir.filePath("CmdMes.wav");
    QByteArray bytes = TinyWav();
    // Offset 12 follows "RIFF", the size and "WAVE", 4 bytes each. The start of the file stays
    // valid, so an effect is created and the error comes from decoding.
    bytes.replace(12, 4, "junk"); // no "fmt " chunk
    ASSERT_TRUE(Write(broken, bytes));
    TSoundPlayer player;
    player.Play(broken);
    const QSoundEffect* effect = player.Effect(broken);
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Settled(effect); }, 10000));
    EXPECT_EQ(effect->status(), QSoundEffect::Error);
    // Unchanged, it is not tried again.
    player.Play(broken);
    EXPECT_EQ(player.Effect(broken), effect);

    // Once the file is fixed, the same name plays.
    ASSERT_TRUE(Write(broken, TinyWav(2)));
    // The new file has 44 + 3200 bytes where the broken one had 44 + 1600, so the change shows in
    // the size even if both were written within the same clock tick.
    player.Play(broken);
    ASSERT_NE(player.Effect(broken), nullptr);
    // Looks the effect up on each poll because the pointer taken earlier may belong to an effect
    // that has been replaced.
    ASSERT_TRUE(WaitUntil([&] { return Settled(player.Effect(broken)); }, 10000));
    EXPECT_EQ(player.Effect(broken)->status(), QSoundEffect::Ready);
    EXPECT_EQ(player.findChildren<QSoundEffect*>().size(), 1);
}
