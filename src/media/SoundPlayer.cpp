#include "SoundPlayer.h"

#include "Log.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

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
    const QString key = info.absoluteFilePath();
    QSoundEffect*& effect = FEffects[key];
    // A file that failed to load may have been replaced since; try afresh.
    if (effect && effect->status() == QSoundEffect::Error) {
        effect->deleteLater();
        effect = nullptr;
    }
    if (!effect) {
        effect = new QSoundEffect(this);
        connect(effect, &QSoundEffect::statusChanged, this, [this, key, effect] {
            if (effect->status() == QSoundEffect::Error)
                ReportOnce(key, "could not be loaded");
        });
        effect->setSource(QUrl::fromLocalFile(key));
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
