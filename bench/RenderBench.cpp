// Fragment builders and the sanitiser every fragment passes before a pane.
#include "HtmlSanitizer.h"
#include "MessageHtml.h"

#include <benchmark/benchmark.h>

namespace {

const QString Font = QStringLiteral(
    R"({"name":"宋体","size":10,"color":8388736,"bold":false,"italic":false,"underline":false})");
const QString Text = QStringLiteral(
    "铜期货今日走势偏强，注意 5 分钟线的支撑位 http://example.com/a 然后看成交量 [face:01.gif]");

void BM_TextToHtml(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(TextToHtml(Text, true));
}
BENCHMARK(BM_TextToHtml);

void BM_MakeMessageHtml(benchmark::State& state) {
    const QString content = TextToHtml(Text, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeMessageHtml(2, false, QStringLiteral("张三"), QStringLiteral("10:00:00"), content, Font));
}
BENCHMARK(BM_MakeMessageHtml);

void BM_ReplaceFaceTags(benchmark::State& state) {
    const QString content = TextToHtml(Text, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplaceFaceTags(content, QStringLiteral("/p/images/face/")));
}
BENCHMARK(BM_ReplaceFaceTags);

void BM_SanitizeMessage(benchmark::State& state) {
    const QString html = MakeMessageHtml(2, false, QStringLiteral("张三"), QStringLiteral("10:00:00"),
                                         ReplaceFaceTags(TextToHtml(Text, true), QStringLiteral("/p/")), Font);
    for (auto _ : state)
        benchmark::DoNotOptimize(THtmlSanitizer::Sanitize(html));
    state.SetBytesProcessed(state.iterations() * html.size() * 2);
}
BENCHMARK(BM_SanitizeMessage);

} // namespace

BENCHMARK_MAIN();
