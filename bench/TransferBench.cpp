// Throughput of the upload and download workers against the curl command
// line on the same file and servers, in the same run. Counters:
//   vs_curl         this worker's throughput ÷ curl's (goal ≥ 0.8)
//   rss_growth_MiB  peak resident memory growth during the transfer (≤ 16)
//   progress        progress reports of the transfer (≤ 101)
//   gui_stall_ms    the GUI thread's longest gap between 5-ms ticks (≤ 20)
// LUMORA_TRANSFER_BENCH_MIB sets the file size (default 256).

#include "DownFileThread.h"
#include "FtpClientThread.h"
#include "PyServer.h"
#include "common/BenchMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

qint64 FileMiB() {
    const int mib = qEnvironmentVariableIntValue("LUMORA_TRANSFER_BENCH_MIB");
    return mib > 0 ? mib : 256;
}

// Peak resident memory, reset before each measurement.
void ResetPeakKiB() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
qint64 ReadStatusKiB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(static_cast<int>(qstrlen(key)))
                .trimmed()
                .split(' ')
                .value(0)
                .toLongLong();
    return 0;
}

// One folder with the big file, an FTP and an HTTP server over it, and a
// netrc file so curl never sees the password on its command line.
struct TBenchSite {
    QTemporaryDir Dir;
    TPyServer Ftp, Http;
    QString Root, BigFile, Netrc;
    bool Ok = false;

    TBenchSite() {
        Root = Dir.filePath(QStringLiteral("root"));
        QDir().mkpath(Root + QStringLiteral("/ShareFiles"));
        BigFile = Root + QStringLiteral("/big.bin");
        QFile big(BigFile);
        if (!big.open(QIODevice::WriteOnly))
            return;
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>((i * 131) >> 3);
        for (qint64 i = 0; i < FileMiB(); ++i)
            big.write(block);
        big.close();
        Netrc = Dir.filePath(QStringLiteral("netrc"));
        QFile netrc(Netrc);
        if (!netrc.open(QIODevice::WriteOnly))
            return;
        netrc.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        netrc.write(QStringLiteral("machine 127.0.0.1 login %1 password %2\n")
                        .arg(QString::fromLatin1(TPyServer::FtpUser),
                             QString::fromLatin1(TPyServer::FtpPassword))
                        .toUtf8());
        netrc.close();
        Ok = Ftp.Start(QStringLiteral("ftp_server.py"), {Root}) &&
             Http.Start(QStringLiteral("http_server.py"), {Root});
    }
};

TBenchSite& Site() {
    static TBenchSite site;
    return site;
}

double CurlUploadBps = 0;
double CurlDownloadBps = 0;

// Measures the GUI thread's longest gap between timer ticks.
struct TStallProbe {
    QTimer Timer;
    QElapsedTimer Clock;
    qint64 Last = 0, Worst = 0;
    TStallProbe() {
        Timer.setInterval(5);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            const qint64 now = Clock.elapsed();
            Worst = std::max(Worst, now - Last);
            Last = now;
        });
        Clock.start();
        Timer.start();
    }
};

bool RunCurl(const QStringList& args) {
    QProcess curl;
    curl.start(QStringLiteral("curl"), args);
    return curl.waitForFinished(600000) && curl.exitStatus() == QProcess::NormalExit &&
           curl.exitCode() == 0;
}

// Times the curl command line with these arguments; its throughput is the
// yardstick of the worker measured next.
void MeasureCurl(benchmark::State& state, const QStringList& args, double* bps) {
    if (!Site().Ok)
        return state.SkipWithError("servers did not start");
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (!RunCurl(args))
            return state.SkipWithError("curl failed");
        seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
    }
    const double bytes = FileMiB() * 1048576.0;
    state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
    *bps = bytes / seconds;
}

// One transfer by a worker: Start begins it and arranges for Loop to quit
// at its end, setting Ok when it succeeded and counting its progress reports.
struct TWorkerRun {
    QEventLoop Loop;
    bool Ok = false;
    int Progress = 0;
};

