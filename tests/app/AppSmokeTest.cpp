#include "ServerFixture.h"

#include <LMOption.h>
#include <QProcess>
#include <TestSupport.h>

namespace {
// Runs the program against the test server: --user, --autologin with the
// password in the environment, --quit-after.
struct TAppRun {
    int ExitCode = -1;
    bool Finished = false;
    QString Output;
};

TAppRun RunProgram(const QString& dataDir, const QStringList& args, const QString& password) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
