// lumora-cli against a real lumora-server that serves TLS only, as the demo
// does: the README's example word for word, and the link options one by one.

#include "ServerProcess.h"

#include <CliLink.h>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <TestSupport.h>
#include <TlsTestCertificate.h>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace {

struct TCliResult {
    int ExitCode = -1;
    QList<QJsonObject> Events;
    QString Errors;

    bool Has(const char* event, const char* key = nullptr, const QString& value = {}) const {
        for (const QJsonObject& e : Events)
            if (e.value("event").toString() == QLatin1String(event) &&
                (!key || e.value(QLatin1String(key)).toVariant().toString() == value))
                return true;
        return false;
    }
};

// The README's shell block of the lumora-cli section.
QString ReadmeCliExample() {
    QFile readme(QDir(SourceDir()).filePath(QStringLiteral("README.md")));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype section = text.indexOf(QStringLiteral("## lumora-cli:"));
    if (section < 0)
        return {};
    static const QRegularExpression block(QStringLiteral("```sh\\n(.*?)```"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = block.match(text, section);
    return m.hasMatch() ? m.captured(1) : QString();
}

class CliTlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        for (const char* sub : {"server", "client", "empty"})
            ASSERT_TRUE(QDir(FDir.path()).mkdir(QLatin1String(sub)));
        FCertificate = TTestCertificate::SelfSigned(FDir.path(), QStringLiteral("server"));
        ASSERT_TRUE(FCertificate.Ok()) << FCertificate.Error.toStdString();
        QString error;
        FServer = TServerProcess::StartDemo(Folder("server"), &error,
                                            {QStringLiteral("--tls-cert"), FCertificate.CertFile,
                                             QStringLiteral("--tls-key"), FCertificate.KeyFile});
        ASSERT_TRUE(FServer) << error.toStdString();
        // The demo client's settings, as scripts/run-demo.sh writes them.
        QFile ini(QDir(Folder("client")).filePath(QStringLiteral("LMOption.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Server]\r\nHost=127.0.0.1\r\nPort=%1\r\nTls=1\r\n"
                                 "TlsPinnedCertificate=%2\r\n")
                      .arg(FServer->Port())
                      .arg(FCertificate.CertFile)
                      .toUtf8());
    }

    void TearDown() override {
        if (HasFailure() && FServer)
            std::cerr << "server log:\n" << FServer->Log().toStdString();
    }

    QString Folder(const char* name) const {
        return QDir(FDir.path()).filePath(QLatin1String(name));
    }

    // program with its arguments, standard input closed after `input`; the
    // data folder the CLI would read by default is an empty one.
    TCliResult Run(const QString& program, const QStringList& arguments,
                   const QByteArray& input = {}) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMORA_DATA_DIR"), Folder("empty"));
        env.insert(QStringLiteral("LUMORA_PASSWORD"), QStringLiteral("demo123"));
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        TCliResult result;
        if (!process.waitForStarted()) {
            result.Errors = process.errorString();
            return result;
        }
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            result.Errors = QStringLiteral("still running after 30 s\n");
        }
        result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                result.Events << QJsonDocument::fromJson(line).object();
        result.Errors += QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    TCliResult RunCli(const QStringList& arguments) {
        return Run(QStringLiteral(LUMORA_CLI_PATH),
                   QStringList{QStringLiteral("--user"), QStringLiteral("customer01"),
                               QStringLiteral("--linger"), QStringLiteral("0")} +
                       arguments);
    }

    QTemporaryDir FDir;
    TTestCertificate FCertificate;
    std::unique_ptr<TServerProcess> FServer;
};

} // namespace

