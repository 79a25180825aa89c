// Speed of one-to-one talk through the main window's receive path. Goals:
// the first message from a contact without a window to the window painted
// within 50 ms; 1,000 messages in a burst into one window and the local
// history within 200 ms.
#include <DataManage.h>
#include <PathInfo.h>
#include <ProtocolData.h>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <ZelAppClient.h>
#include <benchmark/benchmark.h>
#include <frmMain.h>
#include <frmTalk.h>
// after the Qt headers: it needs QByteArray complete
#include "common/BenchMain.h"

namespace {

QString MessageFrame(const QString& from, int i) {
    const QJsonObject d{
        {"fromuser", from},
        {"touser", "cust01"},
        {"fromusertype", 2},
        {"fromnickname", "王老师"},
        {"createdate", "2024-05-06 10:11:12"},
        {"content", QStringLiteral("第%1条 今天的行情[face:07.gif]怎么看？").arg(i)},
        {"font", "{\"name\":\"宋体\",\"size\":12,\"color\":8388736}"},
        {"imgdata", "{\"imagelist\":[]}"}};
    return MakeProtocolData(10019,
                            QString::fromUtf8(QJsonDocument(d).toJson(QJsonDocument::Compact)));
}

struct TBenchMain {
    QTemporaryDir Dir;
    std::unique_ptr<TfrmMain> Main;

    TBenchMain() {
        PathInfo().SetProgramDir(Dir.path());
        PathInfo().SetDataDir(Dir.path());
        Main = std::make_unique<TfrmMain>();
        Main->SetImSoundPlayer([](const QString&) {});
        Main->UseTalkWindows(TTalkFeatures{});
        TZelAppClient& c = Main->Client();
        c.SetFrameSink([](const QString&) {});
        c.MeInfo.UserId = QStringLiteral("cust01");
        c.MeInfo.UserType = 1;
        Main->DataManage().SetUserID(c.MeInfo.UserId);
    }
    ~TBenchMain() {
        Main.reset();
        PathInfo().SetProgramDir(QString());
        PathInfo().SetDataDir(QString());
    }
    void Receive(const QString& frame) { Main->Client().DoReceiveData(nullptr, frame); }
};

void BM_FirstMessageToPaintedWindow(benchmark::State& state) {
    TBenchMain b;
    int n = 0;
    for (auto _ : state) {
        const QString from = QStringLiteral("expert%1").arg(n++);
        b.Receive(MessageFrame(from, n));
        TfrmTalk* talk = b.Main->FindTalkWindow(from);
        if (!talk) {
            state.SkipWithError("no talk window");
            break;
        }
        talk->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        delete talk;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstMessageToPaintedWindow)->Unit(benchmark::kMillisecond);

void BM_BurstIntoOneWindowAndHistory(benchmark::State& state) {
    TBenchMain b;
    const int count = int(state.range(0));
    QStringList frames;
    for (int i = 0; i < count; ++i)
        frames << MessageFrame(QStringLiteral("expert01"), i);
    b.Receive(frames.first()); // the window exists
    for (auto _ : state) {
        for (const QString& f : frames)
            b.Receive(f);
        QApplication::processEvents();
        state.PauseTiming();
        b.Main->FindTalkWindow(QStringLiteral("expert01"))->Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BurstIntoOneWindowAndHistory)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv, true);
}
