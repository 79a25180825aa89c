/*
 * Drives the opening of the CRM connection from the settings to the finished handle, with the
 * option file and the password file both in a temporary folder. A test writes the CRM section,
 * points an opener at the two files and calls Open; the outcome arrives later through the event
 * loop, so the test waits for a handle, a message box or the password prompt. Covered are a plain
 * SQLite file, a missing database, and a server whose password is asked for and then kept.
 */
#include "CrmOpener.h"

#include "PgTestServer.h"

#include <IniFile.h>
#include <MessageBoxService.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <frmInputPwd.h>
#include <gtest/gtest.h>

namespace {

// Records the boxes instead of showing them.
struct TBoxes {
    // The presenter holds a pointer to this object, so it has to stay in place while installed,
    // and the destructor takes the presenter out again before the pointer goes stale.
    TBoxes() {
        TMessageBoxService::SetPresenter([this](QWidget*, const TMessageBoxRequest& r) {
            Seen << r.Title + QLatin1Char('|') + r.Text;
            return QMessageBox::Ok;
        });
    }
    ~TBoxes() { TMessageBoxService::SetPresenter({}); }
    QStringList Seen;
};

// Waits with qWait, not a plain sleep, because the opener's work and the prompt need the event
// loop to run. The last call decides, so something that becomes true just at the time limit still
// counts.
bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

// The prompt is looked up among the application's windows, and hidden ones are passed over.
// nullptr means that nothing is being asked.
TfrmInputPwd* OpenPrompt() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TfrmInputPwd*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

class CrmOpenerTest : public ::testing::Test {
protected:
    void WriteCrmSection(const QList<std::pair<QString, QString>>& values) {
        TIniFile ini(OptionFile());
        ASSERT_TRUE(ini.WriteStrings(QStringLiteral("CRM"), values));
    }
    QString OptionFile() const { return FDir.filePath(QStringLiteral("LMOption.ini")); }
    QString PasswordFile() const { return FDir.filePath(QStringLiteral("crm-password")); }
    void Use(TCrmOpener& opener) { opener.SetSources(OptionFile(), PasswordFile(), false); }

    QTemporaryDir FDir;
    QWidget FWindow;
    TBoxes FBoxes;
};

} // namespace

TEST_F(CrmOpenerTest, AnSqliteFileOpensWithoutAPassword) {
    const QString file = FDir.filePath(QStringLiteral("crm.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "make");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        // Creating a table makes SQLite write a real database file for the opener to find.
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (x INTEGER)"));
    }
    QSqlDatabase::removeDatabase("make");
    WriteCrmSection({{"Driver", "QSQLITE"}, {"Database", file}});
    TCrmOpener opener(&FWindow);
    Use(opener);
    TCrmConnectionHandle got;
    opener.Open([&](TCrmConnectionHandle h) { got = h; });
    ASSERT_TRUE(WaitFor([&] { return got != nullptr; }));
    EXPECT_EQ(got->Database().databaseName(), file);
    EXPECT_EQ(OpenPrompt(), nullptr);
    EXPECT_TRUE(FBoxes.Seen.isEmpty());
    EXPECT_FALSE(QFile::exists(PasswordFile()));
}

TEST_F(CrmOpenerTest, AMissingDatabaseWarnsAndOpensNothing) {
    // SQLite by default creates a file that is missing; here the opening has to fail instead.
    WriteCrmSection({{"Driver", "QSQLITE"}, {"Database", FDir.filePath("nowhere.db")}});
    TCrmOpener opener(&FWindow);
    Use(opener);
    bool opened = false;
    QString detail;
    // The box shows one general text, while the signal carries the actual reason, so both are
    // checked.
    QObject::connect(&opener, &TCrmOpener::Failed, [&](const QString& d) { detail = d; });
    opener.Open([&](TCrmConnectionHandle) { opened = true; });
    ASSERT_TRUE(WaitFor([&] { return !FBoxes.Seen.isEmpty(); }));
    EXPECT_EQ(FBoxes.Seen, QStringList{QStringLiteral("警告|请检查网络是否连接正常！")});
    EXPECT_FALSE(opened);
    EXPECT_FALSE(detail.isEmpty());
    EXPECT_FALSE(opener.Busy());
}

TEST_F(CrmOpenerTest, AServerPasswordIsAskedOnceAndKeptOnlyWhenItWorked) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        GTEST_SKIP() << "Qt's PostgreSQL driver is not installed";
    // First a server that refuses: the typed password is not kept.
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Closing the listener right away leaves a number at
    // which connections are refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString refusedPort = QString::number(closed.serverPort());
    closed.close();
    WriteCrmSection({{"Driver", "QPSQL"},
                     {"Host", "127.0.0.1"},
                     {"Port", refusedPort},
                     {"Database", "postgres"},
                     {"Login", "lumora"}});
    {
        TCrmOpener opener(&FWindow);
        Use(opener);
        opener.Open([](TCrmConnectionHandle) { ADD_FAILURE() << "opened a refusing server"; });
        ASSERT_TRUE(WaitFor([] { return OpenPrompt() != nullptr; }));
        OpenPrompt()->PasswordEdit()->setText(QStringLiteral("first-try"));
        OpenPrompt()->OkButton()->click();
        ASSERT_TRUE(WaitFor([&] { return !FBoxes.Seen.isEmpty(); }));
        EXPECT_FALSE(QFile::exists(PasswordFile()));
    }

    TPgTestServer server;
    if (const QString why = server.Start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    // This connection is not opened; it only tells the host and port the private server listens
    // on.
    const QSqlDatabase probe =
        server.Connection(QStringLiteral("probe"), QStringLiteral("postgres"));
    // Only host and port are written anew. Driver, database and login are expected to remain from
    // the section written above.
    WriteCrmSection({{"Host", probe.hostName()}, {"Port", QString::number(probe.port())}});
    TCrmOpener opener(&FWindow);
    Use(opener);
    TCrmConnectionHandle got;
    opener.Open([&](TCrmConnectionHandle h) { got = h; });
    ASSERT_TRUE(WaitFor([] { return OpenPrompt() != nullptr; }));
    OpenPrompt()->PasswordEdit()->setText(QStringLiteral("s3cret"));
    OpenPrompt()->OkButton()->click();
    ASSERT_TRUE(WaitFor([&] { return got != nullptr; }));
    // Waited for separately, so the test does not depend on whether the handle is delivered before
    // or after the password is written.
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(PasswordFile()); }));
    QFile kept(PasswordFile());
    // The file holds a password, so neither the group nor others may have read permission.
    EXPECT_EQ(kept.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    got.reset();
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));

    // With the connection closed, the next opening reads the kept password
    // and asks nothing.
    TCrmConnectionHandle again;
    TCrmOpener second(&FWindow);
    Use(second);
    second.Open([&](TCrmConnectionHandle h) { again = h; });
    ASSERT_TRUE(WaitFor([&] { return again != nullptr; }));
    EXPECT_EQ(OpenPrompt(), nullptr);
    // A successful opening alone would not show which password was used, so it is compared with
    // the one typed.
    EXPECT_EQ(again->Database().password(), QStringLiteral("s3cret"));
}
