// Speed of the user window over 10,000 users and 100,000 customers, on
// SQLite and on a PostgreSQL server of the benchmark's own: its first
// screen (built, shown and painted offscreen), a search and a re-sort, for
// a department administrator and a super administrator.
#include "common/BenchMain.h"
#include "common/CrmBenchDatabase.h"

#include <CrmContext.h>
#include <PgTestServer.h>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <frmOperator.h>
#include <map>
#include <memory>

namespace {

int CustomerRows = 100000;
int UserRows() {
    return std::max(10, CustomerRows / 10);
}

// Users of two departments: mostly customers' accounts, every tenth an
// expert, every fiftieth a CTA-IB, every hundredth a department
// administrator; each with a mobile number of his own.
const char* const UsersSelect =
    "SELECT 'u' || n, '用户' || n, n % 2, CASE WHEN n % 100 = 0 THEN 3 WHEN n % 50 = 0 THEN 4 "
    "WHEN n % 10 = 0 THEN 2 ELSE 1 END, '0,1,21', CASE WHEN n % 2 = 0 THEN 'D001' ELSE 'D002' "
    "END, '139' || %2, %1";
// Four customers in five carry a user's account; owners are the experts.
const char* const CustomersSelect =
    "SELECT CASE WHEN n % 5 < 4 THEN 'u' || (n % %1) END, 'u' || ((n % (%1 / 10)) * 10), "
    "'客户' || n";

struct TBenchDatabase : TCrmBenchDatabase {
    explicit TBenchDatabase(TCrmEngine engine)
        : TCrmBenchDatabase(engine, QStringLiteral("crm_users_bench_%1").arg(int(engine))) {
        if (Failure.isEmpty())
            Fill();
    }

    // "SELECT ... FROM" the numbers 1..count in this engine's spelling.
    QString Numbers(const QString& select, int count) const {
        if (Engine == TCrmEngine::PostgreSQL)
            return select + QStringLiteral(" FROM generate_series(1, %1) AS s(n)").arg(count);
        return QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s "
                              "WHERE n < %1) ")
                   .arg(count) +
               select + QStringLiteral(" FROM s");
    }

    void Fill() {
        const bool pg = Engine == TCrmEngine::PostgreSQL;
        Db().transaction();
        Exec(QStringLiteral("INSERT INTO T_OperType (TypeID, TypeName) VALUES (1, '客户'), "
                            "(2, '专家'), (3, '部门管理员'), (4, 'CTA-IB'), (99, '超级管理员')"));
        Exec(QStringLiteral("INSERT INTO t_dept (DeptID, DeptName, DeptEnumModule, SmsNum) VALUES "
                            "('D001', '一部', '0,1,21', 1000), ('D002', '二部', '0,1', 500)"));
        const QString regDate =
            pg ? QStringLiteral("timestamp '2020-01-01' + (n % 2000) * interval '1 day'")
               : QStringLiteral("datetime('2020-01-01', '+' || (n % 2000) || ' days')");
        Exec(QStringLiteral("INSERT INTO t_operator (OperID, OperName, OperSex, Type, EnumModule, "
                            "DeptID, Mobile1, RegDate) ") +
             Numbers(QString::fromUtf8(UsersSelect)
                         .arg(regDate, pg ? QStringLiteral("lpad(n::text, 8, '0')")
                                          : QStringLiteral("substr('00000000' || n, -8, 8)")),
                     UserRows()));
        Exec(QStringLiteral("INSERT INTO t_customer (OperID, BOperID, CustName) ") +
             Numbers(QString::fromUtf8(CustomersSelect).arg(UserRows()), CustomerRows));
        Db().commit();
        Exec(QStringLiteral("ANALYZE"));
    }
};

std::map<TCrmEngine, std::unique_ptr<TBenchDatabase>> Databases;
// The windows' share of each connection: one per engine for the whole run,
// since the connection closes with the last handle.
std::map<TCrmEngine, TCrmConnectionHandle> Shares;

// Closed while the application object still lives: Qt's SQL drivers are
// plug-ins that are gone after it.
void CloseDatabases() {
    Shares.clear();
    Databases.clear();
}

TBenchDatabase& Database(TCrmEngine engine) {
    auto& database = Databases[engine];
    if (!database) {
        if (Databases.size() == 1)
            qAddPostRoutine(CloseDatabases);
        database = std::make_unique<TBenchDatabase>(engine);
    }
    return *database;
}

TCrmContext WindowContext(TCrmEngine engine, const TCrmSignIn& signIn) {
    TCrmConnectionHandle& share = Shares[engine];
    if (!share)
        share = std::make_shared<TCrmConnectionShare>(Database(engine).Name);
    TCrmContext ctx;
    ctx.Connection = share;
    ctx.SignIn = signIn;
    ctx.IsSuperAdmin = signIn.UserType == 99;
    return ctx;
}

// kind: 0 first screen, 1 a search by the start of the mobile number, 2 a
// re-sort by nickname.
void UserWindow(benchmark::State& state, TCrmEngine engine, TCrmSignIn signIn, int kind) {
    TBenchDatabase& database = Database(engine);
    if (!database.Failure.isEmpty()) {
        state.SkipWithError(database.Failure.toUtf8().constData());
        return;
    }
    const TCrmContext ctx = WindowContext(engine, signIn);
    if (kind == 0) {
        for (auto _ : state) {
            TfrmOperator window(ctx, QString());
            window.resize(1600, 900);
            window.show();
            benchmark::DoNotOptimize(window.grab());
        }
        return;
    }
    TfrmOperator window(ctx, QString());
    window.resize(1600, 900);
    window.show();
    for (auto _ : state) {
        if (kind == 1) {
            window.SearchMobile()->setText(QStringLiteral("139000012"));
            window.Search();
        } else {
            window.Grid()->horizontalHeader()->sectionClicked(
                TOperatorQuery::Columns().indexOf(QStringLiteral("OperName")));
        }
        window.Grid()->viewport()->repaint();
    }
    state.counters["rows"] = window.RowCountLabel()->text().toDouble();
}

void Register(TCrmEngine engine, const char* engineName) {
    struct TRole {
        const char* Name;
        TCrmSignIn SignIn;
    };
    const TRole roles[] = {{"admin", {QStringLiteral("u100"), 3, QStringLiteral("D001")}},
                           {"super", {QStringLiteral("root"), 99, QString()}}};
    const char* kinds[] = {"FirstScreen", "SearchMobile", "SortByName"};
    for (const TRole& role : roles)
        for (int kind = 0; kind < 3; ++kind) {
            const std::string name =
                std::string("UserWindow/") + engineName + "/" + role.Name + "/" + kinds[kind];
            benchmark::RegisterBenchmark(name.c_str(), UserWindow, engine, role.SignIn, kind)
                ->Unit(benchmark::kMillisecond);
        }
}

} // namespace

int main(int argc, char** argv) {
    TakeCrmRowsArgument(argc, argv, CustomerRows);
    Register(TCrmEngine::SQLite, "SQLite");
    Register(TCrmEngine::PostgreSQL, "PostgreSQL");
    return RunBenchmarks<QApplication>(argc, argv, true);
}
