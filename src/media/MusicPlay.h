#pragma once

#include <MusicState.h>
#include <PlayType.h>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <optional>

class QAudioOutput;
class QMediaPlayer;

// The one room music player of the program: every room shares it, so music
// started in one room replaces the music of another. It plays a local file
// from a start position, loops on request, pauses, resumes and stops, and
// reports its position and the loaded music's length in milliseconds. A
// position read here and handed to another client's player (the state sent to
// a member who enters late) starts that player at the same point.
//
// Loading is asynchronous: a start position is kept until the media can seek
// and applied then, and until then it is also what Postion reports, so a
// state taken at that moment still round-trips. Music started at a position
// counts as running from the moment it was asked for, so a late member lands
// where the expert is by the time the media can play, and stays muted until
// then.
class TMusicPlay : public QObject {
    Q_OBJECT
public:
    explicit TMusicPlay(QObject* parent = nullptr);
    ~TMusicPlay() override;

    // The last state set; writing it only records it (the music window
    // records a command's type before the command comes back to be played).
    TPlayType PlayType() const { return FPlayType; }
    void SetPlayType(TPlayType type) { FPlayType = type; }
    // Full path of the file last started successfully; a stop keeps it.
    QString FileName() const { return FFileName; }
    // Loop flag for the next start.
    bool IsLoop() const { return FIsLoop; }
    void SetIsLoop(bool loop) { FIsLoop = loop; }
    // Reading gives the current position; writing stores the start position
    // for the next start.
    int Postion() const;
    void SetPostion(int ms) { FStartPostion = qMax(0, ms); }
    // Length of the loaded music, 0 until it is known.
    int Length() const;

    // Starts the file at the stored start position with the loop flag. A
    // missing file changes nothing and gives false; otherwise the file
    // becomes FileName and the type PT_Play.
    bool PlayMusic(const QString& fileName);
    // Loads the file and stands paused at the stored start position without
    // sounding first (a member entering while the expert has paused). Same
    // rules as PlayMusic; the type becomes PT_Pause.
    bool LoadMusic(const QString& fileName);
    void PauseMusic();
    // Continues paused music; does nothing to stopped music.
    void ResumeMusic();
    void StopMusic();

    // The state a member who enters late is sent.
    TMusicState State() const;
    // Whether sound is being produced right now.
    bool IsSounding() const;
    // The media player underneath, for tests and measurements.
    const QMediaPlayer* MediaPlayer() const { return FPlayer; }

signals:
    // The player's state, position source or loaded music changed.
    void Changed();

private:
    bool Start(const QString& fileName, bool sounding);
    void ApplyPendingStart();
    void OnMediaStatus();
    void OnError();

    QMediaPlayer* FPlayer = nullptr;
    QAudioOutput* FOutput = nullptr;
    TPlayType FPlayType = PT_Stop;
    QString FFileName;
    bool FIsLoop = false;
    int FStartPostion = 0;
    // The start position still to be applied to the media just loaded, and
    // since when the music counts as running: music that is to sound moves
    // on while its media loads, as the music it follows does.
    std::optional<qint64> FPendingSeek;
    bool FPendingRuns = false;
    QElapsedTimer FPendingClock;
    qint64 PendingTarget() const;
};
