#pragma once

// Works in one folder of an FTP server (the expert photos and their link
// pages): asks whether a file is there, deletes files and uploads files,
// one list of steps per run, on a thread of its own. Passive mode, binary
// transfers, every wait bounded by a time-out; the result comes back on
// the thread of the folder object, so the GUI thread never waits.
//
//   auto* folder = new TFtpPhotoFolder(account, window);
//   connect(folder, &TFtpPhotoFolder::Finished, window, ...);
//   folder->Run({TFtpPhotoStep::Delete("12.jpg"), TFtpPhotoStep::Upload(path, "12.png")});

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

struct TFtpPhotoAccount {
    QString Host;
    int Port = 21;
    QString User;
    QString Password;
    QString Folder = QStringLiteral("expert");
    int ConnectTimeoutMs = 15000;
    int ResponseTimeoutMs = 30000;
    int LowSpeedSeconds = 30; // a transfer below 1 byte/s this long ends
};

struct TFtpPhotoStep {
    enum TKind {
        Connect,         // log in and enter the folder, nothing else
        DeleteIfPresent, // delete the file when the server reports a size for it
        UploadIfAbsent,  // upload only when the server reports no size for it
        Upload           // upload, replacing what is there
    };
    TKind Kind = Connect;
    QString RemoteName; // a bare file name inside the folder
    QString LocalPath;  // the file to upload

    static TFtpPhotoStep Check() { return {Connect, {}, {}}; }
    static TFtpPhotoStep Delete(const QString& name) { return {DeleteIfPresent, name, {}}; }
    static TFtpPhotoStep Put(const QString& local, const QString& name) {
        return {Upload, name, local};
    }
    static TFtpPhotoStep PutIfAbsent(const QString& local, const QString& name) {
        return {UploadIfAbsent, name, local};
    }
};

struct TFtpPhotoResult {
    bool Ok = false;
    // Connected and logged in (a later step may still have failed).
    bool Connected = false;
    // The server refused the account: the password is wrong.
    bool LoginRefused = false;
    QString Error;        // for the user: what failed, never the password
    QStringList Deleted;  // files deleted, in order
    QStringList Uploaded; // files uploaded, in order
};
Q_DECLARE_METATYPE(TFtpPhotoResult)

class TFtpPhotoFolder : public QObject {
    Q_OBJECT
public:
    explicit TFtpPhotoFolder(TFtpPhotoAccount account, QObject* parent = nullptr);

    // Runs the steps in order on a worker thread; the first failure ends
    // the run. One run at a time: false (and nothing started) while busy.
    bool Run(QList<TFtpPhotoStep> steps);
    bool Busy() const { return FBusy; }

    // The same on the calling thread (the worker's body).
    static TFtpPhotoResult RunSteps(const TFtpPhotoAccount& account,
                                    const QList<TFtpPhotoStep>& steps);

signals:
    void Finished(const TFtpPhotoResult& result);

private:
    TFtpPhotoAccount FAccount;
    bool FBusy = false;
};
