// Speed and memory of the message pane. Goals: 1,000 fragments appended in
// one burst and laid out within 150 ms; one live append to a pane holding
// 1,000 messages within 2 ms; 15 panes of 1,000 messages within 150 MB RSS
// and 30 within 200 MB for the whole process (reported as RSS_MB).
#include "MessageHtml.h"
#include "MessagePane.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTextDocument>
#include "common/BenchMain.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

const QString Font = QStringLiteral(
    R"({"name":"宋体","size":10,"color":8388736,"bold":false,"italic":false,"underline":false})");

QString Message(int i) {
    const QString text =
        QStringLiteral("第%1条 铜期货今日走势偏强，注意 5 分钟线的支撑位 http://example.com/a%1 然后看成交量")
            .arg(i);
    return MakeMessageHtml(i % 3 == 0 ? 2 : 1, false, QStringLiteral("用户%1").arg(i % 17),
                           QStringLiteral("10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')),
                           TextToHtml(text, true), Font);
}

QStringList Messages(int n) {
    QStringList list;
    list.reserve(n);
    for (int i = 0; i < n; ++i)
        list.append(Message(i));
    return list;
}

// Lays the whole document out, as showing or scrolling the pane would.
void LayOut(TMessagePane& pane) {
    benchmark::DoNotOptimize(pane.document()->documentLayout()->documentSize());
}

double RssMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void BM_PaneBurst1000(benchmark::State& state) {
    const QStringList messages = Messages(1000);
    for (auto _ : state) {
        state.PauseTiming();
        auto pane = std::make_unique<TMessagePane>();
        pane->resize(600, 400);
        pane->show();
        QApplication::processEvents();
        state.ResumeTiming();
        pane->AppendHtmlBurst(messages);
        LayOut(*pane);
        pane->ScrollToEnd();
        state.PauseTiming();
        pane.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PaneBurst1000)->Unit(benchmark::kMillisecond);

// The parts of a burst: the document edit alone, and the layout alone.
void BM_PaneBurstInsertOnly(benchmark::State& state) {
    const QStringList messages = Messages(1000);
    for (auto _ : state) {
        state.PauseTiming();
        auto pane = std::make_unique<TMessagePane>();
        pane->resize(600, 400);
        state.ResumeTiming();
        pane->AppendHtmlBurst(messages);
        state.PauseTiming();
        pane.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PaneBurstInsertOnly)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_PaneLayoutOnly1000(benchmark::State& state) {
    const QStringList messages = Messages(1000);
    for (auto _ : state) {
        state.PauseTiming();
        auto pane = std::make_unique<TMessagePane>();
        pane->resize(600, 400);
        pane->AppendHtmlBurst(messages);
        state.ResumeTiming();
        LayOut(*pane);
        state.PauseTiming();
        pane.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PaneLayoutOnly1000)->Iterations(5)->Unit(benchmark::kMillisecond);

// The same burst written one fragment at a time, as a naive pane would.
void BM_PaneOneByOne1000(benchmark::State& state) {
    const QStringList messages = Messages(1000);
    for (auto _ : state) {
        state.PauseTiming();
        auto pane = std::make_unique<TMessagePane>();
        pane->resize(600, 400);
        pane->show();
        QApplication::processEvents();
        state.ResumeTiming();
        for (const QString& m : messages)
            pane->AppendHtml(m);
        LayOut(*pane);
        pane->ScrollToEnd();
        state.PauseTiming();
        pane.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PaneOneByOne1000)->Unit(benchmark::kMillisecond);

void BM_PaneLiveAppendAt1000(benchmark::State& state) {
    const QStringList messages = Messages(1000);
    TMessagePane pane;
    pane.resize(600, 400);
    pane.show();
    pane.AppendHtmlBurst(messages);
    LayOut(pane);
    int n = 0;
    for (auto _ : state) {
        if (++n % 200 == 0) { // keep the pane near 1,000 messages
            state.PauseTiming();
            pane.ClearPane();
            pane.AppendHtmlBurst(messages);
            LayOut(pane);
            state.ResumeTiming();
        }
        WriteHtmlToBrowser(&pane, messages[n % 1000], true);
        LayOut(pane);
    }
}
BENCHMARK(BM_PaneLiveAppendAt1000)->Unit(benchmark::kMicrosecond);

// Panes of 1,000 messages each: 15 (three rooms' worth) and 30 (six rooms).
void BM_PanesMemory(benchmark::State& state) {
    const QStringList messages = Messages(1000);
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<std::unique_ptr<TMessagePane>> panes;
        for (int i = 0; i < count; ++i) {
            panes.push_back(std::make_unique<TMessagePane>());
            panes.back()->resize(600, 400);
            panes.back()->show();
            panes.back()->AppendHtmlBurst(messages);
            LayOut(*panes.back());
            panes.back()->ScrollToEnd();
        }
        QApplication::processEvents();
        state.counters["RSS_MB"] = RssMb();
    }
}
BENCHMARK(BM_PanesMemory)->Arg(15)->Arg(30)->Iterations(1)->Unit(benchmark::kMillisecond);

// One message made of a single very long word (pasted or hostile text).
void BM_PaneLongWord(benchmark::State& state) {
    const QString word(state.range(0), u'w');
    const QString spaced = state.range(1) ? QString(word).replace(QStringLiteral("wwwwwwwwww"), QStringLiteral("wwwwwwwww ")) : word;
    for (auto _ : state) {
        TMessagePane pane;
        pane.resize(600, 400);
        pane.show();
        pane.AppendHtml(spaced);
        LayOut(pane);
    }
}
BENCHMARK(BM_PaneLongWord)->Args({5000, 0})->Args({20000, 0})->Args({20000, 1})->Args({100000, 0})->Args({100000, 1})->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv, true);
}
