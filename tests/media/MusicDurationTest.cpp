#include "MusicDuration.h"

#include "MusicTestAudio.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

bool Write(const QString& fileName, const QByteArray& bytes) {
    QFile f(fileName);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(MusicDurationTextTest, MinutesAndSecondsOfTheWholeSeconds) {
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {
        {0, "00:00"},
        {999, "00:00"},
        {5000, "00:05"},
        {65'000, "01:05"},
        {600'000, "10:00"},
        {3'599'999, "59:59"},
        {3'600'000, "01:00:00"},
        {3'725'000, "01:02:05"},
        {36'000'000, "10:00:00"},
        {-5, "00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MusicDurationText(c.ms), QString::fromLatin1(c.text)) << c.ms;
}

class MusicDurationTest : public testing::Test {
protected:
    QString File(const QString& name) const { return FDir.filePath(name); }
    QTemporaryDir FDir;
};

TEST_F(MusicDurationTest, EachFormatReadsItsLengthFromItsHeaders) {
    const bool encoder =
        !QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0")).isEmpty();
    if (!encoder)
        GTEST_SKIP() << "gst-launch-1.0 (gstreamer1.0-tools) is needed to encode OGG and MP3";
    // Encoders add a few frames of delay and padding; a length is shown in
    // whole seconds, so being within a tenth is plenty.
    const struct {
        const char* name;
        int ms;
        int tolerance;
    } cases[] = {
        {"a.wav", 2500, 1},
        {"b.ogg", 3200, 30},
        {"c.mp3", 4100, 80},
        {"d.mp3", 700, 80},
    };
    for (const auto& c : cases) {
        const QString file = File(QString::fromLatin1(c.name));
        ASSERT_TRUE(WriteTone(file, c.ms)) << c.name;
        EXPECT_NEAR(double(ReadMusicDuration(file)), c.ms, c.tolerance) << c.name;
    }
}

TEST_F(MusicDurationTest, WavWithAnUnfinishedSizeCountsTheRestOfTheFile) {
    QByteArray wav = ToneWav(1500, 8000, 1);
    qToLittleEndian<quint32>(0xFFFFFFFF, wav.data() + 40); // the data chunk's size
    ASSERT_TRUE(Write(File(QStringLiteral("open.wav")), wav));
    EXPECT_NEAR(double(ReadMusicDuration(File(QStringLiteral("open.wav")))), 1500, 1);
}

TEST_F(MusicDurationTest, AnythingElseIsUnknownAndNeverReadsPastItsEnd) {
    const QByteArray wav = ToneWav(1000, 8000, 1);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty.wav", QByteArray()},
        {"text.mp3", QByteArray("just some text, no frames at all")},
        {"header-only.wav", wav.left(20)},
        {"no-format.wav", QByteArray("RIFF\x24\0\0\0WAVEdata\x10\0\0\0", 20) + QByteArray(16, 0)},
        {"ogg-stub.ogg", QByteArray("OggS") + QByteArray(40, '\0')},
        {"flac-stub.flac", QByteArray("fLaC\x80\0\0\x22", 8)},
        {"id3-only.mp3", QByteArray("ID3\x03\0\0\0\0\0\x20", 10) + QByteArray(32, 0)},
        {"sync-noise.mp3", QByteArray("\xff\xfb\x90\x00", 4) + QByteArray(100, 'x')},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Write(File(QString::fromLatin1(c.name)), c.bytes)) << c.name;
        EXPECT_EQ(ReadMusicDuration(File(QString::fromLatin1(c.name))), -1) << c.name;
    }
    EXPECT_EQ(ReadMusicDuration(File(QStringLiteral("missing.wav"))), -1);
}

} // namespace
