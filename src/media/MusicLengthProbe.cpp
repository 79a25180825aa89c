#include "MusicLengthProbe.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

namespace {
constexpr int kTimeoutMs = 3000;
}

TMusicLengthProbe::TMusicLengthProbe(QObject* parent)
    : QObject(parent), FTimeout(new QTimer(this)) {
    FTimeout->setSingleShot(true);
    FTimeout->setInterval(kTimeoutMs);
    connect(FTimeout, &QTimer::timeout, this, [this] { Done(0); });
}

TMusicLengthProbe::~TMusicLengthProbe() {
    if (FPlayer)
        FPlayer->disconnect(this);
}

void TMusicLengthProbe::Add(const QString& file) {
    FQueue << file;
    if (FCurrent.isEmpty())
        Next();
}

void TMusicLengthProbe::Next() {
    if (!FCurrent.isEmpty())
        return; // one file at a time
    if (FQueue.isEmpty()) {
        emit Idle();
        return;
    }
    FCurrent = FQueue.takeFirst();
    // A player of its own for each file: one that failed on a file keeps its
    // error for the next.
    FPlayer = new QMediaPlayer(this);
    // The media is only opened, never played; the backend still wants an
    // output to build its pipeline.
    auto* output = new QAudioOutput(FPlayer);
    output->setMuted(true);
    FPlayer->setAudioOutput(output);
    connect(FPlayer, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        if (ms > 0)
            Done(ms);
    });
    connect(FPlayer, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::InvalidMedia)
            Done(0);
        else if (s == QMediaPlayer::LoadedMedia && FPlayer->duration() > 0)
            Done(FPlayer->duration());
    });
    connect(FPlayer, &QMediaPlayer::errorOccurred, this, [this] { Done(0); });
    FTimeout->start();
    FPlayer->setSource(QUrl::fromLocalFile(FCurrent));
}

void TMusicLengthProbe::Done(qint64 ms) {
    if (FCurrent.isEmpty())
        return;
    const QString file = FCurrent;
    FCurrent.clear();
    FTimeout->stop();
    // Closed at once; the next file is opened from the event loop, not from
    // inside the player's own signal.
    FPlayer->disconnect(this);
    FPlayer->deleteLater();
    FPlayer = nullptr;
    QTimer::singleShot(0, this, &TMusicLengthProbe::Next);
    emit Measured(file, ms);
}
