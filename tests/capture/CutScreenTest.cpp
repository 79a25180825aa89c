/*
 * Drives the capture overlay with made-up mouse and key events over fixed screen pictures and
 * checks what comes out: the saved file, the hide flag and the parent window's state. The fixture
 * opens an overlay on a grabber that holds one picture and records the handler's calls in
 * `handled`; a test then acts on the overlay and waits for the handler or for the overlay to be
 * destroyed. The selected area is shared by the whole process, so it is reset before a test, and
 * between cases that must not see each other's area.
 */
#include "CaptureTestSupport.h"

#include <CaptureFile.h>
#include <PathInfo.h>
#include <QDir>
#include <QImageReader>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <TestSupport.h>
#include <frmCutScreen.h>
#include <gtest/gtest.h>

namespace {

struct CutScreenFixture : ::testing::Test {
    QTemporaryDir dir;
    QWidget parent;
    // One call of the add-image handler. An empty Item means the capture ended without a picture;
    // Hide is the flag that was given to SetHideMainForm.
    struct THandled {
        std::optional<TImageItem> Item;
        bool Hide = false;
    };
    QList<THandled> handled;
    QString cannot;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The area outlives its overlay. One left by an earlier test would let a double-click
        // capture before this test has dragged anything.
        TCaptureSelection::Shared() = TCaptureSelection();
        parent.setWindowTitle(QStringLiteral("talk"));
        parent.resize(300, 200);
        parent.show();
    }
    QString Folder() const { return dir.filePath(QStringLiteral("CutScreen")); }

    // Sets the folder, delay and both callbacks before Start, so that a report made early in the
    // capture already reaches the fixture. The overlay destroys itself when the capture ends,
    // hence the QPointer: callers must check it, as it is null when the overlay has already gone.
    QPointer<TfrmCutScreen> Open(const TScreenPicture& screen, bool hide, int delayMs = 0) {
        auto grabber = std::make_shared<TPictureGrabber>(screen);
        auto* overlay = new TfrmCutScreen(grabber);
        overlay->SetCaptureFolder(Folder());
        overlay->SetHandOverDelay(delayMs);
        overlay->SetNowParentWindow(&parent);
        overlay->SetHideMainForm(hide);
        overlay->SetOnAddImageEvent(
            [this](QObject*, const std::optional<TImageItem>& item, bool h) {
                handled.append({item, h});
            });
        overlay->SetOnCannotCapture([this](const QString& text) { cannot = text; });
        overlay->Start();
        QPointer<TfrmCutScreen> p(overlay);
        // Ends on either outcome. Without the null check, a grabber that gives no picture would
        // run into the timeout.
        EXPECT_TRUE(WaitUntil([&] { return !p || p->isVisible(); }));
        return p;
    }

    int FilesInFolder() const { return QDir(Folder()).entryList(QDir::Files).size(); }
    bool ParentMinimised() const { return parent.windowState() & Qt::WindowMinimized; }
};

// Drags in each direction, then double-clicks inside: the file holds exactly
// the dragged area, in device pixels at scale 1 and 2.
TEST_F(CutScreenFixture, CapturesTheDraggedAreaInAnyDirectionAtAnyScale) {
    // From, To and Click are in the overlay's coordinates; Ratio scales only the picture's pixels.
    // The clicks at (249, 174) and (101, 51) lie just inside opposite corners of the area, so an
    // area that is off by a few pixels there would miss them.
    const struct {
        const char* Name;
        QPoint From, To, Click;
        int Ratio;
    } cases[] = {
        {"down-right", {100, 50}, {250, 175}, {120, 60}, 1},
        {"up-left", {250, 175}, {100, 50}, {249, 174}, 1},
        {"scale two", {100, 50}, {250, 175}, {200, 100}, 2},
        {"up-right at scale two", {100, 175}, {250, 50}, {101, 51}, 2},
    };
    const QSize screenSize = QGuiApplication::primaryScreen()->geometry().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        handled.clear();
        auto overlay = Open(GridScreen(screenSize, c.Ratio), true);
        ASSERT_TRUE(overlay);
        EXPECT_EQ(overlay->windowTitle(), QStringLiteral("截图"));
        EXPECT_TRUE(ParentMinimised());
        Drag(overlay, c.From, c.To);
        DoubleClick(overlay, c.Click);
        ASSERT_TRUE(WaitUntil([&] { return !handled.isEmpty(); }));
        ASSERT_EQ(handled.size(), 1);
        ASSERT_TRUE(handled[0].Item.has_value());
        EXPECT_TRUE(handled[0].Hide);
        EXPECT_FALSE(ParentMinimised());
        const TImageItem item = *handled[0].Item;
        EXPECT_EQ(Md5OfSavedFile(item.ImgFile), item.Md5);
        const QImage saved(item.ImgFile);
        // 250 - 100 by 175 - 50 gives 150 x 125, and at ratio 2 the file must be 300 x 250.
        ASSERT_EQ(saved.size(), QSize(150, 125) * c.Ratio);
        // The corners come from the grid cells at the area's corners.
        EXPECT_TRUE(NearColour(saved.pixel(3, 3), GridColour(101, 51)));
        // The file is a JPEG, which alters colours slightly, so the samples lie a few pixels
        // inside the corners and are compared by nearness. At ratio 2 the lower sample is pixel
        // (296, 246), which is 148 and 123 units into the area: (248, 173). At ratio 1 it is (146,
        // 121), over (246, 171), so both points need about the same grid colour.
        EXPECT_TRUE(
            NearColour(saved.pixel(saved.width() - 4, saved.height() - 4), GridColour(248, 173)));
        EXPECT_TRUE(WaitUntil([&] { return !overlay; })) << "the overlay is destroyed";
    }
}

