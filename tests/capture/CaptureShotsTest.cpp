// Pictures of the emoticons, the heads, the emoticon picker and the capture
// overlay under a real X server, for looking at them. Not part of the
// suite's run (it needs a display). Run it under Xvfb and a window manager,
// at QT_SCALE_FACTOR=1 and 2:
//   LUMORA_SHOTS_DIR=/tmp/shots capture_tests
//     --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Shots*'
#include "CaptureTestSupport.h"

#include <MessageHtml.h>
#include <MessagePane.h>
#include <PathInfo.h>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>
#include <TestSupport.h>
#include <frmCutScreen.h>
#include <frmFace.h>
#include <gtest/gtest.h>

namespace {

void SaveScreen(const QString& folder, const QString& name) {
    WaitUntil([] { return false; }, 400); // let the window manager and layouts settle
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_TRUE(
        screen.save(QDir(folder).filePath(QStringLiteral("%1-scale%2.png")
                                              .arg(name)
                                              .arg(qEnvironmentVariable("QT_SCALE_FACTOR", "1")))));
}

TEST(CaptureShots, DISABLED_Shots) {
    const QString folder = qEnvironmentVariable("LUMORA_SHOTS_DIR", QStringLiteral("/tmp/shots"));
    QDir().mkpath(folder);
    QWidget window;
    window.setWindowTitle(QStringLiteral("交谈窗口"));
    auto* layout = new QVBoxLayout(&window);
    auto* pane = new TMessagePane(&window);
    QString faces;
    for (int n = 1; n <= 120; n += 7)
        faces += FaceTag(FaceName(n));
    QString heads;
    for (const QString& file :
         {PathInfo().GetManHeadFile(true), PathInfo().GetManHeadFile(false),
          PathInfo().GetWomanHeadFile(true), PathInfo().GetWomanHeadFile(false)})
        heads += QStringLiteral("<img src=\"%1\"> ").arg(file);
    pane->AppendHtml(QStringLiteral("<b>李老师</b> 10:32:05<br>今天的行情不错 ") +
                     ReplaceFaceTags(faces));
    pane->AppendHtml(heads);
    auto* editor = new QTextEdit(&window);
    editor->setPlainText(QStringLiteral("收到，谢谢"));
    auto* button = new QPushButton(QStringLiteral("发送表情"), &window);
    layout->addWidget(pane, 3);
    layout->addWidget(editor, 1);
    layout->addWidget(button);
    window.setGeometry(200, 420, 480, 420);
    window.show();
    SaveScreen(folder, QStringLiteral("talk-faces"));

    QPointer<TfrmFace> picker = TfrmFace::Open(button, editor);
    SaveScreen(folder, QStringLiteral("face-picker"));
    if (picker)
        picker->close();

    QPointer<TfrmCutScreen> overlay = TfrmCutScreen::StartCapture(
        &window, false, [](QObject*, const std::optional<TImageItem>&, bool) {});
    ASSERT_TRUE(WaitUntil([&] { return overlay && overlay->isVisible(); }));
    Drag(overlay, {180, 380}, {720, 700});
    SaveScreen(folder, QStringLiteral("capture-overlay"));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(overlay, &key);
    WaitUntil([&] { return !overlay; });
}

} // namespace
