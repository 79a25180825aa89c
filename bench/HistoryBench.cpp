// Speed of the local history: one insert per message as live traffic
// arrives (the GUI thread waits for each, the search index included), any
// page of a conversation of 100,000 entries, and searching a history of
// 1,000,000 messages ("--search-rows=N" for another size).
#include "common/BenchMain.h"

#include <DataManage.h>
#include <HistoryPager.h>
#include <HistorySchema.h>
#include <HistorySearch.h>
#include <MessageItem.h>
#include <PathInfo.h>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <UserData.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int FamilyRows = 100000;
int SearchRows = 1000000;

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

// Words of the messages a history of searches holds: every message
// has a few of them and a number of its own.
const char* const Phrases[] = {
    "各位投资者下午好",   "螺纹钢主力合约",   "短线建议逢高轻仓试空", "止损3880目标3800",
    "铁矿石今天走势偏弱", "沪铜关注支撑位",   "MACD金叉可以考虑多单", "黄金夜盘震荡",
    "明天早上九点开会",   "收到，谢谢老师",   "仓位控制在三成以内",   "大豆期货库存数据",
    "原油突破前高",       "白糖注意风险",     "今晚美联储议息",       "PTA短线反弹",
    "橡胶空单继续持有",   "玉米现货价格上调", "股指期货IF2606",       "请问什么时候加仓",
};
constexpr int PhraseCount = int(sizeof(Phrases) / sizeof(Phrases[0]));

QString SearchableMessage(int n) {
    // Three phrases chosen from the number, so every word is common but
    // each combination rarer; "单号" and the number make it unique.
    return QStringLiteral("%1，%2。<b>%3</b>&nbsp;单号%4")
        .arg(QString::fromUtf8(Phrases[n % PhraseCount]),
             QString::fromUtf8(Phrases[(n / PhraseCount) % PhraseCount]),
             QString::fromUtf8(Phrases[(n / 7) % PhraseCount]))
        .arg(n);
}

// SearchRows messages: seven in ten room messages (one in ten of them one
// to one), two instructions, one one-to-one message; stored through the
// store's own connection, so the triggers fill the index as live traffic
// would.
THistoryPlace& SearchHistory() {
    static THistoryPlace* place = [] {
        auto* p = new THistoryPlace;
        QSqlDatabase db = p->Store->GetAdoCon();
        QSqlQuery room(db);
        room.prepare(QStringLiteral("INSERT INTO T_RoomMessages (FromUser, ToUser, CreateTime, "
                                    "Content, RoomID, DeptID, font, FromNickName) VALUES "
                                    "(?, ?, ?, ?, ?, ?, '', ?)"));
        QSqlQuery order(db);
        order.prepare(QStringLiteral("INSERT INTO T_OrderHistory (RoomID, UserID, DeptID, "
                                     "CreateTime, Content) VALUES (?, 'teacher', '0001', ?, ?)"));
        QSqlQuery im(db);
        im.prepare(QStringLiteral("INSERT INTO T_ImMessages (FromUser, ToUser, CreateTime, "
                                  "Content, FromNickName) VALUES (?, ?, ?, ?, ?)"));
        for (int n = 0; n < SearchRows; ++n) {
            if (n % 50000 == 0) {
                if (n > 0)
                    db.commit();
                db.transaction();
            }
            const QString text = SearchableMessage(n);
            const QString time = Time(n);
            if (n % 10 < 7) {
                room.addBindValue(QStringLiteral("user%1").arg(n % 300));
                room.addBindValue(n % 10 == 0 ? QStringLiteral("bench") : QStringLiteral(""));
                room.addBindValue(time);
                room.addBindValue(text);
                room.addBindValue(1024 + n % 20);
                room.addBindValue(QStringLiteral("0001"));
                room.addBindValue(QStringLiteral("用户%1").arg(n % 300));
                room.exec();
            } else if (n % 10 < 9) {
                order.addBindValue(1024 + n % 20);
                order.addBindValue(time);
                order.addBindValue(text);
                order.exec();
            } else {
                im.addBindValue(n % 2 ? QStringLiteral("bench") : QStringLiteral("contact"));
                im.addBindValue(n % 2 ? QStringLiteral("contact") : QStringLiteral("bench"));
                im.addBindValue(time);
                im.addBindValue(text);
                im.addBindValue(QStringLiteral("联系人"));
                im.exec();
            }
        }
        room.finish();
        order.finish();
        im.finish();
        db.commit();
        return p;
    }();
    return *place;
}

// One search as the viewer runs it, on a connection of its own.
void Search(benchmark::State& state, const QString& query) {
    THistoryPlace& place = SearchHistory();
    const QString name = QStringLiteral("bench.search");
    THistorySearchResult result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(place.Store->DatabaseFile());
        db.open();
        for (auto _ : state) {
            result = THistorySearch::Run(db, query);
            benchmark::DoNotOptimize(result.Hits.data());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!result.Error.isEmpty())
        state.SkipWithError(result.Error.toStdString().c_str());
    state.counters["hits"] = double(result.Hits.size());
}

// A word in about every fifth message: the newest 200 hits.
void BM_SearchCommonWord(benchmark::State& state) {
    Search(state, QStringLiteral("螺纹钢"));
}
BENCHMARK(BM_SearchCommonWord)->Unit(benchmark::kMillisecond);

// Two common words side by side: one message in about 400.
void BM_SearchPhrase(benchmark::State& state) {
    Search(state, QStringLiteral("黄金夜盘震荡，原油突破"));
}
BENCHMARK(BM_SearchPhrase)->Unit(benchmark::kMillisecond);

// One message of all, by its number.
void BM_SearchOneMessage(benchmark::State& state) {
    Search(state, QStringLiteral("单号%1").arg(SearchRows / 3));
}
BENCHMARK(BM_SearchOneMessage)->Unit(benchmark::kMillisecond);

// Nothing matches (every character is common, the sequence is not).
void BM_SearchNothing(benchmark::State& state) {
    Search(state, QStringLiteral("钢螺纹主力"));
}
BENCHMARK(BM_SearchNothing)->Unit(benchmark::kMillisecond);

// Two characters: the newest messages looked through without the index.
void BM_SearchTwoCharacters(benchmark::State& state) {
    Search(state, QStringLiteral("橡胶"));
}
BENCHMARK(BM_SearchTwoCharacters)->Unit(benchmark::kMillisecond);
void BM_SearchTwoCharactersRare(benchmark::State& state) {
    Search(state, QStringLiteral("无此"));
}
BENCHMARK(BM_SearchTwoCharactersRare)->Unit(benchmark::kMillisecond);

// Takes "--search-rows=N" (at least 1,000) out of the arguments before
// Google Benchmark sees them.
void TakeSearchRowsArgument(int& argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--search-rows=", 14) == 0) {
            SearchRows = std::max(1000, std::atoi(argv[i] + 14));
            std::memmove(argv + i, argv + i + 1, sizeof(char*) * (argc - i));
            --argc;
            --i;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    TakeSearchRowsArgument(argc, argv);
    return RunBenchmarks<QCoreApplication>(argc, argv);
}
