#include "MusicTestAudio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <SoundPlayer.h>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>
#include <signal.h>
#include <sys/prctl.h>

TPrivateAudio::TPrivateAudio() : FDir(std::make_unique<QTemporaryDir>()) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty() || !FDir->isValid()) {
        std::cerr << "no pulseaudio: the music tests use GStreamer's own choice of sink\n";
        return;
    }
    const QString socket = FDir->filePath(QStringLiteral("native"));
    FDaemon = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Its own home and runtime folder: nothing of a desktop's sound server
    // is touched, and tests running side by side each have their own.
    QDir(FDir->path()).mkpath(QStringLiteral("home"));
    QDir(FDir->path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(FDir->filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), FDir->filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FDir->filePath(QStringLiteral("run")));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    FDaemon->setProcessEnvironment(env);
    FDaemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FDaemon->setStandardOutputFile(QProcess::nullDevice());
    // A test that crashes takes its sound server with it.
    FDaemon->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    FDaemon->start(program,
                   {QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
                    QStringLiteral("--log-level=error"), QStringLiteral("--load=module-null-sink"),
                    QStringLiteral("--load=module-native-protocol-unix socket=") + socket +
                        QStringLiteral(" auth-anonymous=1"),
                    QStringLiteral("--exit-idle-time=-1")});
    if (!FDaemon->waitForStarted(5000)) {
        std::cerr << "pulseaudio did not start\n";
        FDaemon.reset();
        return;
    }
    for (int i = 0; i < 100 && !QFileInfo::exists(socket); ++i)
        QThread::msleep(50);
    qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
}

TPrivateAudio::~TPrivateAudio() {
    if (!FDaemon)
        return;
    FDaemon->terminate();
    if (!FDaemon->waitForFinished(3000))
        FDaemon->kill();
    FDaemon->waitForFinished(1000);
}

bool TPrivateAudio::IsRunning() const {
    return FDaemon && FDaemon->state() == QProcess::Running;
}

namespace {
class TPrivateAudioEnvironment : public testing::Environment {
public:
    void SetUp() override {
        TSoundPlayer::PreferGStreamerBackend();
        FAudio = std::make_unique<TPrivateAudio>();
    }
    void TearDown() override { FAudio.reset(); }

private:
    std::unique_ptr<TPrivateAudio> FAudio;
};
} // namespace

void UsePrivateAudioForTests() {
    static bool added = false;
    if (added)
        return;
    added = true;
    testing::AddGlobalTestEnvironment(new TPrivateAudioEnvironment);
}

QByteArray ToneWav(int ms, int rate, int channels) {
    const int frames = int(qint64(rate) * ms / 1000);
    QByteArray samples(frames * channels * 2, Qt::Uninitialized);
    char* out = samples.data();
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double f = 330.0 + 110.0 * t; // a slow glide: no two moments sound alike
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

bool WriteTone(const QString& fileName, int ms) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const QString wavName = suffix == u"wav" ? fileName : fileName + QStringLiteral(".src.wav");
    {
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
        encoder = QStringLiteral("lamemp3enc target=bitrate bitrate=128 cbr=true");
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
    args += encoder.split(u' ');
    args +=
        {QStringLiteral("!"), QStringLiteral("filesink"), QStringLiteral("location=") + fileName};
    run.start(gst, args);
    const bool ok = run.waitForFinished(30000) && run.exitStatus() == QProcess::NormalExit &&
                    run.exitCode() == 0;
    QFile::remove(wavName);
    return ok && QFileInfo(fileName).size() > 0;
}
