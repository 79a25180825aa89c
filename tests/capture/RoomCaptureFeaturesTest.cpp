/*
 * Checks how the capture features join the room window: its buttons come alive, an emoticon or a
 * captured file ends up as a tag in the message editor, and a failed capture ends in a message
 * box. The fixture points the program's folders to a temporary one and supplies a client and a
 * main window; a fixed grabber stands in for the screen. It is built only when LUMORA_WITH_ROOMSUI
 * is defined. Rooms hold a plain pointer to the client, so they must be gone before TearDown
 * releases it.
 */
#ifdef LUMORA_WITH_ROOMSUI

#include "CaptureTestSupport.h"

#include <CaptureArea.h>
#include <CaptureFile.h>
#include <ChatFeatures.h>
#include <MessageBoxService.h>
#include <MessageHtml.h>
#include <PathInfo.h>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <RoomCaptureFeatures.h>
#include <RoomPictures.h>
#include <TestSupport.h>
#include <ZelAppClient.h>
#include <frmChat.h>
#include <frmCutScreen.h>
#include <frmFace.h>
#include <gtest/gtest.h>

namespace {

// Records what the room window asks to upload (the upload worker is not
// part of these tests).
class TUploadRecorder : public IRoomPictureUploader {
public:
    void StartUpload(int, const TPictureUpload& upload) override { Uploads << upload.SaveName; }
    QStringList Uploads;
};

struct RoomCaptureFixture : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<TZelAppClient> client;
    QWidget mainWindow;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        PathInfo().SetProgramDir(dir.path());
        PathInfo().SetDataDir(dir.path());
        const QDir source(SourceDir() + QStringLiteral("/data/images/face"));
        // The picker needs the page and its pictures in the program folder. The name is appended
        // directly, so FacePath() has to end with a separator.
        for (const QString& name : source.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(source.filePath(name), PathInfo().FacePath() + name));
        // The area is shared by the process, so one left by another test would still be selected
        // here.
        TCaptureSelection::Shared() = TCaptureSelection();
        client = std::make_unique<TZelAppClient>();
        client->MeInfo.UserId = QStringLiteral("me");
        client->MeInfo.UserType = 1;
        mainWindow.resize(400, 300);
        mainWindow.show();
    }
    void TearDown() override {
        client.reset();
        PathInfo().SetProgramDir(QString());
        PathInfo().SetDataDir(QString());
    }
    // The caller owns the room. As a local of the test body it is destroyed before TearDown resets
    // the client.
    std::unique_ptr<TfrmChat> MakeRoom() {
        auto w = std::make_unique<TfrmChat>(client.get(), nullptr, &mainWindow);
        w->SetRoomID(7);
        w->UpdateControl(1);
        w->resize(1100, 760);
        w->show();
        w->EnableAllControl(true);
        return w;
    }
    // Searches by object name and type. A miss is recorded as a failure with the name, but does
    // not stop the test.
    template <typename T> static T* Find(QWidget& w, const char* name) {
        T* child = w.findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
};

