#pragma once

// Uploads one local file to the service's FTP server on a thread of its own.
//
//   auto* up = new TFtpClientThread;          // frees itself when done
//   up->SetHost(...); SetPort, SetUserName, SetUserPwd, SetRootDir,
//   SetFileName(local path), SetSaveName(bare remote name), SetUploadType,
//   SetRoomID / SetUserID / SetFileID as the type needs;
//   connect(up, &TFtpClientThread::UploadEnd, window, ...);   // queued
//   up->start();
//
// Reports (signals, emitted on the worker thread, so they reach a receiver
// on the GUI thread queued and carry copies):
//   RoomImgUploaded(fileName, roomId)   WM_RoomImgUploaded, 2025
//   ImImgUploaded(fileName, userId)     WM_ImImgUploaded,   2026
//   UploadBegin()                       WM_UploadBegin,     2028, once
//   UploadProgress(percent)             WM_UploadProgress,  2029, on each
//                                       new percentage, and again at least
//                                       once a second while bytes move
//   UploadEnd(fileId)                   WM_UploadEnd,       2030
//   UploadError()                       WM_UploadError,     2031, once, after
//                                       the last failed attempt
// At most three attempts: passive first, then active. Pictures go into
// RootDir + "images/" (never created, the server provides it); shared files
// into RootDir + "ShareFiles/<UserID>/" (created on demand). There is no
// cancel: the upload ends by itself within the time-outs.

#include "UploadType.h"

#include <QElapsedTimer>
#include <QString>
#include <QThread>

struct TFtpTimeouts {
    int ConnectMs = 15000;    // TCP connect and FTP greeting/login
    int ResponseMs = 30000;   // any one FTP command's answer
    int LowSpeedSeconds = 30; // a transfer below 1 byte/s this long ends
};

class TFtpClientThread : public QThread {
    Q_OBJECT
public:
    // A transfer too slow to reach the next percentage still reports this
    // often while bytes move, so the receiver knows it is alive.
    static constexpr int ProgressRepeatMs = 1000;

    explicit TFtpClientThread(QObject* parent = nullptr);
    ~TFtpClientThread() override;

    QString Host() const { return FHost; }
    void SetHost(const QString& v) { FHost = v; }
    int Port() const { return FPort; }
    void SetPort(int v) { FPort = v; }
    QString UserName() const { return FUserName; }
    void SetUserName(const QString& v) { FUserName = v; }
    void SetUserPwd(const QString& v) { FUserPwd = v; }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& v) { FFileName = v; }
    QString SaveName() const { return FSaveName; }
    void SetSaveName(const QString& v) { FSaveName = v; }
    QString RootDir() const { return FRootDir; }
    void SetRootDir(const QString& v) { FRootDir = v; }
    int RoomID() const { return FRoomID; }
    void SetRoomID(int v) { FRoomID = v; }
    QString UserID() const { return FUserID; }
    void SetUserID(const QString& v) { FUserID = v; }
    int FileID() const { return FFileID; }
    void SetFileID(int v) { FFileID = v; }
    TUploadType UploadType() const { return FUploadType; }
    void SetUploadType(TUploadType v) { FUploadType = v; }
    void SetTimeouts(const TFtpTimeouts& v) { FTimeouts = v; }
    // The wait between storing a picture and reporting it, so the web
    // server serves the whole file when the receivers ask for it.
    void SetPictureSettleMs(int v) { FPictureSettleMs = v; }

signals:
    void RoomImgUploaded(const QString& fileName, int roomId);
    void ImImgUploaded(const QString& fileName, const QString& userId);
    void UploadBegin();
    void UploadProgress(int percent);
    void UploadEnd(int fileId);
    void UploadError();

protected:
    void run() override;

private:
    void DoUpload(bool passive);
    bool Attempt(bool passive, QString* error);
    void OnProgress(qint64 done);

    QString FFileName;
    QString FRootDir;
    int FPort = 21;
    QString FHost;
    QString FUserName;
    QString FUserPwd;
    QString FSaveName;
    int FRoomID = 0;
    TUploadType FUploadType = UT_RoomImg;
    QString FUserID;
    qint64 FMaxProgres = 0;
    int FFileID = 0;
    int FTryTimes = 0;
    int FLastPercent = -1;
    qint64 FLastReportedBytes = 0;
    QElapsedTimer FLastReport;
    int FPictureSettleMs = 3000;
    TFtpTimeouts FTimeouts;

    friend struct TFtpTransferCallbacks;
};