// The README's block as printed, run by the shell from a folder laid out like
// the source tree: build/bin/lumora-cli and the demo client's build/demo/client.
TEST_F(CliTlsTest, TheReadmeExampleRunsAgainstTheTlsDemo) {
    const QString example = ReadmeCliExample();
    ASSERT_TRUE(example.contains(QStringLiteral("build/bin/lumora-cli"))) << example.toStdString();
    const QDir tree(Folder("tree"));
    ASSERT_TRUE(tree.mkpath(QStringLiteral("build/bin")) &&
                tree.mkpath(QStringLiteral("build/demo")));
    ASSERT_TRUE(QFile::link(QStringLiteral(LUMORA_CLI_PATH),
                            tree.filePath(QStringLiteral("build/bin/lumora-cli"))));
    ASSERT_TRUE(QFile::link(Folder("client"), tree.filePath(QStringLiteral("build/demo/client"))));

    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LUMORA_PASSWORD")); // the example sets it
    env.insert(QStringLiteral("LUMORA_DATA_DIR"), Folder("empty"));
    shell.setProcessEnvironment(env);
    shell.setWorkingDirectory(tree.path());
    shell.start(QStringLiteral("bash"), {QStringLiteral("-euo"), QStringLiteral("pipefail"),
                                         QStringLiteral("-c"), example});
    ASSERT_TRUE(shell.waitForFinished(30000));
    TCliResult result;
    result.ExitCode = shell.exitCode();
    for (const QByteArray& line : shell.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            result.Events << QJsonDocument::fromJson(line).object();
    result.Errors = QString::fromUtf8(shell.readAllStandardError());

    EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
    EXPECT_TRUE(result.Has("OnLogin", "errorid", QStringLiteral("0")))
        << result.Errors.toStdString();
    // The server relays the room message to its sender too.
    EXPECT_TRUE(result.Has("OnRecMes", "content", QStringLiteral("早上好")))
        << result.Errors.toStdString();
}

TEST_F(CliTlsTest, LinkOptionsDecideWhatIsAccepted) {
    const TTestCertificate other =
        TTestCertificate::SelfSigned(FDir.path(), QStringLiteral("other"));
    ASSERT_TRUE(other.Ok()) << other.Error.toStdString();
    QString colonSha; // as openssl prints it: upper case, colons
    for (int i = 0; i < FCertificate.Sha256().size(); i += 2)
        colonSha +=
            (i ? QStringLiteral(":") : QString()) + FCertificate.Sha256().mid(i, 2).toUpper();
    const QString port = QString::number(FServer->Port());
    const QString refused = QStringLiteral("服务器证书验证失败，连接已断开。");
    struct Case {
        const char* name;
        QStringList arguments;
        int exitCode;
        QString error; // a piece of standard error; empty: logged in
    };
    const QList<Case> cases = {
        {"the demo client's settings", {QStringLiteral("--data-dir"), Folder("client")}, 0, {}},
        {"pinned certificate",
         {QStringLiteral("--port"), port, QStringLiteral("--tls"),
          QStringLiteral("--pin-certificate"), FCertificate.CertFile},
         0,
         {}},
        {"pinned fingerprint without --tls",
         {QStringLiteral("--port"), port, QStringLiteral("--pin-sha256"), colonSha},
         0,
         {}},
        {"the command line's pin replaces the file's",
         {QStringLiteral("--data-dir"), Folder("client"), QStringLiteral("--pin-sha256"),
          other.Sha256()},
         3,
         refused},
        {"self-signed without a pin",
         {QStringLiteral("--port"), port, QStringLiteral("--tls")},
         3,
         refused},
        {"plain TCP at the TLS port",
         {QStringLiteral("--port"), port},
         3,
         QStringLiteral("closed the connection before answering the login")},
        {"malformed fingerprint",
         {QStringLiteral("--port"), port, QStringLiteral("--pin-sha256"), QStringLiteral("12:ab")},
         1,
         QStringLiteral("--pin-sha256")},
        {"unreadable certificate",
         {QStringLiteral("--port"), port, QStringLiteral("--pin-certificate"),
          Folder("missing.pem")},
         1,
         QStringLiteral("--pin-certificate")},
        {"folder without LMOption.ini",
         {QStringLiteral("--data-dir"), Folder("empty")},
         1,
         QStringLiteral("no LMOption.ini")},
    };
    for (const Case& c : cases) {
        const TCliResult r = RunCli(c.arguments);
        EXPECT_EQ(r.ExitCode, c.exitCode) << c.name << "\n" << r.Errors.toStdString();
        EXPECT_EQ(r.Has("OnLogin", "errorid", QStringLiteral("0")), c.exitCode == 0)
            << c.name << "\n"
            << r.Errors.toStdString();
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(r.Errors.contains(c.error)) << c.name << "\n" << r.Errors.toStdString();
        }
    }
}

TEST(CliLink, TheOptionFileUnlessTheCommandLineSaysOtherwise) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("LMOption.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Server]\r\nHost=10.1.2.3\r\nPort=9000\r\nTls=1\r\nTlsPinnedCertificate=s.pem\r\n"
               "TlsHandshakeTimeout=7000\r\n");
    file.close();
    const QString pem = dir.filePath(QStringLiteral("given.pem"));
    QFile given(pem);
    ASSERT_TRUE(given.open(QIODevice::WriteOnly));
    given.close();

    const TCliLink fromFile = ResolveCliLink({}, ini);
    EXPECT_EQ(fromFile.Host, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(fromFile.Port, 9000);
    EXPECT_TRUE(fromFile.Security.Tls);
    EXPECT_EQ(fromFile.Security.PinnedCertificateFile, dir.filePath(QStringLiteral("s.pem")));

    const TCliLink overridden = ResolveCliLink(
        {QStringLiteral("127.0.0.1"), QStringLiteral("8821"), false, pem, QString()}, ini);
    EXPECT_EQ(overridden.Host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(overridden.Port, 8821);
    EXPECT_EQ(overridden.Security.PinnedCertificateFile, pem);
    EXPECT_TRUE(overridden.Security.PinnedSha256.isEmpty());
    EXPECT_EQ(overridden.Security.HandshakeTimeoutMs, 7000);

    const TCliLink none = ResolveCliLink({}, dir.filePath(QStringLiteral("absent.ini")));
    EXPECT_EQ(none.Host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(none.Port, 8821);
    EXPECT_FALSE(none.Security.Tls);
    EXPECT_TRUE(ResolveCliLink({}, dir.filePath(QStringLiteral("absent.ini"))).Error.isEmpty());
    for (const char* bad : {"0", "65536", "x"})
        EXPECT_FALSE(
            ResolveCliLink({QString(), QLatin1String(bad), false, QString(), QString()}, ini)
                .Error.isEmpty())
            << bad;
}
