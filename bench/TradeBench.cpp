// Speed of the real-trade assistant. Goals: a live instruction frame of a
// linked room to the assistant window computed and painted within 100 ms;
// the goods lookup list with every goods of the dictionary open within 20 ms.
#include <DataManage.h>
#include <GoodsDictionary.h>
#include <GoodsLookup.h>
#include <IniFile.h>
#include <PathInfo.h>
#include <ProtocolData.h>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <TradeAssistantLauncher.h>
#include <ZelAppClient.h>
#include <benchmark/benchmark.h>
#include <frmChatMain.h>
#include <frmCreateZhiLin.h>
// after the Qt headers: it needs QByteArray complete
#include "common/BenchMain.h"

#include <memory>

namespace {

// Writes data as compact JSON text and passes it to MakeProtocolData with the protocol number,
// giving a frame that Receive can feed in as if a server had sent it.
QString Frame(int protocol, const QJsonObject& data) {
    return MakeProtocolData(protocol,
                            QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
}

// The goods dictionary the build made, beside this program.
QString BuiltDictionary() {
    // applicationDirPath() needs a living application object, so call this from inside a
    // benchmark, after RunBenchmarks has built one.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Data/Dict.mdb");
}

// A customer with modules 80 and 81 in room 1, the room list page wired to
// the launcher as the main window wires it.
struct TBenchRoom {
    // Declared first and therefore destroyed last: the folder stays on disk until the members
    // below it are gone.
    QTemporaryDir Dir;
    TZelAppClient Client;
    std::unique_ptr<TDataManage> History;
    std::unique_ptr<TfrmChatMain> Page;
    std::unique_ptr<TTradeAssistantLauncher> Launcher;

    TBenchRoom() {
        // Both folders are set before LMOptionFile() is asked for on the next statement and before
        // the objects below are built, so they start on the temporary folder.
        PathInfo().SetProgramDir(Dir.path());
        PathInfo().SetDataDir(Dir.path());
        TIniFile(PathInfo().LMOptionFile())
            .WriteStrings(QStringLiteral("TradeParam"),
                          {{QStringLiteral("Captial"), QStringLiteral("100000")},
                           {QStringLiteral("Scale"), QStringLiteral("1")},
                           {QStringLiteral("Scale2"), QStringLiteral("2")},
                           {QStringLiteral("Time"), QStringLiteral("40")},
                           {QStringLiteral("AppNo"), QStringLiteral("880012")}});
        // There is no server here, so frames the client sends are dropped and the replies are
        // supplied by hand below.
        Client.SetFrameSink([](const QString&) {});
        // The same id comes back as userid in the 10005 frame below; keep the two equal.
        Client.MeInfo.UserId = QStringLiteral("cust01");
        Client.MeInfo.NickName = QStringLiteral("我");
        Client.MeInfo.UserType = 1;
        // The launcher's environment below repeats this module list, so change both together.
        Client.MeInfo.EnumModule = QStringLiteral("0,7,8,80,81");
        History = std::make_unique<TDataManage>();
        History->SetUserID(Client.MeInfo.UserId);
        Page = std::make_unique<TfrmChatMain>(&Client, History.get());
        Page->resize(1600, 1000);
        Page->show();
        const QString dictionary = BuiltDictionary();
        // The dictionary path is captured by value because the launcher keeps this function after
        // the constructor has returned. The option file path is looked up at each call.
        Launcher = std::make_unique<TTradeAssistantLauncher>([dictionary] {
            return TTradeEnvironment{PathInfo().LMOptionFile(), dictionary,
                                     QStringLiteral("0,7,8,80,81"), nullptr};
        });
        // This connection is the only link set up here between page and launcher, so it must exist
        // before an instruction frame arrives.
        QObject::connect(Page.get(), &TfrmChatMain::ShowCmdStrRequested, Launcher.get(),
                         &TTradeAssistantLauncher::ShowCmdStr);
        // The frames follow the order of a session: login accepted, room list, room chosen, entry
        // confirmed. Room 1 has to be listed before SelectRoom(1) can refer to it.
        Receive(Frame(10001, QJsonObject{{"ok", true}}));
        Receive(Frame(
            10009, QJsonObject{{"roomlist", QJsonArray{QJsonObject{{"roomid", 1},
                                                                   {"roomname", "王老师的互动区"},
                                                                   {"usercount", 2},
                                                                   {"createuser", "expert01"},
                                                                   {"nickname", "王老师"},
                                                                   {"needpwd", false},
                                                                   {"roomdeptid", "0001"}}}}}));
        Page->SelectRoom(1);
        Page->EnterSelectedRoom();
        // Plays the server's answer to the entry request, with the room number and user id used
        // above.
        Receive(Frame(10005, QJsonObject{{"ok", true},
                                         {"userid", "cust01"},
                                         {"username", "我"},
                                         {"usertype", 1},
                                         {"roomid", 1},
                                         {"usercount", 2}}));
        // Works off the events queued by set-up, so that they do not fall into the first timed
        // iteration.
        QApplication::processEvents();
    }
    ~TBenchRoom() {
        // The members would be destroyed without these resets, but only after this body has run.
        // Resetting here ends the launcher and then the page while PathInfo still names the
        // temporary folder.
        Launcher.reset();
        Page.reset();
        PathInfo().SetProgramDir(QString());
        PathInfo().SetDataDir(QString());
    }
    void Receive(const QString& frame) { Client.DoReceiveData(nullptr, frame); }
};

void BM_InstructionFrameToPaintedAssistant(benchmark::State& state) {
    TBenchRoom bench;
    // Built once outside the loop, so making the JSON is not timed. Room 1 and department 0001
    // match the room list, and the contract, entry price 3600 and stop price 3500 are the same in
    // content and hidestr.
    const QString frame = Frame(
        10007, QJsonObject{{"roomid", 1},
                           {"deptid", "0001"},
                           {"fromuser", "expert01"},
                           {"createdate", "2024-03-01 10:00:00"},
                           {"content", "螺纹钢,合约:2410,进场点:3600,止损点:3500,多"},
                           {"font", ""},
                           {"hidestr", "交易品种代码=rb,交易品种=螺纹钢,交易单位=10,合约=2410,"
                                       "进场点=3600,止损点=3500"}});
    for (auto _ : state) {
        bench.Receive(frame);
        // Read straight after Receive with no event processing between, so the window must already
        // be open when the frame has been handled.
        TfrmTrade* w = bench.Launcher->LastWindow();
        if (!w || w->edLots->text() != QStringLiteral("1")) {
            state.SkipWithError("the assistant did not open with the right lots");
            // SkipWithError does not end the loop by itself, so the break is needed; it also keeps
            // a null window from being used below.
            break;
        }
        // repaint() paints at once, whereas update() would only queue the painting and leave it
        // outside the measured time.
        w->repaint();
        state.PauseTiming();
        w->close();
        // No event loop is running that would carry out deferred deletions, so they are forced
        // here for all objects, outside the timed part. Otherwise windows waiting for deletion
        // would pile up over the iterations.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstructionFrameToPaintedAssistant)->Unit(benchmark::kMillisecond);

void BM_GoodsLookupListOpens(benchmark::State& state) {
    // The dialog is built and shown before the loop, so that work is not part of the time to open
    // the list.
    TfrmCreateZhiLin dialog(BuiltDictionary());
    dialog.show();
    QApplication::processEvents();
    TGoodsLookup* lookup = dialog.dblcGoods;
    for (auto _ : state) {
        lookup->showPopup();
        // Painting the viewport at once counts the drawing of the visible rows along with the
        // opening.
        lookup->view()->viewport()->repaint();
        state.PauseTiming();
        // The list is closed and its events handled while the clock stands still, so each
        // iteration opens it from the closed state.
        lookup->hidePopup();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    // Reports how many entries the list held, since the time means little without it: 0 would show
    // that an empty list was measured.
    state.counters["goods"] = lookup->count();
}
BENCHMARK(BM_GoodsLookupListOpens)->Unit(benchmark::kMillisecond);

} // namespace

// Widgets need QApplication, and true selects offscreen drawing unless QT_QPA_PLATFORM is already
// set.
int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv, true);
}