// Without the features the emoticon and capture controls say they come
// later; with them (and the picture dialog beside them) all three work: an emoticon goes into the
// message editor, a screen capture becomes a picture tag of the captured file, with the main window
// hidden during the capture when the menu asks for it.
TEST_F(RoomCaptureFixture, PictureEmoticonAndCaptureControlsComeAlive) {
    auto room = MakeRoom();
    QToolButton* face = Find<QToolButton>(*room, "BtnMesFace");
    QToolButton* open = Find<QToolButton>(*room, "BtnOPenImg");
    QToolButton* cut = Find<QToolButton>(*room, "BtnCutScreen");
    EXPECT_FALSE(face->isEnabled());
    EXPECT_FALSE(cut->isEnabled());

    const QSize screenSize = QGuiApplication::primaryScreen()->geometry().size();
    TRoomCaptureFeatures features(&mainWindow,
                                  std::make_shared<TPictureGrabber>(GridScreen(screenSize, 1)));
    features.SetHandOverDelay(0);
    TUploadRecorder uploader;
    TRoomPictureSource pictures;
    TRoomChatFeatures installed;
    installed.PictureUploader = &uploader;
    installed.PictureSource = &pictures;
    // Install adds its entries to the same struct that already holds the uploader and the picture
    // source. It has to come before SetFeatures, which hands the room the set that its buttons are
    // enabled from.
    features.Install(installed);
    room->SetFeatures(installed);
    EXPECT_TRUE(face->isEnabled());
    EXPECT_TRUE(open->isEnabled());
    EXPECT_TRUE(cut->isEnabled());
    EXPECT_EQ(face->toolTip(), QStringLiteral("发送表情"));
    EXPECT_EQ(cut->toolTip(), QStringLiteral("屏幕截图"));

    QTextEdit* editor = room->MessageEditor();
    editor->setPlainText(QStringLiteral("看"));
    // setPlainText leaves the caret at the start, which would put the tag before the text.
    editor->moveCursor(QTextCursor::End);
    face->click();
    // The picker may be a child of the room's window or of the main window, so both are searched.
    QPointer<TfrmFace> picker = room->window()->findChild<TfrmFace*>();
    if (!picker)
        picker = mainWindow.findChild<TfrmFace*>();
    ASSERT_TRUE(picker) << "the picker opens for the room's editor";
    EXPECT_TRUE(picker->Navigate(QStringLiteral("12.Gif")));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("看[face:12.gif]"));

    // "隐藏当前窗口" in the capture menu hides the main window meanwhile.
    QAction* hide = nullptr;
    // The entry is found by its text. It has to be checked before the click on the capture button,
    // since that click starts the capture.
    for (QMenu* menu : room->findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("隐藏当前窗口"))
                hide = a;
    ASSERT_NE(hide, nullptr);
    hide->setChecked(true);
    cut->click();
    // RunningCapture() can be null before the overlay exists, so it is tested before its
    // visibility.
    ASSERT_TRUE(WaitUntil(
        [&] { return features.RunningCapture() && features.RunningCapture()->isVisible(); }));
    EXPECT_TRUE(mainWindow.windowState() & Qt::WindowMinimized);
    QPointer<TfrmCutScreen> overlay = features.RunningCapture();
    Drag(overlay, {20, 20}, {120, 80});
    DoubleClick(overlay, {50, 50});
    // The tag arrives only after the hand-over, so once it is there the file is saved and the main
    // window should be back.
    ASSERT_TRUE(WaitUntil([&] { return editor->toPlainText().contains(QStringLiteral("[img:")); }));
    EXPECT_FALSE(mainWindow.windowState() & Qt::WindowMinimized);
    const QStringList files = QDir(PathInfo().CutScreenPath()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The expected tag is computed from the file on disk, which ties the editor's text to the
    // picture that was saved.
    const QString md5 = Md5OfSavedFile(PathInfo().CutScreenPath() + files[0]);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("看[face:12.gif]") + ImgTag(md5));
    // 120 - 20 by 80 - 20, at scale 1.
    EXPECT_EQ(QImage(PathInfo().CutScreenPath() + files[0]).size(), QSize(100, 60));
}

// A desktop without a screen picture: the user is told why; nothing is
// inserted and the main window stays.
TEST_F(RoomCaptureFixture, CaptureExplainsADesktopWithoutAPicture) {
    auto room = MakeRoom();
    TScreenPicture none;
    none.Error = CannotCaptureText(QStringLiteral("桌面不允许复制屏幕画面"));
    TRoomCaptureFeatures features(&mainWindow, std::make_shared<TPictureGrabber>(none));
    QList<TMessageBoxRequest> boxes;
    // Takes the place of the real message box, which would wait for a user. It refers to the local
    // list, so it is removed again before the test ends.
    TMessageBoxService::SetPresenter([&](QWidget*, const TMessageBoxRequest& r) {
        boxes.append(r);
        return QMessageBox::Ok;
    });
    bool picked = false;
    // Hiding is asked for, so the last check shows that a failed capture does not leave the main
    // window minimised.
    features.Capture(true, [&](const TPendingPicture&) { picked = true; });
    ASSERT_TRUE(WaitUntil([&] { return !boxes.isEmpty(); }));
    TMessageBoxService::SetPresenter({});
    EXPECT_EQ(boxes[0].Title, QStringLiteral("提示"));
    EXPECT_EQ(boxes[0].Text, none.Error);
    EXPECT_FALSE(picked);
    EXPECT_FALSE(mainWindow.windowState() & Qt::WindowMinimized);
}

} // namespace

#endif
