// The real main window, offscreen, against a real lumora-server process that
// is killed and started again: the window shows the drop, logs in again by
// its reconnection sequence, and the local history written before the drop
// is all still there.

#include "MainWindowServerFixture.h"
#include "ProbeClient.h"

#include <DataManage.h>
#include <MessageBoxService.h>
#include <MessageItem.h>
#include <PathInfo.h>
#include <ProgramLauncher.h>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <TestSupport.h>
#include <ZelAppClient.h>
#include <frmHintNotice.h>
#include <frmLogin.h>
#include <frmMain.h>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace {

class MainWindowRestartTest : public TMainWindowServerFixture {
protected:
    void SetUp() override {
        TMainWindowServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Every panel text the reconnection sequence shows, in order.
        QObject::connect(&FMain->Reconnect(), &TReconnectSequence::Changed, FMain.get(), [this] {
            const QString text = FMain->Reconnect().PanelText();
            if (FMain->Reconnect().PanelVisible() &&
                (FPanelTexts.isEmpty() || FPanelTexts.last() != text))
                FPanelTexts.append(text);
        });
        // The main window stores every one-to-one message it receives in
        // the history and hands it on.
        QObject::connect(FMain.get(), &TfrmMain::ImMessageReceived, FMain.get(),
                         [this](const TMessageItem& m) { FReceived.append(m); });
    }

    void ReleasePeers() override {
        FCustomer.reset();
        if (FReader.isValid()) {
            FReader = QSqlDatabase();
            QSqlDatabase::removeDatabase(ReaderName);
        }
    }

    void SendFromCustomer(const QString& content) {
        TMessageItem m;
        m.ToUser = QStringLiteral("expert01");
        m.Content = content;
        m.FontString = QStringLiteral("{}");
        FCustomer->Client.SendIMMessage(m);
    }

    // The rows of the user's history file, read through a connection of
    // their own: what is on disk, not what one connection holds.
    QStringList ImRows() {
        const QString file = FMain->DataManage().DatabaseFile();
        if (file.isEmpty())
            return {};
        if (!FReader.isValid()) {
            FReader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ReaderName);
            FReader.setDatabaseName(file);
            if (!FReader.open())
                return {};
        }
        QStringList rows;
        QSqlQuery q(FReader);
        if (!q.exec(QStringLiteral(
                "SELECT FromUser, ToUser, Content FROM T_ImMessages ORDER BY rowid")))
            return {};
        while (q.next())
            rows.append(q.value(0).toString() + QLatin1Char('>') + q.value(1).toString() +
                        QLatin1Char(':') + q.value(2).toString());
        return rows;
    }

    static inline const QString ReaderName = QStringLiteral("restart-test-reader");

    std::unique_ptr<TProbeClient> FCustomer;
    QSqlDatabase FReader;
    QStringList FPanelTexts;
    QList<TMessageItem> FReceived;
};

} // namespace

