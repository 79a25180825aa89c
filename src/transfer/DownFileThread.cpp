#include "DownFileThread.h"

#include "Log.h"

#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <atomic>
#include <memory>

// Lives on the download thread and does the network work there.
class TDownWorker : public QObject {
public:
    static constexpr qint64 ReadBufferBytes = 2 << 20;

    explicit TDownWorker(TDownFileThread* owner) : FOwner(owner) {}

    std::atomic<qint64> MaxBytes{TDownFileThread::DefaultMaxBytes};
    std::atomic<int> StallTimeoutMs{30000};

    // Starts the next queued task unless one is running.
    void Next() {
        if (FReply)
            return;
        TDownTaskItem task;
        if (!FOwner->TakeTask(&task))
            return;
        Start(task);
    }

    void Abort() {
        if (FReply)
            Finish(false, QStringLiteral("cancelled"));
    }

    void DropNetwork() {
        Abort();
        FNam.reset();
    }

private:
    void Start(const TDownTaskItem& task) {
        if (!FNam)
            FNam = std::make_unique<QNetworkAccessManager>();
        FTask = task;
        FLimit = MaxBytes.load();
        if (task.MaxBytes > 0)
            FLimit = std::min(FLimit, task.MaxBytes);
        FMaxProgres = 0;
        FLastPercent = -1;
        FFile = std::make_unique<QSaveFile>(task.SaveName);
        const QUrl url(task.URL);
        if (!url.isValid() ||
            (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
            !FFile->open(QIODevice::WriteOnly)) {
            FFile.reset();
            Report(false, QStringLiteral("bad address or unwritable file"));
            QMetaObject::invokeMethod(
                this, [this] { Next(); }, Qt::QueuedConnection);
            return;
        }
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(StallTimeoutMs.load());
        FReply = FNam->get(request);
        // Without a bound the network thread buffers the whole body when
        // the disk is slower than loopback; with one it waits for us.
        FReply->setReadBufferSize(ReadBufferBytes);
        QObject::connect(FReply, &QNetworkReply::metaDataChanged, this, [this] { OnHeaders(); });
        QObject::connect(FReply, &QNetworkReply::readyRead, this, [this] { OnData(); });
        QObject::connect(FReply, &QNetworkReply::finished, this, [this] { OnFinished(); });
    }

    int Status() const {
        return FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    void OnHeaders() {
        if (!FReply)
            return;
        const QVariant length = FReply->header(QNetworkRequest::ContentLengthHeader);
        FMaxProgres = length.isValid() ? length.toLongLong() : 0;
        if (FMaxProgres > FLimit)
            Finish(false, QStringLiteral("announced size over the limit"));
    }

    void OnData() {
        if (!FReply)
            return;
        if (Status() != 200) {
            FReply->readAll(); // an error page or redirect body never reaches the file
            return;
        }
        // One buffer for the whole download: no allocation per chunk.
        if (FBuffer.isEmpty())
            FBuffer.resize(256 * 1024);
        qint64 got = 0;
        while ((got = FReply->read(FBuffer.data(), FBuffer.size())) > 0) {
            FReceived += got;
            if (FReceived > FLimit) {
                Finish(false, QStringLiteral("body over the size limit"));
                return;
            }
            if (FFile->write(FBuffer.constData(), got) != got) {
                Finish(false, QStringLiteral("cannot write the local file"));
                return;
            }
        }
        // Counted here rather than from downloadProgress, which Qt thins out
        // in time and could leave a slow start unreported.
        OnProgress(FReceived);
    }

    void OnProgress(qint64 received) {
        if (FMaxProgres <= 0 || received <= 0)
            return;
        const int percent = static_cast<int>(
            std::min<qint64>(100, (received * 100 + FMaxProgres - 1) / FMaxProgres));
        if (percent == FLastPercent)
            return;
        FLastPercent = percent;
        emit FOwner->DownProgres(percent);
    }

    void OnFinished() {
        if (!FReply)
            return;
        OnData();
        if (!FReply)
            return;
        const bool good = FReply->error() == QNetworkReply::NoError && Status() == 200 &&
                          (FMaxProgres <= 0 || FReceived == FMaxProgres);
        Finish(good, good ? QString()
                          : QStringLiteral("HTTP %1 %2").arg(Status()).arg(FReply->errorString()));
    }

    void Finish(bool good, const QString& why) {
        QNetworkReply* reply = FReply;
        FReply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        bool saved = false;
        if (good)
            saved = FFile->commit();
        else
            FFile->cancelWriting();
        FFile.reset();
        FReceived = 0;
        Report(saved, why);
        QMetaObject::invokeMethod(
            this, [this] { Next(); }, Qt::QueuedConnection);
    }

    void Report(bool saved, const QString& why) {
        if (!saved)
            qCDebug(lcLumora).noquote()
                << QStringLiteral("[TDownFileThread]: download failed:") << why;
        emit FOwner->TaskDone(FTask.URL, saved);
    }

    TDownFileThread* FOwner;
    std::unique_ptr<QNetworkAccessManager> FNam;
    QNetworkReply* FReply = nullptr;
    std::unique_ptr<QSaveFile> FFile;
    TDownTaskItem FTask;
    qint64 FMaxProgres = 0;
    qint64 FLimit = TDownFileThread::DefaultMaxBytes; // of the running task
    qint64 FReceived = 0;
    int FLastPercent = -1;
    QByteArray FBuffer;
};

TDownFileThread::TDownFileThread(QObject* parent)
    : QThread(parent), FWorker(new TDownWorker(this)) {
    FWorker->moveToThread(this);
    start();
}

TDownFileThread::~TDownFileThread() {
    Cancel();
    quit();
    wait();
    delete FWorker;
}

void TDownFileThread::run() {
    exec();
    // The network objects belong to this thread: they go before it ends.
    FWorker->DropNetwork();
}

void TDownFileThread::AddTask(const TDownTaskItem& task) {
    {
        QMutexLocker lock(&FLock);
        FTaskList.push_back(task);
    }
    QMetaObject::invokeMethod(
        FWorker, [w = FWorker] { w->Next(); }, Qt::QueuedConnection);
}

void TDownFileThread::Cancel() {
    {
        QMutexLocker lock(&FLock);
        FTaskList.clear();
    }
    QMetaObject::invokeMethod(
        FWorker, [w = FWorker] { w->Abort(); }, Qt::QueuedConnection);
}

void TDownFileThread::SetMaxBytes(qint64 bytes) {
    FWorker->MaxBytes = bytes;
}

void TDownFileThread::SetStallTimeoutMs(int ms) {
    FWorker->StallTimeoutMs = ms;
}

bool TDownFileThread::TakeTask(TDownTaskItem* task) {
    QMutexLocker lock(&FLock);
    if (FTaskList.empty())
        return false;
    *task = std::move(FTaskList.front());
    FTaskList.pop_front();
    return true;
}