void MeasureWorker(benchmark::State& state, double curlBps,
                   const std::function<void(TWorkerRun&)>& start) {
    if (!Site().Ok)
        return state.SkipWithError("servers did not start");
    double seconds = 0;
    int progress = 0;
    qint64 growthKiB = 0, stall = 0;
    for (auto _ : state) {
        TWorkerRun run;
        ResetPeakKiB();
        const qint64 before = ReadStatusKiB("VmRSS:");
        TStallProbe probe;
        QElapsedTimer clock;
        clock.start();
        start(run);
        run.Loop.exec();
        seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        growthKiB = ReadStatusKiB("VmHWM:") - before;
        stall = probe.Worst;
        progress = run.Progress;
        if (!run.Ok)
            return state.SkipWithError("transfer failed");
    }
    const double bytes = FileMiB() * 1048576.0;
    state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
    state.counters["progress"] = progress;
    state.counters["rss_growth_MiB"] = growthKiB / 1024.0;
    state.counters["gui_stall_ms"] = static_cast<double>(stall);
    if (curlBps > 0)
        state.counters["vs_curl"] = (bytes / seconds) / curlBps;
}

void BM_FtpUpload_CurlCli(benchmark::State& state) {
    MeasureCurl(state,
                {"-s", "--netrc-file", Site().Netrc, "--ftp-create-dirs", "-T", Site().BigFile,
                 QStringLiteral("ftp://127.0.0.1:%1/ShareFiles/cli/up.bin").arg(Site().Ftp.Port())},
                &CurlUploadBps);
}

void BM_FtpUpload_Worker(benchmark::State& state) {
    // The worker deletes itself once it has reported; the run may not own it.
    MeasureWorker(state, CurlUploadBps, [](TWorkerRun& run) {
        auto* up = new TFtpClientThread;
        up->SetHost(QStringLiteral("127.0.0.1"));
        up->SetPort(Site().Ftp.Port());
        up->SetUserName(QString::fromLatin1(TPyServer::FtpUser));
        up->SetUserPwd(QString::fromLatin1(TPyServer::FtpPassword));
        up->SetRootDir(QStringLiteral("/"));
        up->SetFileName(Site().BigFile);
        up->SetSaveName(QStringLiteral("up.bin"));
        up->SetUserID(QStringLiteral("worker"));
        up->SetUploadType(UT_ShareFile);
        QObject::connect(up, &TFtpClientThread::UploadProgress, &run.Loop,
                         [&run](int) { ++run.Progress; });
        QObject::connect(up, &TFtpClientThread::UploadEnd, &run.Loop, [&run] { run.Ok = true; });
        QObject::connect(up, &QObject::destroyed, &run.Loop, &QEventLoop::quit);
        up->start();
    });
}

void BM_HttpDownload_CurlCli(benchmark::State& state) {
    MeasureCurl(state,
                {"-s", "-f", "-o", Site().Dir.filePath(QStringLiteral("cli-down.bin")),
                 QStringLiteral("http://127.0.0.1:%1/big.bin").arg(Site().Http.Port())},
                &CurlDownloadBps);
}

void BM_HttpDownload_Worker(benchmark::State& state) {
    std::unique_ptr<TDownFileThread> worker;
    MeasureWorker(state, CurlDownloadBps, [&worker](TWorkerRun& run) {
        worker = std::make_unique<TDownFileThread>();
        QObject::connect(worker.get(), &TDownFileThread::DownProgres, &run.Loop,
                         [&run](int) { ++run.Progress; });
        QObject::connect(worker.get(), &TDownFileThread::TaskDone, &run.Loop,
                         [&run](const QString&, bool saved) {
                             run.Ok = saved;
                             run.Loop.quit();
                         });
        worker->AddTask({QStringLiteral("http://127.0.0.1:%1/big.bin").arg(Site().Http.Port()),
                         Site().Dir.filePath(QStringLiteral("worker-down.bin"))});
    });
}

} // namespace

// Each pair runs curl first so the worker's counter can compare.
BENCHMARK(BM_FtpUpload_CurlCli)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FtpUpload_Worker)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HttpDownload_CurlCli)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HttpDownload_Worker)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunBenchmarks<QCoreApplication>(argc, argv);
}
