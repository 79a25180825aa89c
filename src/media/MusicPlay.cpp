#include "MusicPlay.h"

#include "Log.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <climits>

TMusicPlay::TMusicPlay(QObject* parent)
    : QObject(parent), FPlayer(new QMediaPlayer(this)), FOutput(new QAudioOutput(this)) {
    FPlayer->setAudioOutput(FOutput);
    // A seek is taken only once the media can seek and its length is known:
    // an MP3 without a frame count is seekable before GStreamer has its
    // length, and a seek then is refused.
    connect(FPlayer, &QMediaPlayer::seekableChanged, this, &TMusicPlay::ApplyPendingStart);
    connect(FPlayer, &QMediaPlayer::durationChanged, this, &TMusicPlay::ApplyPendingStart);
    connect(FPlayer, &QMediaPlayer::mediaStatusChanged, this, &TMusicPlay::OnMediaStatus);
    connect(FPlayer, &QMediaPlayer::errorOccurred, this, &TMusicPlay::OnError);
    connect(FPlayer, &QMediaPlayer::playbackStateChanged, this, &TMusicPlay::Changed);
}

TMusicPlay::~TMusicPlay() {
    FPlayer->disconnect(this);
    FPlayer->stop();
}

qint64 TMusicPlay::PendingTarget() const {
    return *FPendingSeek + (FPendingRuns ? FPendingClock.elapsed() : 0);
}

int TMusicPlay::Postion() const {
    if (FPendingSeek)
        return static_cast<int>(qMin<qint64>(PendingTarget(), INT_MAX));
    return static_cast<int>(qBound<qint64>(0, FPlayer->position(), qint64(INT_MAX)));
}

int TMusicPlay::Length() const {
    return static_cast<int>(qBound<qint64>(0, FPlayer->duration(), qint64(INT_MAX)));
}

bool TMusicPlay::PlayMusic(const QString& fileName) {
    if (!Start(fileName, true))
        return false;
    FPlayType = PT_Play;
    emit Changed();
    return true;
}

bool TMusicPlay::LoadMusic(const QString& fileName) {
    if (!Start(fileName, false))
        return false;
    FPlayType = PT_Pause;
    emit Changed();
    return true;
}

bool TMusicPlay::Start(const QString& fileName, bool sounding) {
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.isFile() || !info.isReadable())
        return false;
    FPlayer->stop();
    FPendingSeek.reset();
    FOutput->setMuted(false);
    FPlayer->setLoops(FIsLoop ? QMediaPlayer::Infinite : 1);
    // Emptied first so that the same file starts afresh and no state of the
    // previous media (its seekability above all) is taken for the new one's.
    FPlayer->setSource(QUrl());
    FPlayer->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    if (FStartPostion > 0) {
        FPendingSeek = FStartPostion;
        FPendingRuns = sounding;
        FPendingClock.start();
        // Silent until it stands where it should: media that cannot seek at
        // once starts from its beginning meanwhile.
        FOutput->setMuted(true);
    }
    FFileName = info.absoluteFilePath();
    // pause() on fresh media prerolls it without producing sound.
    if (sounding)
        FPlayer->play();
    else
        FPlayer->pause();
    return true;
}

void TMusicPlay::ApplyPendingStart() {
    if (!FPendingSeek || !FPlayer->isSeekable() || FPlayer->duration() <= 0)
        return;
    const qint64 at = PendingTarget();
    FPendingSeek.reset();
    FPlayer->setPosition(at);
    FOutput->setMuted(false);
    emit Changed();
}

void TMusicPlay::OnMediaStatus() {
    const QMediaPlayer::MediaStatus status = FPlayer->mediaStatus();
    if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
        ApplyPendingStart();
    // Music that has run out is over: a member entering now must not start
    // it again from the beginning.
    if (status == QMediaPlayer::EndOfMedia && (FPlayType == PT_Play || FPlayType == PT_Resume))
        FPlayType = PT_Stop;
    emit Changed();
}

void TMusicPlay::OnError() {
    WriteLog(QStringLiteral("TMusicPlay"),
             QStringLiteral("%1 not played: %2").arg(FFileName, FPlayer->errorString()));
    FPendingSeek.reset();
    FOutput->setMuted(false);
    FPlayer->stop();
    FPlayType = PT_Stop;
    emit Changed();
}

void TMusicPlay::PauseMusic() {
    FPlayType = PT_Pause;
    if (FPendingSeek) {
        *FPendingSeek = PendingTarget();
        FPendingRuns = false;
    }
    // Pausing stopped media would load it and stand at its start.
    if (FPlayer->playbackState() == QMediaPlayer::PlayingState)
        FPlayer->pause();
}

void TMusicPlay::ResumeMusic() {
    FPlayType = PT_Resume;
    if (FPlayer->playbackState() != QMediaPlayer::PausedState)
        return;
    if (FPendingSeek) {
        FPendingRuns = true;
        FPendingClock.start();
    }
    FPlayer->play();
}

void TMusicPlay::StopMusic() {
    FPlayType = PT_Stop;
    FPendingSeek.reset();
    FOutput->setMuted(false);
    FPlayer->stop();
}

TMusicState TMusicPlay::State() const {
    TMusicState s;
    s.FileName = FFileName;
    s.PlayType = FPlayType;
    s.IsLoop = FIsLoop;
    s.Postion = FPlayType == PT_Stop ? 0 : Postion();
    return s;
}

bool TMusicPlay::IsSounding() const {
    return FPlayer->playbackState() == QMediaPlayer::PlayingState;
}
