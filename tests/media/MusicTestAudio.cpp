/*
 * Makes the sound side of the tests repeatable, with environment variables that lead sound clients
 * nowhere and with tones of exact length. ToneWav builds a complete WAV file in memory. WriteTone
 * stores it and, for OGG and MP3, passes it through an external encoder.
 */
#include "MusicTestAudio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>

// The variables apply to the whole process and must be set before a sound client reads them. The
// destructor does not take them back.
TSilentAudio::TSilentAudio() : FDir(std::make_unique<QTemporaryDir>()) {
    // A socket that nobody serves: PulseAudio clients give up at once.
    const QString nowhere = FDir->filePath(QStringLiteral("no-sound-server"));
    qputenv("PULSE_SERVER", ("unix:" + nowhere).toLocal8Bit());
    qputenv("JACK_NO_START_SERVER", "1");
    qputenv("JACK_DEFAULT_SERVER", "lumora-tests-no-jack");
    qputenv("AUDIODEV", nowhere.toLocal8Bit());
}

// Defined here because the header only declares QTemporaryDir, and unique_ptr needs the complete
// type to delete it.
TSilentAudio::~TSilentAudio() = default;

QByteArray ToneWav(int ms, int rate, int channels) {
    // The product needs 64 bits: 44100 * 61000 is 2,690,100,000, more than an int holds.
    const int frames = int(qint64(rate) * ms / 1000);
    QByteArray samples(frames * channels * 2, Qt::Uninitialized);
    char* out = samples.data();
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double f = 330.0 + 110.0 * t; // a slow glide: no two moments sound alike
        // The phase is 330t + 110t², so the pitch heard is 330 + 220t Hz: it rises by 220 Hz each
        // second.
        const auto v = qint16(3000 * std::sin(2 * M_PI * f * t));
        for (int c = 0; c < channels; ++c, out += 2)
            qToLittleEndian(v, out);
    }
    QByteArray wav;
    const auto u32 = [&](quint32 v) {
        char le[4];
        qToLittleEndian(v, le);
        wav.append(le, 4);
    };
    const auto u16 = [&](quint16 v) {
        char le[2];
        qToLittleEndian(v, le);
        wav.append(le, 2);
    };
    wav += "RIFF";
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data header make 36. With 1600 sample bytes it is 1636, in a file of 1644.
    u32(36 + samples.size());
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(channels * 2);
    u16(16);
    wav += "data";
    u32(samples.size());
    wav += samples;
    return wav;
}

bool WriteTone(const QString& fileName, int ms, bool mp3FrameCount) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const QString wavName = suffix == u"wav" ? fileName : fileName + QStringLiteral(".src.wav");
    {
        // The block closes the file, so all bytes are on disk before the encoder reads it.
        QFile wav(wavName);
        const QByteArray bytes = ToneWav(ms);
        if (!wav.open(QIODevice::WriteOnly) || wav.write(bytes) != bytes.size())
            return false;
    }
    if (suffix == u"wav")
        return true;
    QString encoder;
    if (suffix == u"ogg")
        encoder = QStringLiteral("vorbisenc ! oggmux");
    else if (suffix == u"mp3")
        encoder = QStringLiteral("lamemp3enc target=bitrate bitrate=128 cbr=true") +
                  (mp3FrameCount ? QStringLiteral(" ! xingmux") : QString());
    else
        return false;
    const QString gst = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (gst.isEmpty())
        return false;
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("-q"),
                     QStringLiteral("filesrc"),
                     QStringLiteral("location=") + wavName,
                     QStringLiteral("!"),
                     QStringLiteral("wavparse"),
                     QStringLiteral("!"),
                     QStringLiteral("audioconvert"),
                     QStringLiteral("!")};
    // Each word has to be an argument of its own: "vorbisenc ! oggmux" becomes three.
    args += encoder.split(u' ');
    args +=
        {QStringLiteral("!"), QStringLiteral("filesink"), QStringLiteral("location=") + fileName};
    run.start(gst, args);
    const bool ok = run.waitForFinished(30000) && run.exitStatus() == QProcess::NormalExit &&
                    run.exitCode() == 0;
    QFile::remove(wavName);
    return ok && QFileInfo(fileName).size() > 0;
}
