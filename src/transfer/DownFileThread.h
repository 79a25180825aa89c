#pragma once

// Downloads files over HTTP for one window, first in first out, one at a
// time, on a thread of its own (libcurl: several times the throughput of
// QNetworkAccessManager on a fast link).
//
//   FDown = new TDownFileThread(this);   // starts at once; lives with the window
//   connect(FDown, &TDownFileThread::DownProgres, this, &Window::ShowPercent);
//   FDown->AddTask({url, localPath});   // any thread; returns at once
//   FDown->Cancel();                    // drops queued tasks, stops the running one
//   // destroying it (with the window) cancels too and never blocks on the network
//
// Reports (queued to receivers on the GUI thread):
//   DownProgres(percent)   WM_DownProgres, 2025: only when the server
//                          announced the length; equal values not repeated
//   TaskDone(url, saved, savePath)  the end of a task: whether the file was
//                          saved, and where
// The file is written through QSaveFile and committed only for a complete
// 200 answer: an error page, a redirect (never followed), a cut body, a
// body over MaxBytes or a cancelled download leave no file behind and an
// older file of that name untouched.

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <deque>

struct TDownTaskItem {
    QString URL;
    QString SaveName; // full local path to write
    // The size the offering side recorded; a longer body is refused. 0: only
    // the queue's cap applies.
    qint64 MaxBytes = 0;
};

class TDownFileThread : public QThread {
    Q_OBJECT
public:
    static constexpr qint64 DefaultMaxBytes = qint64(4) << 30; // 4 GiB

    explicit TDownFileThread(QObject* parent = nullptr);
    ~TDownFileThread() override;

    void AddTask(const TDownTaskItem& task);
    void Cancel();

    // Larger bodies are refused; set before adding tasks.
    void SetMaxBytes(qint64 bytes);
    // A download that receives nothing for this long (whole seconds, at
    // least one) ends as failed.
    void SetStallTimeoutMs(int ms);

signals:
    void DownProgres(int percent);
    void TaskDone(const QString& url, bool saved, const QString& savePath);

protected:
    void run() override;

private:
    struct TTransfer;
    // False when the thread is to end.
    bool WaitForTask(TDownTaskItem* task);
    void RunTask(const TDownTaskItem& task);
    bool Perform(TTransfer& t, const QByteArray& url, QString* why);
    void Wake();

    QMutex FLock;
    QWaitCondition FTaskAdded;
    std::deque<TDownTaskItem> FTaskList;
    bool FQuit = false;
    void* FMulti = nullptr; // the running transfer's CURLM, under FLock
    std::atomic<bool> FCancel{false};
    std::atomic<qint64> FMaxBytes{DefaultMaxBytes};
    std::atomic<int> FStallTimeoutMs{30000};
};
