#include "SoundPlayer.h"

#include "Log.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace {
// Qt's WAV reader waits forever for the rest of a file that is cut inside
// its header, and warns about anything that is not RIFF/WAVE, so only a
// file that starts like a WAV file reaches it.
bool LooksLikeWav(const QString& fileName) {
    constexpr qint64 kHeaderBytes = 44;
    QFile file(fileName);
    if (file.size() < kHeaderBytes || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.endsWith("WAVE");
}
} // namespace

TSoundPlayer::TSoundPlayer(QObject* parent) : QObject(parent) {}

void TSoundPlayer::PreferGStreamerBackend() {
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

void TSoundPlayer::Play(const QString& file) {
    const QFileInfo info(file);
    if (file.isEmpty() || !info.isFile() || !info.isReadable()) {
        ReportOnce(file, "missing or unreadable");
        return;
    }
    if (!LooksLikeWav(file)) {
        ReportOnce(file, "not a WAV file");
        return;
    }
    const QString key = info.absoluteFilePath();
    const QString stamp =
        QStringLiteral("%1-%2").arg(info.lastModified().toMSecsSinceEpoch()).arg(info.size());
    QSoundEffect*& effect = FEffects[key];
    if (effect && effect->status() == QSoundEffect::Error) {
        // The failure stands until the file changes; then load it afresh.
        if (FStamps.value(key) == stamp)
            return;
        delete effect;
        effect = nullptr;
    }
    if (!effect) {
        effect = new QSoundEffect(this);
        connect(effect, &QSoundEffect::statusChanged, this, [this, key, effect] {
            if (effect->status() == QSoundEffect::Error)
                ReportOnce(key, "could not be loaded");
        });
        // Qt keeps loaded samples by URL, a failed one included; the file's
        // stamp in the query makes a changed file a new sample. The file is
        // read from the local path, so the query does no harm.
        QUrl url = QUrl::fromLocalFile(key);
        url.setQuery(QStringLiteral("v=") + stamp);
        effect->setSource(url);
        FStamps.insert(key, stamp);
    }
    // Before loading has finished, play() is remembered and done once loaded.
    effect->play();
}

const QSoundEffect* TSoundPlayer::Effect(const QString& file) const {
    return FEffects.value(QFileInfo(file).absoluteFilePath(), nullptr);
}

void TSoundPlayer::ReportOnce(const QString& file, const char* why) {
    if (FReported.contains(file))
        return;
    FReported.insert(file);
    qCDebug(lcLumora) << "sound not played:" << file << why;
}
