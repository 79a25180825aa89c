#include "TwoScreens.h"

#include <CrmTestDatabase.h>
#include <MessageBoxService.h>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QUuid>
#include <functional>
#include <vector>
#include <ScreenFit.h>
#include <frmHintNotice.h>
#include <fTeachTime.h>
#include <frmCustAdd.h>
#include <frmDept.h>
#include <frmExpert.h>
#include <frmOperator.h>
#include <frmTraceList.h>
#include <frmTrade.h>
#include <gtest/gtest.h>

namespace {

std::string Text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

// Windows are fitted as the program fits them: once, for the application.
class ScreenFitWindows : public testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        TScreenFit::Install(qApp);
        FScreen = TwoScreens::Named(GetParam());
        ASSERT_NE(FScreen, nullptr);
        // An owner in the middle of the screen the windows open on.
        FOwner.setGeometry(FScreen->availableGeometry().adjusted(100, 100, -100, -100));
        FOwner.show();
        TMessageBoxService::SetPresenter(
            [](QWidget*, const TMessageBoxRequest&) { return QMessageBox::Ok; });
    }
    void TearDown() override { TMessageBoxService::SetPresenter({}); }

    // The whole window, frame included, lies on the screen it was opened on.
    void ExpectFits(QWidget* window) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        const QRect area = FScreen->availableGeometry();
        EXPECT_TRUE(area.contains(window->frameGeometry()))
            << Text(window->frameGeometry()) << " on " << Text(area);
        EXPECT_EQ(window->screen(), FScreen);
    }

    QScreen* FScreen = nullptr;
    QWidget FOwner;
};

} // namespace

TEST(ScreenFitFrame, ShrinksAndMovesInOnlyWhatDoesNotFit) {
    const QRect small(0, 0, 800, 600);
    const QRect large(800, 0, 1024, 768);
    struct Case {
        const char* What;
        QRect Frame, Available, Fitted;
    };
    const Case cases[] = {
        {"fits: left alone", {10, 10, 300, 200}, small, {10, 10, 300, 200}},
        {"sticks out right and down", {700, 500, 300, 200}, small, {500, 400, 300, 200}},
        {"above and left of the screen", {-50, -20, 300, 200}, small, {0, 0, 300, 200}},
        {"wider and taller", {100, 50, 1124, 604}, small, {0, 0, 800, 600}},
        {"wider, on the second screen", {700, 100, 1124, 604}, large, {800, 100, 1024, 604}},
        {"exactly the free area", {800, 0, 1024, 768}, large, {800, 0, 1024, 768}},
        {"no screen area known", {5, 5, 2000, 2000}, QRect(), {5, 5, 2000, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Text(TScreenFit::FitFrame(c.Frame, c.Available)), Text(c.Fitted));
    }
}

TEST_P(ScreenFitWindows, AWideDialogIsCutToItsScreen) {
    auto* dialog = new QDialog(&FOwner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(1500, 1000);
    dialog->open();
    ExpectFits(dialog);
    dialog->close();
}

TEST_P(ScreenFitWindows, AWindowThatFitsStaysWhereItWasPut) {
    QWidget window(nullptr, Qt::Window);
    const QPoint at = FScreen->availableGeometry().topLeft() + QPoint(40, 30);
    window.resize(300, 200);
    window.move(at);
    window.show();
    EXPECT_EQ(window.frameGeometry().topLeft(), at);
    EXPECT_EQ(window.size(), QSize(300, 200));
}

TEST_P(ScreenFitWindows, AWindowPlacedPartlyOffItsScreenIsMovedIn) {
    QWidget window(nullptr, Qt::Window);
    window.resize(400, 300);
    const QRect area = FScreen->availableGeometry();
    // Most of it on its screen, its lower part below the screen's edge.
    window.move(area.left() + 50, area.bottom() - 200);
    window.show();
    ExpectFits(&window);
    EXPECT_EQ(window.size(), QSize(400, 300));
}

TEST_P(ScreenFitWindows, FramelessPopupsAreLeftAlone) {
    const QRect area = FScreen->availableGeometry();
    // The hint popup sits in the corner on purpose; frameless, it is not
    // the fitter's to move.
    QWidget popup(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    popup.setGeometry(area.right() - 50, area.bottom() - 50, 200, 150);
    popup.show();
    EXPECT_EQ(popup.geometry(), QRect(area.right() - 50, area.bottom() - 50, 200, 150));
}

TEST_P(ScreenFitWindows, ADialogThatFitsStillCentresOnItsOwner) {
    QDialog dialog(&FOwner);
    dialog.resize(300, 200);
    dialog.show();
    EXPECT_EQ(dialog.frameGeometry().center(), FOwner.frameGeometry().center());
    EXPECT_EQ(dialog.size(), QSize(300, 200));
}

TEST_P(ScreenFitWindows, TheCrmWindowsFitTheirScreen) {
    TCrmTestDatabase db(TCrmEngine::SQLite);
    ASSERT_TRUE(db.SkipReason().isEmpty()) << db.SkipReason().toStdString();
    const QString connection =
        QStringLiteral("screens_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase copy = QSqlDatabase::cloneDatabase(db.Db(), connection);
        ASSERT_TRUE(copy.open());
        db.Dialect().PrepareSession(copy);
    }
    TCrmContext ctx;
    ctx.Connection = std::make_shared<TCrmConnectionShare>(connection);
    ctx.SignIn = {QStringLiteral("root"), 99, QString()};
    ctx.IsSuperAdmin = true;
    const TExpertPhotoPlace place;
    // "跟进报告" asked for 1,120 pixels; the others are the widest windows.
    const std::vector<std::function<QWidget*()>> windows = {
        [&] { return new TfrmTraceList(ctx, QString(), QString(), &FOwner); },
        [&] { return new TfrmCustAdd(ctx, &FOwner); },
        [&] { return new TfrmOperator(ctx, QString(), &FOwner); },
        [&] { return new TfrmExpert(ctx, place, &FOwner); },
        [&] { return new TfrmDept(ctx, &FOwner); },
        [&] { return new TfTeachTime(ctx, &FOwner); },
    };
    for (const auto& make : windows) {
        QPointer<QWidget> window = make();
        // Dialogs centre over their owner; other windows are put near it by
        // the window manager, which the offscreen platform lacks.
        if (!qobject_cast<QDialog*>(window.data()))
            window->move(FOwner.pos());
        window->show();
        ExpectFits(window);
        delete window.data();
    }
}

TEST_P(ScreenFitWindows, TheTradeAssistantFitsItsScreen) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto* trade = new TfrmTrade({dir.filePath(QStringLiteral("LMOption.ini")),
                                 dir.filePath(QStringLiteral("Dict.mdb")), QString(), nullptr});
    trade->move(FScreen->availableGeometry().topLeft());
    trade->show();
    ExpectFits(trade);
    trade->close();
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFitWindows,
                         testing::Values(TwoScreens::Small, TwoScreens::Large),
                         [](const auto& info) { return info.param.toStdString(); });
