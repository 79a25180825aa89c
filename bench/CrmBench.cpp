// Speed of the customer list: the first screen, a search, a re-sort and the
// totals over 100,000 customers with 300,000 follow-ups, on SQLite and on a
// PostgreSQL server of the benchmark's own; and the real customer window
// over them (drawn offscreen): its first screen, a search, a re-sort and
// its memory with every row fetched.
#include "common/BenchMain.h"
#include "common/CrmBenchDatabase.h"

#include <CrmContext.h>
#include <CustomerListModel.h>
#include <CustomerQuery.h>
#include <PgTestServer.h>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <frmCustomer.h>
#include <memory>
#include <unistd.h>

namespace {

int CustomerRows = 100000;

// Staff of two departments; every fourth one a CTA-IB under the expert
// before him, so the role filters differ.
const char* const StaffSqlite =
    "INSERT INTO t_operator (OperID, OperName, Type, DeptID, UpOperID) "
    "WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < 39) "
    "SELECT 'staff' || n, '员工' || n, CASE WHEN n % 4 = 3 THEN 4 WHEN n % 10 = 0 THEN 3 ELSE 2 "
    "END, "
    "CASE WHEN n < 20 THEN 'D001' ELSE 'D002' END, CASE WHEN n % 4 = 3 THEN 'staff' || (n - 1) END "
    "FROM s";
const char* const StaffPg =
    "INSERT INTO t_operator (OperID, OperName, Type, DeptID, UpOperID) "
    "SELECT 'staff' || n, '员工' || n, CASE WHEN n % 4 = 3 THEN 4 WHEN n % 10 = 0 THEN 3 ELSE 2 "
    "END, "
    "CASE WHEN n < 20 THEN 'D001' ELSE 'D002' END, CASE WHEN n % 4 = 3 THEN 'staff' || (n - 1) END "
    "FROM generate_series(0, 39) AS s(n)";

const char* const CustomerColumns =
    "INSERT INTO t_customer (OperID, BOperID, Property, CustName, Sex, Mobile1, RegDate, OpenDate, "
    "IfTrade, IfLumora, IfCapiManage, IfStock, Moneys, TradeGoods, TradeMethod, Mo, MarketType, "
    "Addr) ";
const char* const CustomerValues =
    "'cust' || n, 'staff' || (n % 40), n % 5 / 4, '客户' || n, n % 2, "
    "'1' || (30 + n % 60) || substr('00000000' || (n * 7919 % 100000000), -8, 8), %1, "
    "CASE WHEN n % 5 < 2 THEN %2 END, CASE WHEN n % 7 = 0 THEN 1 ELSE 0 END, n % 3 / 2, n % 11 / "
    "10, "
    "n % 6 / 5, n % 500, CASE n % 4 WHEN 0 THEN 'cu,al' WHEN 1 THEN 'rb' WHEN 2 THEN 'ag,au,cu' "
    "ELSE '' END, "
    "n % 4, n % 3, n % 4, '上海市浦东新区世纪大道' || n || '号'";

const char* const TraceSqlite =
    "INSERT INTO t_custtrace (CustNo, tracedate, tracecont) "
    "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
    "SELECT n % %2 + 1, datetime('2024-01-01', '+' || (n % 700) || ' days'), "
    "'电话回访，客户对螺纹钢行情感兴趣，约定下周再联系' || n FROM s";
const char* const TracePg =
    "INSERT INTO t_custtrace (CustNo, tracedate, tracecont) "
    "SELECT n % %2 + 1, timestamp '2024-01-01' + (n % 700) * interval '1 day', "
    "'电话回访，客户对螺纹钢行情感兴趣，约定下周再联系' || n FROM generate_series(1, %1) AS s(n)";

struct TBenchDatabase : TCrmBenchDatabase {
    explicit TBenchDatabase(TCrmEngine engine)
        : TCrmBenchDatabase(engine, QStringLiteral("crm_bench_%1").arg(int(engine))) {
        if (Failure.isEmpty())
            Fill();
    }