// Areas that end without a picture: Escape, a zero-size area (a line), and a
// right-click; only the right-click skips the handler, and the parent comes
// back every time.
TEST_F(CutScreenFixture, EndingsWithoutAPicture) {
    const struct {
        const char* Name;
        std::function<void(QWidget*)> Act;
        bool HandlerCalled;
    } cases[] = {
        {"escape",
         [](QWidget* w) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(w, &key);
         },
         true},
        {"zero width",
         [](QWidget* w) {
             // Equal x values make an area 160 - 40 = 120 high but 0 wide. The double-click on
             // that line ends the capture with an empty item.
             Drag(w, {100, 40}, {100, 160});
             DoubleClick(w, {100, 100});
         },
         true},
        {"zero height",
         [](QWidget* w) {
             Drag(w, {40, 100}, {160, 100});
             DoubleClick(w, {100, 100});
         },
         true},
        {"right click",
         [](QWidget* w) {
             // A full area is selected here, so the missing handler call comes from the right
             // button and not from an empty area.
             Drag(w, {10, 10}, {200, 200});
             SendMouse(w, QEvent::MouseButtonPress, {50, 50}, Qt::RightButton, Qt::RightButton);
         },
         false},
    };
    const QSize screenSize = QGuiApplication::primaryScreen()->geometry().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TCaptureSelection::Shared() = TCaptureSelection();
        handled.clear();
        auto overlay = Open(GridScreen(screenSize, 1), true);
        ASSERT_TRUE(overlay);
        ASSERT_TRUE(ParentMinimised());
        c.Act(overlay);
        // Waits for the overlay's end and not for the handler, because the right-click case gives
        // no call to wait for.
        ASSERT_TRUE(WaitUntil([&] { return !overlay; }));
        EXPECT_FALSE(ParentMinimised());
        ASSERT_EQ(handled.size(), c.HandlerCalled ? 1 : 0);
        if (c.HandlerCalled) {
            EXPECT_FALSE(handled[0].Item.has_value());
            EXPECT_TRUE(handled[0].Hide);
        }
        // A folder that was not created also counts as 0 files.
        EXPECT_EQ(FilesInFolder(), 0);
    }
}

// A double-click outside the area only moves the start point; the area
// survives into the next capture, where a double-click inside it captures
// it from the new screen picture before any drag.
TEST_F(CutScreenFixture, TheAreaOutlivesTheCapture) {
    const QSize screenSize = QGuiApplication::primaryScreen()->geometry().size();
    auto first = Open(GridScreen(screenSize, 1), false);
    ASSERT_TRUE(first);
    EXPECT_FALSE(ParentMinimised());
    Drag(first, {50, 50}, {150, 100});
    DoubleClick(first, {300, 300});
    // Gives a hand-over that was wrongly queued the chance to run before the list is checked.
    QApplication::processEvents();
    EXPECT_TRUE(handled.isEmpty());
    ASSERT_TRUE(first);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(first, &key);
    ASSERT_TRUE(WaitUntil([&] { return !first; }));
    ASSERT_EQ(handled.size(), 1);
    EXPECT_FALSE(handled[0].Hide);

    // One flat colour in place of the grid: a capture cut from the first overlay's picture would
    // show in the pixel check below.
    TScreenPicture plain;
    plain.Geometry = QRect(QPoint(0, 0), screenSize);
    plain.Picture = QImage(screenSize, QImage::Format_RGB32);
    plain.Picture.fill(QColor(10, 120, 200));
    auto second = Open(plain, false);
    ASSERT_TRUE(second);
    DoubleClick(second, {60, 60});
    ASSERT_TRUE(WaitUntil([&] { return handled.size() == 2; }));
    ASSERT_TRUE(handled[1].Item.has_value());
    const QImage saved(handled[1].Item->ImgFile);
    // The area dragged in the first capture: 150 - 50 by 100 - 50.
    EXPECT_EQ(saved.size(), QSize(100, 50));
    EXPECT_TRUE(NearColour(saved.pixel(50, 25), QColor(10, 120, 200)));
}

