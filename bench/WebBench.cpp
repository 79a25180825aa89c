// Launch to first paint of a main window, with and without web pages. The
// browser engine costs a few hundred milliseconds when it starts; a window
// whose pages are not open yet must not pay it.
#include <QCoreApplication>
#include <QProcess>
#include "common/BenchMain.h"

#include <benchmark/benchmark.h>
#include <ctime>

namespace {

// The monotonic clock is shared by all processes of the machine, so a reading taken here can be
// subtracted from one taken in the probe. For example, 2 s and 5 ns give 2000000005.
long long NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Starts a new process for each iteration, so every launch pays its own start-up cost. The time
// reported is the one the probe prints, which leaves out its exit and the reading of its output.
void RunProbe(benchmark::State& state, const char* program, const char* mode) {
    const QString path = QStringLiteral(WEB_PROBE_DIR "/") + QString::fromLatin1(program);
    for (auto _ : state) {
        QProcess probe;
        // Error output goes to the console, so standard output holds nothing but the figure parsed
        // below.
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The clock is read while the arguments are built, just before the start, so creating the
        // process is counted.
        probe.start(path, {QString::number(NowNs()), QString::fromLatin1(mode)});
        if (!probe.waitForFinished(60000)) {
            state.SkipWithError("probe did not paint");
            probe.kill();
            // Waits for the killed process to end before the QProcess object is destroyed.
            probe.waitForFinished();
            return;
        }
        bool ok = false;
        const double ns =
            QString::fromLatin1(probe.readAllStandardOutput()).trimmed().toDouble(&ok);
        // Empty or non-numeric output clears ok, and a figure followed by a failing exit code is
        // refused too.
        if (!ok || probe.exitCode() != 0) {
            state.SkipWithError("probe failed");
            return;
        }
        // SetIterationTime takes seconds: 250000000 ns becomes 0.25.
        state.SetIterationTime(ns / 1e9);
    }
}

// Compared with the next case, this shows what linking the web library costs before main() is
// entered.
void BM_Main_PlainProgram(benchmark::State& state) {
    RunProbe(state, "web_paint_probe_bare", "main");
}

void BM_Main_WebLibraryLinked(benchmark::State& state) {
    RunProbe(state, "web_paint_probe", "main");
}

void BM_FirstPaint_PlainWindow(benchmark::State& state) {
    RunProbe(state, "web_paint_probe_bare", "none");
}

void BM_FirstPaint_WebLibraryLinked(benchmark::State& state) {
    RunProbe(state, "web_paint_probe", "none");
}

void BM_FirstPaint_UnopenedWebPage(benchmark::State& state) {
    RunProbe(state, "web_paint_probe", "closed");
}

void BM_FirstPaint_OpenWebPage(benchmark::State& state) {
    RunProbe(state, "web_paint_probe", "open");
}

} // namespace

// UseManualTime makes the benchmark report the probe's figure instead of the time spent in the
// loop.
BENCHMARK(BM_Main_PlainProgram)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Main_WebLibraryLinked)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaint_PlainWindow)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaint_WebLibraryLinked)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaint_UnopenedWebPage)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaint_OpenWebPage)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunBenchmarks<QCoreApplication>(argc, argv);
}