    void Fill() {
        const bool pg = Engine == TCrmEngine::PostgreSQL;
        Db().transaction();
        Exec(QLatin1String(pg ? StaffPg : StaffSqlite));
        const QString values =
            QString::fromUtf8(CustomerValues)
                .arg(pg ? QStringLiteral("timestamp '2020-01-01' + (n % 2000) * interval '1 day'")
                        : QStringLiteral("datetime('2020-01-01', '+' || (n % 2000) || ' days')"),
                     pg ? QStringLiteral("timestamp '2021-01-01' + (n % 1500) * interval '1 day'")
                        : QStringLiteral("datetime('2021-01-01', '+' || (n % 1500) || ' days')"));
        Exec(QString::fromUtf8(CustomerColumns) +
             (pg ? QStringLiteral("SELECT %1 FROM generate_series(1, %2) AS s(n)")
                       .arg(values)
                       .arg(CustomerRows)
                 : QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s "
                                  "WHERE n < %2) "
                                  "SELECT %1 FROM s")
                       .arg(values)
                       .arg(CustomerRows)));
        Exec(QString::fromUtf8(pg ? TracePg : TraceSqlite).arg(CustomerRows * 3).arg(CustomerRows));
        Db().commit();
        Exec(pg ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
    }
};

std::unique_ptr<TBenchDatabase> SqliteDatabase;
std::unique_ptr<TBenchDatabase> PgDatabase;
// The windows' share of each connection.
TCrmConnectionHandle SqliteShare;
TCrmConnectionHandle PgShare;

// Closed while the application object still lives: Qt's SQL drivers are
// plug-ins that are gone after it.
void CloseDatabases() {
    SqliteShare.reset();
    PgShare.reset();
    SqliteDatabase.reset();
    PgDatabase.reset();
}

TBenchDatabase& Database(TCrmEngine engine) {
    std::unique_ptr<TBenchDatabase>& slot =
        engine == TCrmEngine::SQLite ? SqliteDatabase : PgDatabase;
    if (!slot) {
        if (!SqliteDatabase && !PgDatabase)
            qAddPostRoutine(CloseDatabases);
        slot = std::make_unique<TBenchDatabase>(engine);
    }
    return *slot;
}

int Fetch(const QSqlDatabase& db, const TCrmStatement& statement, benchmark::State& state) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(statement.Sql);
    for (const QVariant& v : statement.Values)
        query.addBindValue(v);
    if (!query.exec()) {
        state.SkipWithError(query.lastError().text().toUtf8().constData());
        return 0;
    }
    int rows = 0;
    while (query.next()) {
        benchmark::DoNotOptimize(query.value(0));
        ++rows;
    }
    return rows;
}

const TCrmSignIn Admin{QStringLiteral("staff0"), 3, QStringLiteral("D001")};
const TCrmSignIn Super{QStringLiteral("root"), 99, QString()};
const TCrmSignIn Expert{QStringLiteral("staff2"), 2, QStringLiteral("D001")};

// kind: 0 first page, 1 search, 2 re-sort by name, 3 re-sort by follow-ups,
// 4 totals, 5 totals of a search.
void CustomerList(benchmark::State& state, TCrmEngine engine, TCrmSignIn signIn, int kind) {
    TBenchDatabase& database = Database(engine);
    if (!database.Failure.isEmpty()) {
        state.SkipWithError(database.Failure.toUtf8().constData());
        return;
    }
    const TCustomerQuery query{TCrmDialect(engine), signIn};
    TCustomerSearch search;
    search.CustText = QStringLiteral("138");
    search.Status = 0;
    TCrmGridSort sort = TCustomerQuery::GridSort();
    if (kind == 2)
        sort.Click(QStringLiteral("CustName"));
    if (kind == 3)
        sort.Click(QStringLiteral("tracenum"));
    const TCrmStatement rows = kind == 1 || kind == 5 ? query.Search(search) : query.Base();
    const TCrmStatement statement =
        kind >= 4 ? query.Totals(rows) : query.Paged(rows, sort, 0, 100);
    int fetched = 0;
    for (auto _ : state)
        fetched = Fetch(database.Db(), statement, state);
    state.counters["rows"] = fetched;
}