// The handler waits without blocking: events are served meanwhile.
TEST_F(CutScreenFixture, TheHandlerWaitsOnATimer) {
    const QSize screenSize = QGuiApplication::primaryScreen()->geometry().size();
    auto overlay = Open(GridScreen(screenSize, 1), true, TfrmCutScreen::HandOverDelayMs);
    ASSERT_TRUE(overlay);
    Drag(overlay, {10, 10}, {60, 60});
    DoubleClick(overlay, {30, 30});
    EXPECT_TRUE(handled.isEmpty());
    EXPECT_TRUE(overlay->IsWaitingToHandOver());
    EXPECT_FALSE(overlay->isVisible());
    bool served = false;
    // A zero timer fires only if the event loop runs. It must be served while `handled` is still
    // empty, so the delay has to be longer than this takes.
    QTimer::singleShot(0, [&] { served = true; });
    EXPECT_TRUE(WaitUntil([&] { return served; }, 1000));
    EXPECT_TRUE(handled.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !handled.isEmpty(); }, 5000));
    ASSERT_TRUE(handled[0].Item.has_value());
    // The name is a GUID in braces with ".jpg", in the capture folder.
    static const QRegularExpression guidJpg(
        QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}\\.jpg$"));
    EXPECT_TRUE(guidJpg.match(QFileInfo(handled[0].Item->ImgFile).fileName()).hasMatch());
    EXPECT_EQ(FilesInFolder(), 1);
}

// A desktop that gives no picture: the reason, the parent back, no overlay.
TEST_F(CutScreenFixture, NoScreenPictureIsExplained) {
    TScreenPicture none;
    none.Error = CannotCaptureText(QStringLiteral("桌面不允许复制屏幕画面"));
    auto overlay = Open(none, true);
    ASSERT_TRUE(WaitUntil([&] { return !overlay; }));
    EXPECT_EQ(cannot, none.Error);
    EXPECT_TRUE(cannot.startsWith(QStringLiteral("无法在此桌面上截图")));
    EXPECT_TRUE(handled.isEmpty());
    EXPECT_FALSE(ParentMinimised());
}

// The overlay's default folder is the program's capture folder.
TEST_F(CutScreenFixture, DefaultFolderIsTheCaptureFolder) {
    PathInfo().SetDataDir(dir.path());
    PathInfo().SetProgramDir(dir.path());
    const QSize screenSize = QGuiApplication::primaryScreen()->geometry().size();
    auto grabber = std::make_shared<TPictureGrabber>(GridScreen(screenSize, 1));
    // This entry point takes no folder, so the overlay keeps its default one.
    QPointer<TfrmCutScreen> overlay = TfrmCutScreen::StartCapture(
        &parent, false,
        [this](QObject*, const std::optional<TImageItem>& item, bool h) {
            handled.append({item, h});
        },
        grabber);
    // Set after the start but before the double-click, which is what begins the hand-over wait.
    overlay->SetHandOverDelay(0);
    ASSERT_TRUE(WaitUntil([&] { return overlay && overlay->isVisible(); }));
    Drag(overlay, {10, 10}, {40, 40});
    DoubleClick(overlay, {20, 20});
    ASSERT_TRUE(WaitUntil([&] { return !handled.isEmpty(); }));
    ASSERT_TRUE(handled[0].Item.has_value());
    // Compared as QDir values, so a trailing slash on CutScreenPath() makes no difference.
    EXPECT_EQ(QDir(QFileInfo(handled[0].Item->ImgFile).absolutePath()),
              QDir(PathInfo().CutScreenPath()));
    EXPECT_EQ(grabber->Calls, 1);
    PathInfo().SetDataDir(QString());
    PathInfo().SetProgramDir(QString());
}

} // namespace
