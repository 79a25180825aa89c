/*
 * Checks how TWineTerminalDriver runs the helper program and turns its end into a
 * TTerminalFillResult. The TerminalDriver tests replace the helper with small shell scripts, which
 * give control over the exit code, the output and the running time. The WineTerminal test runs the
 * real helper against fake terminals, on an X display and in a Wine prefix of its own, and is
 * skipped where those programs are not available. Both kinds go through Fill, which waits for the
 * driver's callback.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <WineTerminalDriver.h>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Turns the callback into a return value. The result is empty if no answer came within timeoutMs,
// so callers check it before reading the status.
std::optional<TTerminalFillResult> Fill(TWineTerminalDriver& driver, const TTerminalOrder& order,
                                        int timeoutMs = 10000) {
    std::optional<TTerminalFillResult> result;
    driver.FillOrder(order, [&result](const TTerminalFillResult& r) { result = r; });
    WaitUntil([&] { return result.has_value(); }, timeoutMs);
    return result;
}

// A stand-in helper: records its arguments one per line and exits with the
// code it is told.
QString WriteScriptHelper(const QTemporaryDir& dir, int exitCode, const char* out) {
    const QString file = dir.filePath(QStringLiteral("helper.sh"));
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The two-argument arg() fills %1 and %2 in one pass, so a percent sign in the path is not
    // taken for a marker; the exit code then goes into %3. The text for %2 becomes the shell
    // printf's format, which is why callers write the newline as a backslash and an n.
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n"
                           "printf '%2'\nexit %3\n")
                .arg(dir.filePath(QStringLiteral("args.txt")), QString::fromUtf8(out))
                .arg(exitCode)
                .toUtf8());
    // Closing flushes the script, and Linux refuses to execute a file that is still open for
    // writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return file;
}

const TTerminalOrder kOrder{QStringLiteral("880012"), QStringLiteral("rb2410"),
                            QStringLiteral("3500"), QStringLiteral("5"), false};

TEST(TerminalDriver, ArgumentsReachTheHelperAsTheyAre) {
    QTemporaryDir dir;
    TWineTerminalDriver driver(QString(), QString(), WriteScriptHelper(dir, 0, "filled\\n"));
    TTerminalOrder order = kOrder;
    // Blanks, quotes, a semicolon and a variable would be split or expanded if the command went
    // through a shell. The account has to arrive as one unchanged argument.
    order.Account = QStringLiteral("88 00'; rm -rf $HOME \"x\"");
    const auto r = Fill(driver, order);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Status, TTerminalFillStatus::Filled);
    EXPECT_EQ(r->Windows, 1);
    QFile args(dir.filePath(QStringLiteral("args.txt")));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The script ends every argument with a newline; skipping empty parts drops the empty piece
    // after the last one.
    EXPECT_EQ(QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              TWineTerminalDriver::HelperArguments(order));
    EXPECT_EQ(TWineTerminalDriver::HelperArguments(order).last(), QStringLiteral("--short"));
}

TEST(TerminalDriver, ExitCodesTellWhatHappened) {
    // The scripts print nothing here, so the status follows from the exit code alone. 139 is not
    // among the codes 0, 2, 3 and 4 and has to count as a failure.
    const struct {
        int Code;
        TTerminalFillStatus Status;
    } cases[] = {
        {0, TTerminalFillStatus::Filled},        {2, TTerminalFillStatus::NoTerminal},
        {3, TTerminalFillStatus::LayoutDiffers}, {4, TTerminalFillStatus::Failed},
        {139, TTerminalFillStatus::Failed},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        TWineTerminalDriver driver(QString(), QString(), WriteScriptHelper(dir, c.Code, ""));
        const auto r = Fill(driver, kOrder);
        ASSERT_TRUE(r) << c.Code;
        EXPECT_EQ(r->Status, c.Status) << c.Code;
    }
}

TEST(TerminalDriver, NoHelperNoWineOrNoAccountMeansNoTerminal) {
    QTemporaryDir dir;
    const QString helper = WriteScriptHelper(dir, 0, "filled\\n");
    TWineTerminalDriver missingHelper(QString(), QString(),
                                      dir.filePath(QStringLiteral("none.exe")));
    EXPECT_EQ(Fill(missingHelper, kOrder)->Status, TTerminalFillStatus::NoTerminal);
    TWineTerminalDriver missingWine(QStringLiteral("no-such-wine-program"), QString(), helper);
    EXPECT_EQ(Fill(missingWine, kOrder)->Status, TTerminalFillStatus::NoTerminal);
    TWineTerminalDriver driver(QString(), QString(), helper);
    TTerminalOrder noAccount = kOrder;
    // Blanks alone count as no account.
    noAccount.Account = QStringLiteral("  ");
    EXPECT_EQ(Fill(driver, noAccount)->Status, TTerminalFillStatus::NoTerminal);
    // The script writes this file whenever it runs, so its absence shows that none of the three
    // attempts started the helper.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("args.txt"))));
}

TEST(TerminalDriver, AHangingHelperIsEnded) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("hang.sh"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // exec replaces the shell with sleep, so the process that the driver ends is the sleeping one
    // and no child is left behind.
    f.write("#!/bin/sh\nexec sleep 30\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TWineTerminalDriver driver(QString(), QString(), file);
    // The script would run for 30 s and Fill waits 5 s, so a result in that time can only come
    // from the driver's own limit of 200 ms.
    driver.SetTimeoutMs(200);
    const auto r = Fill(driver, kOrder, 5000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Status, TTerminalFillStatus::Failed);
}

// The real helper under Wine against the fake terminal, both Win32 programs
// built by the cross compiler. Wine needs an X display to show the windows
// that the helper enumerates, so the test runs its own Xvfb.
class WineTerminal : public testing::Test {
protected:
    // FEnv is filled in last, once the display is up. TearDown also runs after a skip or a failed
    // assertion here and uses FEnv to tell whether there is anything to stop.
    void SetUp() override {
        FBin = QCoreApplication::applicationDirPath();
        FHelper = FBin + QStringLiteral("/lumora-terminal-helper.exe");
        FFake = FBin + QStringLiteral("/lumora-fake-terminal.exe");
        FWine = QStandardPaths::findExecutable(QStringLiteral("wine"));
        if (FWine.isEmpty() || !QFileInfo::exists(FHelper) || !QFileInfo::exists(FFake))
            GTEST_SKIP() << "wine or the cross-built helper is not available";
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "Xvfb is not available";
        ASSERT_TRUE(FDir.isValid());
        // Keeps Xvfb's error output away from its standard output, where the display number is
        // read below.
        FXvfb.setProcessChannelMode(QProcess::SeparateChannels);
        // With -displayfd 1 Xvfb picks a free display itself and writes its number to standard
        // output, so runs side by side do not compete for a fixed one. A line "99" becomes the
        // display ":99".
        FXvfb.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp")});
        ASSERT_TRUE(FXvfb.waitForStarted(5000));
        ASSERT_TRUE(WaitUntil([this] { return FXvfb.canReadLine(); }, 10000));
        FDisplay = QStringLiteral(":") + QString::fromLatin1(FXvfb.readLine()).trimmed();
        FEnv = QProcessEnvironment::systemEnvironment();
        FEnv.insert(QStringLiteral("DISPLAY"), FDisplay);
        // A prefix in the temporary folder leaves the user's own untouched, and wineserver -k in
        // TearDown then ends only the programs of this test.
        FEnv.insert(QStringLiteral("WINEPREFIX"), FDir.filePath(QStringLiteral("prefix")));
        FEnv.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        // Disables both libraries, so that Wine does not stop to offer installing Mono and Gecko
        // while it creates the prefix.
        FEnv.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    }
    void TearDown() override {
        if (FEnv.isEmpty())
            return;
        QProcess kill;
        kill.setProcessEnvironment(FEnv);
        // Ending the Wine server takes the fake terminals with it, so they can be waited for next.
        // Xvfb goes last because their windows are on its display.
        kill.start(QStringLiteral("wineserver"), {QStringLiteral("-k")});
        kill.waitForFinished(20000);
        for (auto& p : FFakes)
            p->waitForFinished(5000);
        FXvfb.terminate();
        FXvfb.waitForFinished(5000);
    }

    // Wine maps drive Z: to the Unix root by default, so /tmp/a.txt becomes Z:\tmp\a.txt. On Unix
    // toNativeSeparators leaves the slashes alone and the replace does the work.
    static QString WinePath(const QString& unixPath) {
        return QStringLiteral("Z:") +
               QDir::toNativeSeparators(unixPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
    }

    // Starts a fake terminal captioned `caption`; its form's state goes to
    // the returned file.
    QString StartFake(const QString& caption, const QString& name) {
        const QString out = FDir.filePath(name + QStringLiteral(".txt"));
        const QString ready = FDir.filePath(name + QStringLiteral(".ready"));
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(FEnv);
        p->start(FWine, {FFake, QStringLiteral("--caption"), caption, QStringLiteral("--out"),
                         WinePath(out), QStringLiteral("--ready"), WinePath(ready)});
        // The fixture keeps the process until TearDown; destroying a running QProcess kills its
        // program.
        FFakes.push_back(std::move(p));
        // The first program of a new prefix creates it (about 15 s here).
        EXPECT_TRUE(WaitUntil([&] { return QFileInfo::exists(ready); }, 180000))
            << name.toStdString();
        return out;
    }

    // A file that cannot be opened reads as empty, which lets callers poll before it has been
    // written.
    static QString Read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Declared first and so destroyed last: the folder with the prefix is removed after the
    // process objects are gone.
    QTemporaryDir FDir;
    QString FBin, FHelper, FFake, FWine, FDisplay;
    QProcess FXvfb;
    QProcessEnvironment FEnv;
    std::vector<std::unique_ptr<QProcess>> FFakes;
};

TEST_F(WineTerminal, TheHelperFillsOnlyTheAccountsTerminal) {
    const QString mine =
        StartFake(QStringLiteral("期货交易终端 资金账号:880012 已登录"), QStringLiteral("mine"));
    // 8800123 contains the wanted account, so this terminal must stay untouched.
    const QString other =
        StartFake(QStringLiteral("期货交易终端 资金账号:8800123"), QStringLiteral("other"));
    // The driver runs the helper with the test's display and prefix.
    qputenv("DISPLAY", FDisplay.toLocal8Bit());
    TWineTerminalDriver driver(FWine, FEnv.value(QStringLiteral("WINEPREFIX")), FHelper);
    const auto r = Fill(driver, kOrder, 60000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Status, TTerminalFillStatus::Filled) << r->Detail.toStdString();
    EXPECT_EQ(r->Windows, 1);
    const QString expected =
        QStringLiteral("goods=rb2410\nprice=3500\nlots=5\nopenclose=0\ndirection=1\n");
    // The file is polled because the fake terminal writes it in its own process, possibly after
    // the helper has finished.
    EXPECT_TRUE(WaitUntil([&] { return Read(mine) == expected; }, 5000))
        << Read(mine).toStdString();
    EXPECT_EQ(Read(other), QStringLiteral("goods=\nprice=\nlots=\nopenclose=-1\ndirection=-1\n"));

    // Both terminals are still running here, so NoTerminal means that no caption matched, not that
    // there were no windows.
    TTerminalOrder nobody = kOrder;
    nobody.Account = QStringLiteral("777");
    const auto none = Fill(driver, nobody, 60000);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Status, TTerminalFillStatus::NoTerminal);
}

} // namespace
