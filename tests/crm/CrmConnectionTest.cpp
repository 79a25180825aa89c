#include "CrmConnection.h"

#include "CrmSecretStore.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TResult {
    bool Done = false;
    TCrmConnectionHandle Handle;
    QString Detail;
};

TResult Connect(const TCrmSettings& settings, const QString& password, QObject* context) {
    auto result = std::make_shared<TResult>();
    ConnectDB(settings, password, context, [result](TCrmConnectionHandle h, QString detail) {
        result->Done = true;
        result->Handle = std::move(h);
        result->Detail = std::move(detail);
    });
    WaitUntil([&] { return result->Done; }, 10000);
    return *result;
}

} // namespace

TEST(CrmConnection, RefusedServerIsReportedQuicklyWithoutThePassword) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        GTEST_SKIP() << "Qt's PostgreSQL driver is not installed";
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const int port = closed.serverPort();
    closed.close();
    TCrmSettings settings;
    settings.Driver = QStringLiteral("QPSQL");
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Port = port;
    settings.Database = QStringLiteral("crm");
    QObject context;
    QElapsedTimer timer;
    timer.start();
    bool returned = false;
    auto result = std::make_shared<TResult>();
    ConnectDB(settings, QStringLiteral("s3cret-Pw"), &context,
              [result](TCrmConnectionHandle h, QString d) {
                  result->Done = true;
                  result->Handle = std::move(h);
                  result->Detail = std::move(d);
              });
    returned = !result->Done; // the caller is not held up
    WaitUntil([&] { return result->Done; }, 10000);
    EXPECT_TRUE(returned);
    EXPECT_TRUE(result->Done);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(result->Handle);
    EXPECT_FALSE(result->Detail.isEmpty());
    EXPECT_FALSE(result->Detail.contains(QStringLiteral("s3cret-Pw")));
    EXPECT_EQ(CrmConnectFailedText(), QStringLiteral("请检查网络是否连接正常！"));
}

TEST(CrmConnection, MissingSqliteFileFailsInsteadOfMakingAnEmptyOne) {
    QTemporaryDir dir;
    TCrmSettings settings;
    settings.Database = dir.filePath(QStringLiteral("absent.db"));
    QObject context;
    const TResult result = Connect(settings, {}, &context);
    EXPECT_FALSE(result.Handle);
    EXPECT_FALSE(QFile::exists(settings.Database));
}

TEST(CrmConnection, SharedUntilTheLastHolderLetsGo) {
    QTemporaryDir dir;
    TCrmSettings settings;
    settings.Database = dir.filePath(QStringLiteral("crm.db"));
    {
        QFile file(settings.Database);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QObject context;
    TResult first = Connect(settings, {}, &context);
    ASSERT_TRUE(first.Handle) << first.Detail.toStdString();
    TResult second = Connect(settings, {}, &context);
    ASSERT_TRUE(second.Handle);
    EXPECT_EQ(first.Handle, second.Handle);
    // A shared connection that was lost is opened again, not doubled.
    first.Handle->Database().close();
    TResult third = Connect(settings, {}, &context);
    ASSERT_TRUE(third.Handle) << third.Detail.toStdString();
    EXPECT_EQ(third.Handle, first.Handle);
    EXPECT_TRUE(third.Handle->Database().isOpen());
    third.Handle.reset();
    const QString name = first.Handle->ConnectionName();
    first.Handle.reset();
    EXPECT_TRUE(QSqlDatabase::database(name, false).isOpen());
    second.Handle.reset();
    EXPECT_FALSE(QSqlDatabase::contains(name));
    EXPECT_FALSE(CrmCurrentConnection());
}

TEST(CrmSettings, OdbcStringCarriesNoPasswordAndQuotesHostileValues) {
    TCrmSettings settings;
    settings.Driver = QStringLiteral("QODBC");
    settings.Host = QStringLiteral("db.example;PWD=x");
    settings.Database = QStringLiteral("crm}db");
    EXPECT_EQ(settings.Port, 1369);
    EXPECT_EQ(settings.OdbcConnectionString(),
              QStringLiteral("DRIVER=FreeTDS;SERVER={db.example;PWD=x};PORT=1369;TDS_Version=7.4;"
                             "ClientCharset=UTF-8;DATABASE={crm}}db};"));
    EXPECT_EQ(settings.ConnectOptions(),
              QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=5;SQL_ATTR_CONNECTION_TIMEOUT=5"));
    QTemporaryDir dir;
    QSettings ini(dir.filePath(QStringLiteral("LMOption.ini")), QSettings::IniFormat);
    settings.Save(ini);
    ini.sync();
    QFile written(dir.filePath(QStringLiteral("LMOption.ini")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(written.readAll().toLower().contains("password"));
    EXPECT_EQ(TCrmSettings::Load(ini).Host, settings.Host);
}

TEST(CrmSecretStore, FileIsReadableByTheUserOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret/crm.key"));
    TCrmSecretStore store(path, false);
    EXPECT_EQ(store.ReadFile(), QString());
    ASSERT_TRUE(store.WriteFile(QStringLiteral("pa ss")));
    EXPECT_EQ(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser);
    QString read;
    QObject context;
    store.Read(&context, [&](QString p) { read = p; });
    EXPECT_EQ(read, QStringLiteral("pa ss"));
    // A file someone made readable to others is tightened on reading.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther);
    EXPECT_EQ(store.ReadFile(), QStringLiteral("pa ss"));
    EXPECT_FALSE(QFile::permissions(path) & QFileDevice::ReadOther);
}
