#include "WorkerShareTransfers.h"

#include <DownFileThread.h>
#include <FtpClientThread.h>
#include <QCoreApplication>
#include <algorithm>

namespace {
class TWorkerDownloads : public TShareDownloads {
public:
    explicit TWorkerDownloads(std::function<void(int)> progress) : FThread(new TDownFileThread) {
        QObject::connect(FThread, &TDownFileThread::DownProgres, &FContext, std::move(progress));
    }
    // Closing the window cancels the running download (no partial file is
    // left) and drops the queued ones; nothing waits on the network.
    ~TWorkerDownloads() override { delete FThread; }
    void AddTask(const QUrl& url, const QString& savePath, qint64 listedSize) override {
        FThread->AddTask(
            {url.toString(QUrl::FullyEncoded), savePath, std::max<qint64>(0, listedSize)});
    }

private:
    QObject FContext; // progress stops reaching the window with this object
    TDownFileThread* FThread;
};
} // namespace

void TWorkerShareTransfers::StartUpload(const TShareUploadJob& job, TShareUploadReport report) {
    auto* up = new TFtpClientThread;
    up->SetHost(job.Host);
    up->SetPort(job.Port);
    up->SetUserName(job.UserName);
    up->SetUserPwd(job.UserPwd);
    up->SetRootDir(job.RootDir);
    up->SetFileName(job.FileName);
    up->SetSaveName(job.SaveName);
    up->SetUploadType(UT_ShareFile);
    up->SetUserID(job.OwnerId);
    up->SetFileID(job.FileID);
    // The reports outlive any window: they go to the application object's
    // thread, the GUI thread, and the dispatcher decides where they land.
    QObject* gui = QCoreApplication::instance();
    QObject::connect(up, &TFtpClientThread::UploadBegin, gui, report.Begin, Qt::QueuedConnection);
    QObject::connect(up, &TFtpClientThread::UploadProgress, gui, report.Progress,
                     Qt::QueuedConnection);
    QObject::connect(
        up, &TFtpClientThread::UploadEnd, gui, [end = report.End](int) { end(); },
        Qt::QueuedConnection);
    QObject::connect(up, &TFtpClientThread::UploadError, gui, report.Error, Qt::QueuedConnection);
    up->start();
}

std::unique_ptr<TShareDownloads>
TWorkerShareTransfers::CreateDownloads(std::function<void(int)> progress) {
    return std::make_unique<TWorkerDownloads>(std::move(progress));
}
