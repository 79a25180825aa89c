#include "DownFileThread.h"

#include "FileDigest.h"
#include "PyServer.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>

namespace {

QByteArray Body(int n) {
    QByteArray data(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        data[i] = static_cast<char>(i % 251);
    return data;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct TDone {
    QString Url;
    bool Saved;
};

// One download worker with its reports collected on the GUI thread.
struct TDownloads {
    std::unique_ptr<TDownFileThread> Worker = std::make_unique<TDownFileThread>();
    QList<int> Progress;
    QList<TDone> Done;
    QObject Context;
    TDownloads() {
        QObject::connect(Worker.get(), &TDownFileThread::DownProgres, &Context,
                         [this](int p) { Progress << p; });
        QObject::connect(Worker.get(), &TDownFileThread::TaskDone, &Context,
                         [this](const QString& url, bool saved) {
                             Done << TDone{url, saved};
                         });
    }
    bool WaitDone(int count) {
        return WaitUntil([&] { return Done.size() >= count; }, 30000);
    }
};

struct THttpCase {
    const char* Name;
    const char* Path;
    qint64 MaxBytes;
    bool Saved;
    int BodySize;            // of a saved file
    int LastProgress;        // -1: none, as without an announced length
    qint64 TaskMaxBytes = 0; // the size the share list recorded, 0: none
};

class HttpDownloadCases : public ::testing::TestWithParam<THttpCase> {
protected:
    static void SetUpTestSuite() {
        Server = new TPyServer;
        ASSERT_TRUE(Server->Start(QStringLiteral("http_server.py"), {}));
    }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }
    static TPyServer* Server;
};
TPyServer* HttpDownloadCases::Server = nullptr;

// A file is written only for a complete 200 answer; anything else leaves an
// older file of that name as it was.
TEST_P(HttpDownloadCases, SavesOnlyACompleteGoodAnswer) {
    const THttpCase& c = GetParam();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("下载.bin"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older file");
    }
    TDownloads d;
    d.Worker->SetMaxBytes(c.MaxBytes);
    const QString url =
        QStringLiteral("http://127.0.0.1:%1%2").arg(Server->Port()).arg(QLatin1String(c.Path));
    d.Worker->AddTask({url, target, c.TaskMaxBytes});
    ASSERT_TRUE(d.WaitDone(1));
    EXPECT_EQ(d.Done[0].Url, url);
    EXPECT_EQ(d.Done[0].Saved, c.Saved);
    EXPECT_EQ(ReadAll(target), c.Saved ? Body(c.BodySize) : QByteArray("older file"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "a temporary file was left";
    if (c.LastProgress >= 0) {
        ASSERT_FALSE(d.Progress.isEmpty());
        // From 0 % at the start of the body.
        EXPECT_EQ(d.Progress.first(), 0);
        EXPECT_EQ(d.Progress.last(), c.LastProgress);
        EXPECT_LE(d.Progress.size(), 101);
        for (int i = 1; i < d.Progress.size(); ++i)
            EXPECT_GT(d.Progress[i], d.Progress[i - 1]);
    } else {
        EXPECT_TRUE(d.Progress.isEmpty());
    }
}

constexpr qint64 NoCap = TDownFileThread::DefaultMaxBytes;
INSTANTIATE_TEST_SUITE_P(
    Answers, HttpDownloadCases,
    ::testing::Values(THttpCase{"WithLength", "/len/300000", NoCap, true, 300000, 100},
                      THttpCase{"ChunkedWithoutLength", "/chunked/70000", NoCap, true, 70000, -1},
                      THttpCase{"Empty", "/len/0", NoCap, true, 0, -1},
                      THttpCase{"NotFound", "/status/404", NoCap, false, 0, -1},
                      THttpCase{"ServerError", "/status/500", NoCap, false, 0, -1},
                      THttpCase{"RedirectNotFollowed", "/redirect", NoCap, false, 0, -1},
                      THttpCase{"CutShort", "/cut/200000", NoCap, false, 0, 50},
                      THttpCase{"AnnouncedOverCap", "/len/5000", 4000, false, 0, -1},
                      THttpCase{"ChunkedOverCap", "/chunked/50000", 4000, false, 0, -1},
                      THttpCase{"ExactlyAtCap", "/len/4000", 4000, true, 4000, 100},
                      THttpCase{"LongerThanListed", "/len/5000", NoCap, false, 0, -1, 4000},
                      THttpCase{"ChunkedLongerThanListed", "/chunked/50000", NoCap, false, 0, -1,
                                4000},
                      THttpCase{"AsListed", "/len/4000", NoCap, true, 4000, 100, 4000},
                      THttpCase{"ListedOverQueueCap", "/len/5000", 4000, false, 0, -1, 9000}),
    [](const auto& info) { return std::string(info.param.Name); });

// Tasks run one at a time in the order added; a failure does not stop the
// ones after it.
TEST(HttpDownloadQueue, FirstInFirstOutAndAFailureDoesNotStopTheRest) {
    TPyServer server;
    ASSERT_TRUE(server.Start(QStringLiteral("http_server.py"), {}));
    QTemporaryDir dir;
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.Port());
    const QStringList paths{QStringLiteral("/len/200000"), QStringLiteral("/status/404"),
                            QStringLiteral("/len/30"), QStringLiteral("/chunked/10")};
    TDownloads d;
    for (int i = 0; i < paths.size(); ++i)
        d.Worker->AddTask({base + paths[i], dir.filePath(QString::number(i))});
    ASSERT_TRUE(d.WaitDone(paths.size()));
    QStringList order;
    for (const TDone& done : d.Done)
        order << done.Url.mid(base.size()) +
                     (done.Saved ? QStringLiteral(" saved") : QStringLiteral(" failed"));
    EXPECT_EQ(order, (QStringList{"/len/200000 saved", "/status/404 failed", "/len/30 saved",
                                  "/chunked/10 saved"}));
    EXPECT_EQ(ReadAll(dir.filePath("2")), Body(30));
    EXPECT_FALSE(QFile::exists(dir.filePath("1")));
}

// Closing the window ends a download that hangs on the server without
// waiting for it, leaves no partial file and drops what was still queued.
TEST(HttpDownloadQueue, DestroyingDuringAStalledDownloadLeavesNothing) {
    TPyServer server;
    ASSERT_TRUE(server.Start(QStringLiteral("http_server.py"), {}));
    QTemporaryDir dir;
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.Port());
    auto d = std::make_unique<TDownloads>();
    d->Worker->AddTask({base + "/slow/100000", dir.filePath("slow")});
    d->Worker->AddTask({base + "/len/10", dir.filePath("queued")});
    // The first KiB has arrived: the download is under way.
    ASSERT_TRUE(WaitUntil([&] { return !d->Progress.isEmpty(); }, 30000));
    QElapsedTimer clock;
    clock.start();
    d.reset();
    // The server holds the connection for 30 s; closing must not wait for it.
    EXPECT_LT(clock.elapsed(), 10000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Cancel drops the queue and stops the running task; the worker takes new
// tasks afterwards.
TEST(HttpDownloadQueue, CancelThenNewTasksRun) {
    TPyServer server;
    ASSERT_TRUE(server.Start(QStringLiteral("http_server.py"), {}));
    QTemporaryDir dir;
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.Port());
    TDownloads d;
    d.Worker->AddTask({base + "/slow/100000", dir.filePath("slow")});
    d.Worker->AddTask({base + "/len/10", dir.filePath("dropped")});
    ASSERT_TRUE(WaitUntil([&] { return !d.Progress.isEmpty(); }, 30000));
    d.Worker->Cancel();
    ASSERT_TRUE(d.WaitDone(1));
    EXPECT_FALSE(d.Done[0].Saved);
    d.Worker->AddTask({base + "/len/20", dir.filePath("after")});
    ASSERT_TRUE(d.WaitDone(2));
    EXPECT_EQ(d.Done[1].Url, base + "/len/20");
    EXPECT_EQ(ReadAll(dir.filePath("after")), Body(20));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"after"});
}

TEST(FileDigest, DigestOnAPoolThreadReachesTheContextOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("abc");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    EXPECT_EQ(Md5OfFile(path), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5OfFile(dir.filePath("missing")), QString());

    QObject context;
    QString got;
    bool onGui = false;
    Md5OfFileLater(path, &context, [&](const QString& md5) {
        got = md5;
        onGui = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    ASSERT_TRUE(WaitUntil([&] { return !got.isEmpty(); }));
    EXPECT_EQ(got, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_TRUE(onGui);

    bool called = false;
    auto gone = std::make_unique<QObject>();
    Md5OfFileLater(path, gone.get(), [&](const QString&) { called = true; });
    gone.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

} // namespace
