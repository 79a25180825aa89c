#include "ServerFixture.h"

#include <LMOption.h>
#include <QProcess>
#include <QRegularExpression>
#include <TestSupport.h>

namespace {
// Runs the program against the test server: --user, --autologin with the
// password in the environment, --quit-after.
struct TAppRun {
    int ExitCode = -1;
    bool Finished = false;
    QString Output;
};

TAppRun RunProgram(const QString& dataDir, const QStringList& args, const QString& password,
                   const QList<QPair<QString, QString>>& extraEnv = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    env.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    for (const auto& [name, value] : extraEnv)
        env.insert(name, value);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LUMORA_DATA_DIR"), dataDir);
    env.insert(QStringLiteral("LUMORA_PASSWORD"), password);
    // The guide page starts the browser engine, which runs as root here.
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(LUMORA_PROGRAM), args);
    TAppRun run;
    // The server runs in this process: keep its event loop going meanwhile.
    run.Finished = WaitUntil([&] { return process.state() == QProcess::NotRunning; }, 30000);
    if (!run.Finished) {
        process.kill();
        process.waitForFinished();
    }
    run.ExitCode = process.exitCode();
    run.Output = QString::fromLocal8Bit(process.readAll());
    return run;
}
} // namespace

using TAppSmokeTest = ServerTest;

TEST_F(TAppSmokeTest, AutologinRemembersTheAccountAndQuitsCleanly) {
    const TAppRun run = RunProgram(FDir.path(),
                                   {QStringLiteral("--user"), QStringLiteral("zhang"),
                                    QStringLiteral("--autologin"), QStringLiteral("--quit-after"),
                                    QStringLiteral("3")},
                                   QStringLiteral("z-pw"));
    ASSERT_TRUE(run.Finished) << run.Output.toStdString();
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    // "记住" is checked: the successful login wrote the account.
    EXPECT_EQ(TLMOption().User(), QStringLiteral("zhang"));
    // The user's folder and department notice page exist after the login.
    EXPECT_TRUE(QFile::exists(PathInfo().GetDeptNoticeFile(QStringLiteral("zhang"))));
    // The password never shows up in what the program printed.
    EXPECT_FALSE(run.Output.contains(QStringLiteral("z-pw")));
}

TEST_F(TAppSmokeTest, WrongPasswordLeavesNoAccountBehind) {
    // A refused login keeps the dialog open; --quit-after ends the program.
    const TAppRun run = RunProgram(FDir.path(),
                                   {QStringLiteral("--user"), QStringLiteral("zhang"),
                                    QStringLiteral("--autologin"), QStringLiteral("--quit-after"),
                                    QStringLiteral("2")},
                                   QStringLiteral("wrong"));
    ASSERT_TRUE(run.Finished) << run.Output.toStdString();
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(TLMOption().User().isEmpty());
}

// The guide page starts the browser engine after the login; its start report
// and Chromium's own log lines stay off the terminal unless a logging rule
// or the engine's flags ask for them.
TEST_F(TAppSmokeTest, TerminalStaysQuietUnlessLoggingIsAskedFor) {
    // Chromium's log line: [pid:tid:mmdd/hhmmss.uuuuuu:LEVEL:file(line)] ...
    const QRegularExpression chromium(QStringLiteral(R"(\[\d+:\d+:\d+/\d+\.\d+:[A-Z]+)"));
    struct Case {
        const char* name;
        const char* variable;
        const char* value;
        bool engineReport;
    } cases[] = {
        {"quiet by default", "", "", false},
        {"a rule asks", "QT_LOGGING_RULES", "qt.webenginecontext.info=true;default.info=true",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QPair<QString, QString>> env;
        if (*c.variable)
            env.append({QString::fromLatin1(c.variable), QString::fromLatin1(c.value)});
        const TAppRun run = RunProgram(FDir.path(),
                                       {QStringLiteral("--user"), QStringLiteral("zhang"),
                                        QStringLiteral("--autologin"),
                                        QStringLiteral("--quit-after"), QStringLiteral("6")},
                                       QStringLiteral("z-pw"), env);
        ASSERT_TRUE(run.Finished) << run.Output.toStdString();
        EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
        EXPECT_EQ(run.Output.contains(QStringLiteral("qt.webenginecontext")), c.engineReport)
            << run.Output.toStdString();
        EXPECT_FALSE(chromium.match(run.Output).hasMatch()) << run.Output.toStdString();
        // The engine's own remark when it runs without its sandbox (as here).
        EXPECT_EQ(run.Output.contains(QStringLiteral("Sandboxing disabled")), c.engineReport)
            << run.Output.toStdString();
    }
}

TEST_F(TAppSmokeTest, HelpNeedsNoDisplay) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(LUMORA_PROGRAM), {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    for (const char* option : {"--user", "--autologin", "--quit-after"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}

// The login dialog is on the screen before anything only later work needs
// is loaded: libcurl (file transfers) and its own libraries, and the browser
// engine (the first web page). Each costs tens of milliseconds of every
// start. The dynamic loader names each library it loads.
TEST_F(TAppSmokeTest, TheLoginDialogPaintsBeforeTransferAndWebLibrariesLoad) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LUMORA_DATA_DIR"), FDir.path());
    env.insert(QStringLiteral("LUMORA_EXIT_ON_FIRST_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(LUMORA_PROGRAM), QStringList());
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString loaded = QString::fromLocal8Bit(process.readAllStandardError());
    ASSERT_TRUE(loaded.contains(QStringLiteral("libQt6Widgets"))) << "no loader report";
    for (const char* library : {"libcurl", "libQt6WebEngine", "libssh2", "libldap"})
        EXPECT_FALSE(loaded.contains(QLatin1String(library))) << library;
}
