#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

// How the file-share windows move bytes: shared files go up by FTP and come
// back by HTTP. The program plugs in the transfer workers; the windows only
// see these reports, always on the GUI thread.

// One shared file to upload into its owner's folder on the FTP server.
struct TShareUploadJob {
    QString Host;
    int Port = 0;
    QString UserName;
    QString UserPwd;
    QString RootDir;
    QString OwnerId;  // the owner's folder under "ShareFiles/"
    QString FileName; // local path
    QString SaveName; // name on the server
    int FileID = 0;
};

// What an upload reports. Begin comes once, Progress with 0..100 (again
// with the same value while bytes keep moving), then exactly one of End and
// Error.
struct TShareUploadReport {
    std::function<void()> Begin;
    std::function<void(int percent)> Progress;
    std::function<void()> End;
    std::function<void()> Error;
};

// One window's download queue: tasks run one at a time in the order added.
class TShareDownloads {
public:
    virtual ~TShareDownloads() = default;
    // Bodies over the queue's size cap, or longer than the listed size when
    // one is known (listedSize > 0), fail and leave no file.
    virtual void AddTask(const QUrl& url, const QString& savePath, qint64 listedSize) = 0;
    // Tasks added whose end has not been reported yet.
    virtual int Pending() const = 0;
};

class TShareTransfers {
public:
    virtual ~TShareTransfers() = default;
    virtual void StartUpload(const TShareUploadJob& job, TShareUploadReport report) = 0;
    // progress(percent) and done(savePath, saved), at the end of each task,
    // run on the GUI thread while the queue lives. Destroying the queue
    // stops what is left.
    virtual std::unique_ptr<TShareDownloads>
    CreateDownloads(std::function<void(int)> progress,
                    std::function<void(const QString& savePath, bool saved)> done) = 0;
};
