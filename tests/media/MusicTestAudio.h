#pragma once

// What the music tests and benchmarks share: a silent audio output that runs
// at real speed on any machine, and music files of known length in each
// format.

#include <QByteArray>
#include <QString>
#include <memory>

class QTemporaryDir;

// Keeps this process away from every sound server (a desktop's PulseAudio
// or JACK included), so GStreamer's automatic sink falls back to its silent
// sink that still runs in step with the clock: music plays at real speed and
// reports real positions on any machine, with or without a sound card, and
// a test run never sounds. (A private PulseAudio daemon with a null sink was
// tried first: its streams now and then froze at about 120 ms.)
class TSilentAudio {
public:
    TSilentAudio();
    ~TSilentAudio();

private:
    std::unique_ptr<QTemporaryDir> FDir;
};

// Makes the whole test program silent (a GoogleTest environment, set up
// before the first media object) and Qt Multimedia use GStreamer.
void UseSilentAudioForTests();

// A 16-bit PCM WAV file of a gliding tone, ms long.
QByteArray ToneWav(int ms, int rate = 44100, int channels = 2);

// Writes the tone as the file's kind says by its extension: ".wav" directly,
// ".ogg" (Vorbis) or ".mp3" through gst-launch-1.0. An MP3 gets a frame
// count (a Xing header, as LAME writes one) on request; without one GStreamer
// knows its length only after a moment of playing. False when it could not.
bool WriteTone(const QString& fileName, int ms, bool mp3FrameCount = false);