TEST_F(MainWindowRestartTest, TheWindowReconnectsAfterAServerRestartAndKeepsItsHistory) {
    LogInWindow(QStringLiteral("expert01"), DemoPassword);
    EXPECT_EQ(FMain->StatusPanelText(0), QStringLiteral("当前状态：连接"));
    EXPECT_EQ(FMain->Client().MeInfo.UserId.toLower(), QStringLiteral("expert01"));
    EXPECT_TRUE(FMain->ReconnectPanel()->isHidden());

    // Live traffic: one-to-one messages from a customer reach the window and
    // land in its history.
    FCustomer = std::make_unique<TProbeClient>(QStringLiteral("customer01"), DemoPassword);
    ASSERT_EQ(FCustomer->Login(), 0);
    const QStringList contents{QStringLiteral("老师，螺纹钢怎么看？"),
                               QStringLiteral("明天开盘前还有提示吗？"), QStringLiteral("谢谢！")};
    for (const QString& c : contents)
        SendFromCustomer(c);
    ASSERT_TRUE(WaitUntil([&] { return ImRows().size() == contents.size(); }, LongWait))
        << "received " << FReceived.size() << ", stored " << ImRows().size();
    const QStringList before = ImRows();
    for (int i = 0; i < contents.size(); ++i)
        EXPECT_EQ(before.at(i), QStringLiteral("customer01>expert01:") + contents.at(i));

    // The server dies: the window shows the drop and the centred panel; the
    // first attempt waits for the sequence's timer (15 s by default).
    FServer->KillHard();
    ASSERT_TRUE(WaitUntil(
        [&] { return FMain->StatusPanelText(0) == QStringLiteral("当前状态：断开"); }, LongWait));
    EXPECT_FALSE(FMain->ReconnectPanel()->isHidden());
    EXPECT_EQ(FMain->ReconnectLabel()->text(),
              QStringLiteral("掉线了！正在准备重新连接到服务器！请稍后......"));
    EXPECT_TRUE(FMain->ReconnectButton()->isHidden());
    EXPECT_TRUE(FMain->Reconnect().TimerActive());
    EXPECT_EQ(FMain->Reconnect().Interval(), 15000);
    EXPECT_EQ(FMain->Reconnect().TryConnectTimes(), 0);
    // Floating over the pages, centred on the window's central area.
    ASSERT_EQ(FMain->ReconnectPanel()->parentWidget(), FMain.get());
    const QRect panel = FMain->ReconnectPanel()->geometry();
    const QRect host = FMain->centralWidget()->geometry();
    EXPECT_LE(qAbs(panel.center().x() - host.center().x()), 1);
    EXPECT_LE(qAbs(panel.center().y() - host.center().y()), 1);
    // Nothing of the history went with the connection.
    EXPECT_EQ(ImRows(), before);

    // The server comes back on the same port and database; the ticks are
    // shortened (still far longer than a login on the loopback takes), and
    // the first attempt logs in again.
    ASSERT_TRUE(FServer->Restart()) << FServer->Log().toStdString();
    FMain->Reconnect().SetInterval(3000);
    ASSERT_TRUE(WaitUntil(
        [&] {
            return FMain->StatusPanelText(0) == QStringLiteral("当前状态：连接") &&
                   FMain->ReconnectPanel()->isHidden();
        },
        LongWait))
        << "panel texts: " << FPanelTexts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(FMain->Reconnect().TimerActive());
    EXPECT_EQ(FMain->Reconnect().TryConnectTimes(), 0);
    EXPECT_TRUE(FMain->ReconnectButton()->isHidden());
    ASSERT_GE(FPanelTexts.size(), 2) << FPanelTexts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(FPanelTexts.at(0), QStringLiteral("掉线了！正在准备重新连接到服务器！请稍后......"));
    EXPECT_EQ(FPanelTexts.at(1), QStringLiteral("正常尝试第1次连接,请稍后！"));
    EXPECT_FALSE(FPanelTexts.contains(QStringLiteral("非常遗憾！尝试3次连接服务器失败！")));
    EXPECT_EQ(FMain->Client().MeInfo.UserId.toLower(), QStringLiteral("expert01"));
    // A reconnection is silent: no message box, the program goes on.
    EXPECT_TRUE(FBoxes.isEmpty());
    EXPECT_TRUE(FEnded.isEmpty());
    EXPECT_EQ(FMain->LoginDialog(), nullptr);

    // Every row written before the drop is still there, unchanged.
    const QStringList after = ImRows();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after, before);

    // And live traffic is stored again, after the rows from before.
    ASSERT_EQ(FCustomer->Login(), 0);
    SendFromCustomer(QStringLiteral("服务器回来了"));
    ASSERT_TRUE(WaitUntil([&] { return ImRows().size() == before.size() + 1; }, LongWait));
    const QStringList last = ImRows();
    EXPECT_EQ(last.mid(0, before.size()), before);
    EXPECT_EQ(last.last(), QStringLiteral("customer01>expert01:服务器回来了"));
}
