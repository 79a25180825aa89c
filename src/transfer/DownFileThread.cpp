#include "DownFileThread.h"

#include "CurlGlobal.h"
#include "Log.h"

#include <QMutexLocker>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace {

struct TCurlMultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

long StatusOf(CURL* easy) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

} // namespace

// One download in progress; the write callback sees only this.
struct TDownFileThread::TTransfer {
    TDownFileThread* Owner = nullptr;
    CURL* Easy = nullptr;
    QSaveFile* File = nullptr;
    qint64 Limit = 0;
    qint64 Length = -1; // announced by the server, -1: not announced
    qint64 Received = 0;
    int LastPercent = -1;
    bool HeadersSeen = false;
    QString Why; // why the write callback stopped the transfer

    // Body bytes. Returning less than given stops the transfer.
    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<TTransfer*>(user);
        const size_t n = size * count;
        if (!t->HeadersSeen) {
            t->HeadersSeen = true;
            if (StatusOf(t->Easy) != 200) {
                // An error page or a redirect never reaches the file.
                t->Why = QStringLiteral("HTTP %1").arg(StatusOf(t->Easy));
                return 0;
            }
            curl_off_t length = -1;
            curl_easy_getinfo(t->Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            t->Length = length;
            if (t->Length > t->Limit) {
                t->Why = QStringLiteral("announced size over the limit");
                return 0;
            }
            // A download of announced size starts at 0 %.
            if (t->Length > 0) {
                t->LastPercent = 0;
                emit t->Owner->DownProgres(0);
            }
        }
        t->Received += static_cast<qint64>(n);
        if (t->Received > t->Limit) {
            t->Why = QStringLiteral("body over the size limit");
            return 0;
        }
        if (t->File->write(data, static_cast<qint64>(n)) != static_cast<qint64>(n)) {
            t->Why = QStringLiteral("cannot write the local file");
            return 0;
        }
        t->Progress();
        return n;
    }

    void Progress() {
        if (Length <= 0 || Received <= 0)
            return;
        const int percent =
            static_cast<int>(std::min<qint64>(100, (Received * 100 + Length - 1) / Length));
        if (percent == LastPercent)
            return;
        LastPercent = percent;
        emit Owner->DownProgres(percent);
    }
};

TDownFileThread::TDownFileThread(QObject* parent) : QThread(parent) {
    InitCurlOnce();
    start();
}

TDownFileThread::~TDownFileThread() {
    {
        QMutexLocker lock(&FLock);
        FQuit = true;
        FTaskList.clear();
        FCancel = true;
        FTaskAdded.wakeAll();
    }
    Wake();
    // The running transfer ends at once on the wake-up: nothing here waits
    // for the network.
    wait();
}

void TDownFileThread::AddTask(const TDownTaskItem& task) {
    QMutexLocker lock(&FLock);
    FTaskList.push_back(task);
    FTaskAdded.wakeAll();
}

void TDownFileThread::Cancel() {
    {
        QMutexLocker lock(&FLock);
        FTaskList.clear();
        FCancel = true;
    }
    Wake();
}

void TDownFileThread::Wake() {
    QMutexLocker lock(&FLock);
    if (FMulti)
        curl_multi_wakeup(static_cast<CURLM*>(FMulti));
}

void TDownFileThread::SetMaxBytes(qint64 bytes) {
    FMaxBytes = bytes;
}

void TDownFileThread::SetStallTimeoutMs(int ms) {
    FStallTimeoutMs = ms;
}

bool TDownFileThread::WaitForTask(TDownTaskItem* task) {
    QMutexLocker lock(&FLock);
    while (FTaskList.empty() && !FQuit)
        FTaskAdded.wait(&FLock);
    if (FQuit)
        return false;
    *task = std::move(FTaskList.front());
    FTaskList.pop_front();
    // A cancel before this task was taken concerned the tasks before it.
    FCancel = false;
    return true;
}

void TDownFileThread::run() {
    TDownTaskItem task;
    while (WaitForTask(&task))
        RunTask(task);
}

void TDownFileThread::RunTask(const TDownTaskItem& task) {
    QString why;
    bool saved = false;
    QSaveFile file(task.SaveName);
    const QUrl url(task.URL);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        !file.open(QIODevice::WriteOnly)) {
        why = QStringLiteral("bad address or unwritable file");
    } else {
        TTransfer t;
        t.Owner = this;
        t.File = &file;
        t.Limit = FMaxBytes.load();
        if (task.MaxBytes > 0)
            t.Limit = std::min(t.Limit, task.MaxBytes);
        if (Perform(t, url.toEncoded(), &why))
            saved = file.commit();
        else
            file.cancelWriting();
    }
    if (!saved)
        qCDebug(lcLumora).noquote() << QStringLiteral("[TDownFileThread]: download failed:") << why;
    emit TaskDone(task.URL, saved, task.SaveName);
}

// Runs one transfer on a multi handle, so Cancel and destruction can wake
// it at once even while the server sends nothing.
bool TDownFileThread::Perform(TTransfer& t, const QByteArray& url, QString* why) {
    std::unique_ptr<CURL, TCurlEasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, TCurlMultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) {
        *why = QStringLiteral("no transfer handle");
        return false;
    }
    CURL* e = easy.get();
    t.Easy = e;
    const long stallSeconds = std::max(1, (FStallTimeoutMs.load() + 999) / 1000);
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &TTransfer::Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, stallSeconds);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    curl_multi_add_handle(multi.get(), e);
    {
        QMutexLocker lock(&FLock);
        FMulti = multi.get();
    }
    CURLcode result = CURLE_OK;
    bool done = false, cancelled = false;
    while (!done) {
        if (FCancel) {
            cancelled = true;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
            if (msg->msg == CURLMSG_DONE) {
                result = msg->data.result;
                done = true;
            }
        if (!done && running == 0)
            break;
        if (!done)
            curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
    }
    {
        QMutexLocker lock(&FLock);
        FMulti = nullptr;
    }
    const long status = StatusOf(e);
    curl_multi_remove_handle(multi.get(), e);
    if (cancelled) {
        *why = QStringLiteral("cancelled");
        return false;
    }
    if (!t.Why.isEmpty()) {
        *why = t.Why;
        return false;
    }
    if (!done || result != CURLE_OK) {
        *why = QString::fromUtf8(curl_easy_strerror(result));
        return false;
    }
    if (status != 200) {
        *why = QStringLiteral("HTTP %1").arg(status);
        return false;
    }
    if (t.Length >= 0 && t.Received != t.Length) {
        *why = QStringLiteral("body shorter than announced");
        return false;
    }
    return true;
}
