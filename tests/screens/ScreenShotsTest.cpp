// Pictures of windows that used to be larger than a small screen, for
// looking at them under a real X server (Xvfb and a window manager). Not part
// of the suite's run:
//   DISPLAY=:85 QT_QPA_PLATFORM=xcb LUMORA_SHOTS_DIR=/tmp/shots screens_tests
//     --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Shots*'
// (one command line).
#include <CrmTestDatabase.h>
#include <MessageBoxService.h>
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QUuid>
#include <ScreenFit.h>
#include <TestSupport.h>
#include <frmTraceList.h>
#include <gtest/gtest.h>

namespace {

void Shot(QWidget* w, const QString& name) {
    WaitUntil([] { return false; }, 700); // let the window manager place it
    const QString folder = qEnvironmentVariable("LUMORA_SHOTS_DIR", QStringLiteral("/tmp/shots"));
    QDir().mkpath(folder);
    const QSize size = w->screen()->size();
    const QString suffix = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
    EXPECT_TRUE(w->grab().save(QDir(folder).filePath(name + suffix)));
    // Where the window lies on the screen, frame included.
    qInfo("%s: frame %d,%d %dx%d on %dx%d", qPrintable(name), w->frameGeometry().x(),
          w->frameGeometry().y(), w->frameGeometry().width(), w->frameGeometry().height(),
          size.width(), size.height());
}

} // namespace

TEST(ScreenShots, DISABLED_Shots) {
    TScreenFit::Install(qApp);
    TMessageBoxService::SetPresenter(
        [](QWidget*, const TMessageBoxRequest&) { return QMessageBox::Ok; });
    TCrmTestDatabase db(TCrmEngine::SQLite);
    ASSERT_TRUE(db.SkipReason().isEmpty());
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO t_operator (OperID, OperName, Type, DeptID) "
                                       "VALUES ('exp1', '王老师', 2, 'D001')")));
    for (int i = 1; i <= 30; ++i) {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO t_customer (CustName, Corp, Property, "
                                           "BOperID, Mobile1, CorpMobile1, MarketType) VALUES "
                                           "(?, ?, 1, 'exp1', ?, ?, 3)"),
                            {QStringLiteral("客户%1").arg(i), QStringLiteral("某某贸易有限公司"),
                             QStringLiteral("138000000%1").arg(i, 2, 10, QLatin1Char('0')),
                             QStringLiteral("13911112222")}));
        ASSERT_TRUE(db.Exec(
            QStringLiteral("INSERT INTO t_custtrace (CustNo, tracedate, tracecont) VALUES "
                           "((SELECT MAX(No) FROM t_customer), '2026-03-02 00:00:00', ?)"),
            {QStringLiteral("电话回访，客户对螺纹钢的交易指令很满意，准备追加保证金。")}));
    }
    const QString connection = QStringLiteral("shots_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase copy = QSqlDatabase::cloneDatabase(db.Db(), connection);
        ASSERT_TRUE(copy.open());
    }
    TCrmContext ctx;
    ctx.Connection = std::make_shared<TCrmConnectionShare>(connection);
    ctx.SignIn = {QStringLiteral("root"), 99, QString()};
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("客户管理"));
    owner.showMaximized();
    WaitUntil([] { return false; }, 500);
    auto* report = new TfrmTraceList(ctx, QString(), QString(), &owner);
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->open();
    Shot(report, QStringLiteral("trace-report"));
    report->close();
    TMessageBoxService::SetPresenter({});
}
