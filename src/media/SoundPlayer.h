#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class QSoundEffect;

// Plays the notification sounds (WAV) asynchronously. A missing or broken
// file, or a machine without an audio device, plays nothing: a sound is a
// courtesy, never a reason to fail or to fill the log. One effect is kept
// per file and reused, so a burst of messages does not reload the file; a
// file that failed to load is tried again only after it has changed.
class TSoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit TSoundPlayer(QObject* parent = nullptr);

    void Play(const QString& file);

    // The effect kept for a file, or nullptr when none was made (the file
    // was missing or never played).
    const QSoundEffect* Effect(const QString& file) const;

    // Qt Multimedia picks its backend on first use, from QT_MEDIA_BACKEND.
    // The FFmpeg backend of this Qt crashes without an audio device, so the
    // client asks for GStreamer unless the user chose otherwise. Call before
    // the first multimedia object is made.
    static void PreferGStreamerBackend();

private:
    void ReportOnce(const QString& file, const char* why);

    QHash<QString, QSoundEffect*> FEffects;
    QHash<QString, QString> FStamps; // modification time and size at loading
    QSet<QString> FReported;
};
