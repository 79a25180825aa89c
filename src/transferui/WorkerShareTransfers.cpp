#include "WorkerShareTransfers.h"

#include <DownFileThread.h>
#include <FtpClientThread.h>
#include <QCoreApplication>
#include <algorithm>

namespace {
class TWorkerDownloads : public TShareDownloads {
public:
    TWorkerDownloads(std::function<void(int)> progress,
                     std::function<void(const QString&, bool)> done)
        : FThread(new TDownFileThread) {
        QObject::connect(FThread, &TDownFileThread::DownProgres, &FContext, std::move(progress));
        QObject::connect(
            FThread, &TDownFileThread::TaskDone, &FContext,
            [this, done = std::move(done)](const QString&, bool saved, const QString& savePath) {
                --FPending;
                if (done)
                    done(savePath, saved);
            });
    }
    // Stops the running download (no partial file is left) and drops the
    // queued ones; nothing waits on the network.
    ~TWorkerDownloads() override { delete FThread; }
    void AddTask(const QUrl& url, const QString& savePath, qint64 listedSize) override {
        ++FPending;
        FThread->AddTask(
            {url.toString(QUrl::FullyEncoded), savePath, std::max<qint64>(0, listedSize)});
    }
    int Pending() const override { return FPending; }

private:
    QObject FContext; // reports stop reaching anyone with this object
    TDownFileThread* FThread;
    int FPending = 0;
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
TWorkerShareTransfers::CreateDownloads(std::function<void(int)> progress,
                                       std::function<void(const QString&, bool)> done) {
    return std::make_unique<TWorkerDownloads>(std::move(progress), std::move(done));
}
