// Speed of the wire path: bytes of a typical room message in, event out, and
// a message item out to frame bytes. The split + copy of the same bytes is the
// floor that no decoder can beat.
#include <CodePage.h>
#include <FrameSplitter.h>
#include <JsonWriter.h>
#include <MessageItem.h>
#include <ProtocolData.h>
#include <QCoreApplication>
#include <ZelAppClient.h>
#include <ZelClient.h>
#include "common/BenchMain.h"

#include <benchmark/benchmark.h>

namespace {

TMessageItem TypicalMessage() {
    TMessageItem item;
    item.RoomID = 1024;
    item.Deptid = QStringLiteral("0001");
    item.ToUser = QString();
    item.Content = QStringLiteral(
        "各位投资者下午好，今天螺纹钢主力合约在3850附近遇到明显阻力，短线建议逢高轻仓试空，"
        "止损3880，目标3800。&lt;a href=&quot;http://x.cn/a&quot;&gt;策略&lt;/a&gt;"
        "[Img:0123456789abcdef0123456789abcdef]");
    item.FontString = QStringLiteral("{\"name\":\"宋体\",\"size\":12,\"color\":8388736,\"bold\":"
                                     "false,\"italic\":false,\"underline\":false}");
    item.ImgData =
        QStringLiteral("{\"imagelist\":[{\"filename\":\"0123456789abcdef0123456789abcdef.png\"}]}");
    return item;
}

TZelAppClient& Client() {
    static TZelAppClient client;
    static bool ready = false;
    if (!ready) {
        client.MeInfo.UserId = QStringLiteral("expert01");
        client.MeInfo.NickName = QStringLiteral("王分析师");
        client.MeInfo.UserType = 2;
        ready = true;
    }
    return client;
}

// The frame the server relays for a typical room message, as wire bytes.
QByteArray TypicalFrameBytes() {
    const TMessageItem item = TypicalMessage();
    TJsonWriter m;
    m.AddInt("roomid", item.RoomID)
        .AddString("deptid", item.Deptid)
        .AddString("fromuser", QStringLiteral("expert01"))
        .AddString("touser", item.ToUser)
        .AddInt("fromusertype", 2)
        .AddBool("fromuseribteach", false)
        .AddString("fromnickname", QStringLiteral("王分析师"))
        .AddString("createdate", QStringLiteral("2026-12-15 14:30:00"))
        .AddString("content", item.Content)
        .AddString("font", item.FontString)
        .AddString("imgdata", item.ImgData)
        .AddBool("isalone", false);
    TCodePage gbk(QStringLiteral("GBK"));
    return TZelClient::EncodeFrame(gbk, MakeProtocolData(10006, m.Text()));
}

void BM_SplitAndCopy(benchmark::State& state) {
    const QByteArray bytes = TypicalFrameBytes();
    TFrameSplitter splitter;
    QByteArray copy;
    splitter.SetFrameHandler([&](QByteArrayView frame) { copy = frame.toByteArray(); });
    for (auto _ : state) {
        splitter.Feed(bytes);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["frame_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_SplitAndCopy);

void BM_DecodeRoomMessage(benchmark::State& state) {
    const QByteArray bytes = TypicalFrameBytes();
    TZelAppClient& client = Client();
    qint64 events = 0;
    client.OnRecMes = [&](TZelAppClient*, const TMessageItem& item) {
        benchmark::DoNotOptimize(item.Content.size());
        ++events;
    };
    TCodePage gbk(QStringLiteral("GBK"));
    TFrameSplitter splitter;
    splitter.SetFrameHandler(
        [&](QByteArrayView frame) { client.DoReceiveData(client.Transport(), gbk.Decode(frame)); });
    for (auto _ : state)
        splitter.Feed(bytes);
    client.OnRecMes = nullptr;
    if (events != state.iterations())
        state.SkipWithError("not every frame raised its event");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeRoomMessage);

void BM_EncodeRoomMessage(benchmark::State& state) {
    TZelAppClient& client = Client();
    const TMessageItem item = TypicalMessage();
    TCodePage gbk(QStringLiteral("GBK"));
    QByteArray bytes;
    client.SetFrameSink([&](const QString& frame) { bytes = TZelClient::EncodeFrame(gbk, frame); });
    for (auto _ : state) {
        client.SendMes(item);
        benchmark::DoNotOptimize(bytes.data());
    }
    client.SetFrameSink(nullptr);
    state.SetItemsProcessed(state.iterations());
    state.counters["frame_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_EncodeRoomMessage);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QCoreApplication>(argc, argv);
}
