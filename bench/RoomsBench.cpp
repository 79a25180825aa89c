// Speed of the room list page. Goals: the room list of 1,000 rooms from the
// server's frames to painted within 50 ms; an entry answer with 500 members
// and 50 replayed items to a usable window within 150 ms; one live room
// message to its pane and the local history within 1 ms of GUI-thread time.
#include <DataManage.h>
#include <PathInfo.h>
#include <ProtocolData.h>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableView>
#include <QTemporaryDir>
#include <RoomListModel.h>
#include <ZelAppClient.h>
#include <benchmark/benchmark.h>
#include <frmChat.h>
#include <frmChatMain.h>
// after the Qt headers: it needs QByteArray complete
#include "common/BenchMain.h"

#include <memory>

namespace {

const QString Font = QStringLiteral(
    R"({"name":"宋体","size":10,"color":0,"bold":false,"italic":false,"underline":false})");

QString Frame(int protocol, const QJsonObject& data) {
    return MakeProtocolData(protocol,
                            QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
}

QString RoomListFrame(int rooms) {
    QJsonArray list;
    for (int i = 1; i <= rooms; ++i)
        list.append(
            QJsonObject{{"roomid", i},
                        {"roomname", QStringLiteral("互动区%1").arg(i)},
                        {"usercount", i % 90},
                        {"createtime", "2024-03-01 09:00:00"},
                        {"createuser", QStringLiteral("expert%1").arg(i % 40)},
                        {"nickname", QStringLiteral("老师%1").arg(i % 40)},
                        {"needpwd", i % 5 == 0},
                        {"roommark", QStringLiteral("每日盘中实时解盘，第%1号互动区").arg(i)},
                        {"roomdeptid", "0001"},
                        {"backlist", "|a|b|"},
                        {"assistantlist", "|c|"},
                        {"isonline", i % 2 == 0},
                        {"svbegintime", 0},
                        {"svendtime", 0}});
    return Frame(10009, QJsonObject{{"roomlist", list}});
}

QString MessageFrame(int i, bool history, int roomId = 1) {
    QJsonObject d{
        {"roomid", roomId},
        {"deptid", "0001"},
        {"fromuser", QStringLiteral("cust%1").arg(i % 50)},
        {"fromusertype", i % 7 == 0 ? 2 : 1},
        {"fromnickname", QStringLiteral("用户%1").arg(i % 50)},
        {"createdate", "2024-03-01 10:00:00"},
        {"content", QStringLiteral("第%1条 铜期货今日走势偏强，注意&nbsp;5&nbsp;分钟线").arg(i)},
        {"font", Font},
        {"imgdata", ""},
        {"isalone", false}};
    if (history)
        d.insert("Ishistory", true);
    return Frame(10006, d);
}

// A page on a client whose frames go nowhere, with a history in a
// temporary folder.
struct TBenchPage {
    QTemporaryDir Dir;
    TZelAppClient Client;
    std::unique_ptr<TDataManage> History;
    std::unique_ptr<TfrmChatMain> Page;

    TBenchPage() {
        PathInfo().SetProgramDir(Dir.path());
        PathInfo().SetDataDir(Dir.path());
        Client.SetFrameSink([](const QString&) {});
        Client.MeInfo.UserId = QStringLiteral("cust01");
        Client.MeInfo.NickName = QStringLiteral("我");
        Client.MeInfo.UserType = 1;
        History = std::make_unique<TDataManage>();
        History->SetUserID(Client.MeInfo.UserId);
        Page = std::make_unique<TfrmChatMain>(&Client, History.get());
        Page->resize(1600, 1000);
        Page->show();
        Receive(Frame(10001, QJsonObject{{"ok", true}}));
        QApplication::processEvents();
    }
    ~TBenchPage() {
        Page.reset();
        PathInfo().SetProgramDir(QString());
        PathInfo().SetDataDir(QString());
    }
    void Receive(const QString& frame) { Client.DoReceiveData(nullptr, frame); }
};

void BM_RoomListFramesToPainted(benchmark::State& state) {
    TBenchPage bench;
    const QString signOn = Frame(10001, QJsonObject{{"ok", true}});
    const QString rooms = RoomListFrame(static_cast<int>(state.range(0)));
    QTableView* list = bench.Page->ListViewChatList();
    for (auto _ : state) {
        bench.Receive(signOn); // empties the list, as every sign-on does
        bench.Receive(rooms);
        list->viewport()->repaint();
    }
    state.counters["rows"] = bench.Page->RoomList()->Count();
}
BENCHMARK(BM_RoomListFramesToPainted)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_EntryAnswerToUsableWindow(benchmark::State& state) {
    TBenchPage bench;
    bench.Receive(RoomListFrame(3));
    const int members = static_cast<int>(state.range(0));
    QJsonArray users;
    for (int i = 0; i < members; ++i)
        users.append(QJsonObject{{"userid", QStringLiteral("user%1").arg(i)},
                                 {"usertype", i == 0 ? 2 : (i % 20 == 0 ? 4 : 1)},
                                 {"sex", i % 2},
                                 {"username", QStringLiteral("成员%1").arg(i)}});
    const QString memberList =
        Frame(10011,
              QJsonObject{{"ok", true},
                          {"roomid", 1},
                          {"data", QString::fromUtf8(QJsonDocument(QJsonObject{{"userlist", users}})
                                                         .toJson(QJsonDocument::Compact))}});
    const QString answer = Frame(10005, QJsonObject{{"ok", true},
                                                    {"userid", "cust01"},
                                                    {"username", "我"},
                                                    {"usertype", 1},
                                                    {"roomid", 1},
                                                    {"roomdeptid", "0001"},
                                                    {"createuser", "expert1"},
                                                    {"notice", "<DIV>欢迎</DIV>"},
                                                    {"usercount", members}});
    QStringList replay;
    for (int i = 0; i < 50; ++i)
        replay << MessageFrame(i, true);
    for (auto _ : state) {
        bench.Page->SelectRoom(1);
        bench.Page->EnterSelectedRoom(); // the waiting window
        bench.Receive(answer);
        bench.Receive(memberList);
        for (const QString& frame : replay)
            bench.Receive(frame);
        TfrmChat* chat = bench.Page->FindRoomForm(1);
        chat->repaint();
        state.PauseTiming();
        bench.Page->ExitChatForm(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EntryAnswerToUsableWindow)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_LiveMessageToPaneAndHistory(benchmark::State& state) {
    TBenchPage bench;
    bench.Receive(RoomListFrame(3));
    bench.Page->SelectRoom(1);
    bench.Page->EnterSelectedRoom();
    bench.Receive(Frame(10005, QJsonObject{{"ok", true},
                                           {"userid", "cust01"},
                                           {"username", "我"},
                                           {"usertype", 1},
                                           {"roomid", 1},
                                           {"usercount", 2}}));
    QStringList frames;
    for (int i = 0; i < 1000; ++i)
        frames << MessageFrame(i, false);
    int i = 0;
    for (auto _ : state)
        bench.Receive(frames[i++ % frames.size()]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiveMessageToPaneAndHistory)->Unit(benchmark::kMicrosecond);

// Ten open rooms taking turns: the GUI-thread time of one message, and what
// ten rooms at ten messages a second each would take of one core (goal:
// at most 25 %).
void BM_TenRoomsMessageLoad(benchmark::State& state) {
    TBenchPage bench;
    bench.Client.MeInfo.UserType = 2; // enters every room without a prompt
    bench.Receive(RoomListFrame(10));
    for (int room = 1; room <= 10; ++room) {
        bench.Page->SelectRoom(room);
        bench.Page->EnterSelectedRoom();
        bench.Receive(Frame(10005, QJsonObject{{"ok", true},
                                               {"userid", "cust01"},
                                               {"username", "我"},
                                               {"usertype", 2},
                                               {"roomid", room},
                                               {"usercount", 2}}));
    }
    QStringList frames;
    for (int i = 0; i < 1000; ++i)
        frames << MessageFrame(i, false, i % 10 + 1);
    int i = 0;
    for (auto _ : state)
        bench.Receive(frames[i++ % frames.size()]);
    state.counters["core_percent_at_100_per_s"] = benchmark::Counter(
        1e-4, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TenRoomsMessageLoad)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv, true);
}
