#pragma once

// What the music tests and benchmarks share: a private sound server that
// plays into nothing, so the player runs at real speed on a machine without a
// sound card, and music files of known length in each format.

#include <QByteArray>
#include <QString>
#include <memory>

class QProcess;
class QTemporaryDir;

// A PulseAudio daemon of this process with a null sink, reached through its
// own socket (PULSE_SERVER). It must be running before the first media
// object is made. When pulseaudio is not installed nothing is started and
// GStreamer picks whatever sink it finds.
class TPrivateAudio {
public:
    TPrivateAudio();
    ~TPrivateAudio();
    bool IsRunning() const;

private:
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<QProcess> FDaemon;
};

// Starts one private sound server for the whole test program (a GoogleTest
// environment) and makes Qt Multimedia use GStreamer.
void UsePrivateAudioForTests();

// A 16-bit PCM WAV file of a gliding tone, ms long.
QByteArray ToneWav(int ms, int rate = 44100, int channels = 2);

// Writes the tone as the file's kind says by its extension: ".wav" directly,
// ".ogg" (Vorbis) or ".mp3" through gst-launch-1.0. False when it could not.
bool WriteTone(const QString& fileName, int ms);