TCrmContext WindowContext(TCrmEngine engine, const TCrmSignIn& signIn) {
    TCrmConnectionHandle& share = engine == TCrmEngine::SQLite ? SqliteShare : PgShare;
    if (!share)
        share = std::make_shared<TCrmConnectionShare>(Database(engine).Name);
    TCrmContext ctx;
    ctx.Connection = share;
    ctx.SignIn = signIn;
    ctx.AppName = QStringLiteral("朗川 - ");
    ctx.IsSuperAdmin = signIn.UserType == 99;
    return ctx;
}

double ResidentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0;
}

// kind: 0 first screen (window built, shown and painted), 1 a search through
// the panel, 2 a re-sort by follow-up count, 3 the window with every row
// fetched (memory).
void CustomerWindow(benchmark::State& state, TCrmEngine engine, TCrmSignIn signIn, int kind) {
    TBenchDatabase& database = Database(engine);
    if (!database.Failure.isEmpty()) {
        state.SkipWithError(database.Failure.toUtf8().constData());
        return;
    }
    const TCrmContext ctx = WindowContext(engine, signIn);
    if (kind == 0) {
        for (auto _ : state) {
            TfrmCustomer window(ctx);
            window.setAttribute(Qt::WA_DeleteOnClose, false);
            window.resize(1600, 900);
            window.show();
            benchmark::DoNotOptimize(window.grab());
        }
        return;
    }
    const double before = ResidentMegabytes();
    TfrmCustomer window(ctx);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(1600, 900);
    window.show();
    if (kind == 1) {
        for (auto _ : state) {
            window.findChild<QLineEdit*>(QStringLiteral("edCustText"))
                ->setText(QStringLiteral("138"));
            window.Search();
            window.Grid()->viewport()->repaint();
        }
        state.counters["rows"] = double(window.Model()->Totals().RowCount);
    } else if (kind == 2) {
        for (auto _ : state) {
            window.Model()->SortByField(QStringLiteral("tracenum"));
            window.Grid()->viewport()->repaint();
        }
    } else {
        for (auto _ : state) {
            window.Refresh();
            while (window.Model()->canFetchMore())
                window.Model()->fetchMore();
        }
        state.counters["rows"] = window.Model()->rowCount();
        // Before: the process with its database open, without the window.
        state.counters["rss_before_mb"] = before;
        state.counters["rss_after_mb"] = ResidentMegabytes();
    }
}

void Register(TCrmEngine engine, const char* engineName) {
    struct TRole {
        const char* Name;
        TCrmSignIn SignIn;
    };
    const TRole roles[] = {{"admin", Admin}, {"super", Super}, {"expert", Expert}};
    const char* kinds[] = {"FirstPage", "Search138Following", "SortByName", "SortByFollowUps",
                           "Totals",    "SearchTotals"};
    for (const TRole& role : roles) {
        for (int kind = 0; kind < 6; ++kind) {
            const std::string name =
                std::string("CustomerList/") + engineName + "/" + role.Name + "/" + kinds[kind];
            benchmark::RegisterBenchmark(name.c_str(), CustomerList, engine, role.SignIn, kind)
                ->Unit(benchmark::kMillisecond);
        }
    }
    const char* windowKinds[] = {"FirstScreen", "Search138", "SortByFollowUps", "EveryRowFetched"};
    for (const TRole& role : roles) {
        for (int kind = 0; kind < 4; ++kind) {
            const std::string name = std::string("CustomerWindow/") + engineName + "/" + role.Name +
                                     "/" + windowKinds[kind];
            auto* benchmark = benchmark::RegisterBenchmark(name.c_str(), CustomerWindow, engine,
                                                           role.SignIn, kind)
                                  ->Unit(benchmark::kMillisecond);
            if (kind == 3)
                benchmark->Iterations(1);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    TakeCrmRowsArgument(argc, argv, CustomerRows);
    Register(TCrmEngine::SQLite, "SQLite");
    Register(TCrmEngine::PostgreSQL, "PostgreSQL");
    return RunBenchmarks<QApplication>(argc, argv, true);
}
