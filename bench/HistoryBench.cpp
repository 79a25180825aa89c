// Speed of the local history: one insert per message as live traffic
// arrives (the GUI thread waits for each), and any page of a conversation
// of 100,000 entries.
#include <DataManage.h>
#include <HistoryPager.h>
#include <HistorySchema.h>
#include <MessageItem.h>
#include <PathInfo.h>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <UserData.h>
#include "common/BenchMain.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int FamilyRows = 100000;

QString Time(int n) {
    return QStringLiteral("2026-%1-%2 %3:%4:%5")
        .arg(1 + n / (28 * 86400) % 12, 2, 10, QLatin1Char('0'))
        .arg(1 + n / 86400 % 28, 2, 10, QLatin1Char('0'))
        .arg(n / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(n / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(n % 60, 2, 10, QLatin1Char('0'));
}

TMessageItem TypicalMessage(int n) {
    TMessageItem item;
    item.RoomID = 1024;
    item.Deptid = QStringLiteral("0001");
    item.FromUser = QStringLiteral("teacher%1").arg(n % 7);
    item.FromNickName = QStringLiteral("分析师%1").arg(n % 7);
    item.CreateDate = Time(n);
    item.Content =
        QStringLiteral(
            "各位投资者下午好，今天螺纹钢主力合约在3850附近遇到明显阻力，短线建议逢高轻仓试空，"
            "止损3880，目标3800。<img src=\"http://img.example.cn/up/%1.png\">")
            .arg(n);
    item.FontString = QStringLiteral("{\"name\":\"宋体\",\"size\":12,\"color\":8388736,\"bold\":"
                                     "false,\"italic\":false,\"underline\":false}");
    return item;
}

// A logged-in user's history in a temporary folder.
struct THistoryPlace {
    QTemporaryDir Dir;
    std::unique_ptr<TDataManage> Store;

    THistoryPlace() {
        PathInfo().SetProgramDir(Dir.path());
        PathInfo().SetDataDir(Dir.path());
        THistorySchema::CreateDatabase(PathInfo().RecordDataFile());
        PrepareUserData(QStringLiteral("bench"));
        Store = std::make_unique<TDataManage>();
        Store->SetUserID(QStringLiteral("bench"));
    }
};

// 100,000 public messages of one room plus 100,000 entries of one
// conversation (both directions), amid other rooms' traffic.
THistoryPlace& LargeHistory() {
    static THistoryPlace* place = [] {
        auto* p = new THistoryPlace;
        QSqlDatabase db = p->Store->GetAdoCon();
        db.transaction();
        QSqlQuery room(db);
        room.prepare(QStringLiteral("INSERT INTO T_RoomMessages (FromUser, ToUser, CreateTime, "
                                    "Content, RoomID, DeptID, font, FromNickName) VALUES "
                                    "(?, ?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery im(db);
        im.prepare(QStringLiteral("INSERT INTO T_ImMessages (FromUser, ToUser, CreateTime, "
                                  "Content, font, FromNickName) VALUES (?, ?, ?, ?, ?, ?)"));
        for (int n = 0; n < FamilyRows; ++n) {
            const TMessageItem m = TypicalMessage(n);
            for (int r : {1024, 1024 + 1 + n % 5}) {
                room.addBindValue(m.FromUser);
                room.addBindValue(QStringLiteral(""));
                room.addBindValue(m.CreateDate);
                room.addBindValue(m.Content);
                room.addBindValue(r);
                room.addBindValue(m.Deptid);
                room.addBindValue(m.FontString);
                room.addBindValue(m.FromNickName);
                room.exec();
            }
            const bool mine = n % 2;
            im.addBindValue(mine ? QStringLiteral("bench") : QStringLiteral("contact"));
            im.addBindValue(mine ? QStringLiteral("contact") : QStringLiteral("bench"));
            im.addBindValue(m.CreateDate);
            im.addBindValue(m.Content);
            im.addBindValue(m.FontString);
            im.addBindValue(m.FromNickName);
            im.exec();
        }
        room.finish();
        im.finish();
        db.commit();
        return p;
    }();
    return *place;
}

THistoryFilter PublicFamily() {
    THistoryFilter f;
    f.HistoryType = HT_PubMes;
    f.RoomID = 1024;
    f.DeptID = QStringLiteral("0001");
    return f;
}

THistoryFilter ConversationFamily() {
    THistoryFilter f;
    f.HistoryType = HT_ImMes;
    f.FromUser = QStringLiteral("bench");
    f.ToUser = QStringLiteral("contact");
    return f;
}

// One message stored as it arrives: its own statement, its own commit.
void BM_LiveInsert(benchmark::State& state) {
    THistoryPlace place;
    int n = 0;
    for (auto _ : state)
        place.Store->SaveRoomMessage(TypicalMessage(n++));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiveInsert)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// Showing one page: the page box's choice to the rows of the pane.
void PageAt(benchmark::State& state, const THistoryFilter& filter) {
    THistoryPager pager(*LargeHistory().Store);
    pager.SetFilter(filter);
    pager.Refresh();
    const int page = state.range(0) == 0 ? pager.PageCount() : int(state.range(0));
    QList<THistoryRow> rows;
    for (auto _ : state) {
        pager.LoadPage(page, rows);
        benchmark::DoNotOptimize(rows.data());
    }
    if (rows.size() != THistoryPager::PageSize)
        state.SkipWithError("page not full");
}
void BM_PublicPage(benchmark::State& state) {
    PageAt(state, PublicFamily());
}
void BM_ConversationPage(benchmark::State& state) {
    PageAt(state, ConversationFamily());
}
// Page 1, the middle, the last page (0).
BENCHMARK(BM_PublicPage)->Arg(1)->Arg(5000)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConversationPage)->Arg(1)->Arg(5000)->Arg(0)->Unit(benchmark::kMicrosecond);

// Opening the viewer: counting the family and noting where pages start.
void BM_OpenFamily(benchmark::State& state) {
    THistoryPager pager(*LargeHistory().Store);
    pager.SetFilter(state.range(0) ? ConversationFamily() : PublicFamily());
    for (auto _ : state)
        pager.Refresh();
    if (pager.DataCount() != FamilyRows)
        state.SkipWithError("wrong count");
}
BENCHMARK(BM_OpenFamily)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QCoreApplication>(argc, argv);
}
