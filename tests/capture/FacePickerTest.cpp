#include "CaptureTestSupport.h"

#include <ImageRef.h>
#include <MessageHtml.h>
#include <MessagePane.h>
#include <PathInfo.h>
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <TestSupport.h>
#include <frmFace.h>
#include <gtest/gtest.h>

namespace {

// The program folder of these tests: the emoticon folder holds the
// program's own page and pictures, or a page a test writes.
struct FacePickerFixture : ::testing::Test {
    QTemporaryDir dir;
    QWidget window;
    QTextEdit* editor = nullptr;
    QPushButton* button = nullptr;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        PathInfo().SetProgramDir(dir.path());
        PathInfo().SetDataDir(dir.path());
        const QDir source(SourceDir() + QStringLiteral("/data/images/face"));
        for (const QString& name : source.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(source.filePath(name), PathInfo().FacePath() + name));
        editor = new QTextEdit(&window);
        button = new QPushButton(QStringLiteral("发送表情"), &window);
        window.setGeometry(100, 400, 500, 300);
        editor->setGeometry(0, 0, 500, 250);
        button->setGeometry(60, 260, 30, 24);
        window.show();
    }
    void TearDown() override {
        PathInfo().SetProgramDir(QString());
        PathInfo().SetDataDir(QString());
    }
    void WritePage(const QByteArray& html) {
        QFile page(PathInfo().FaceHtmlFile());
        ASSERT_TRUE(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
        page.write(html);
    }

    // Where the page shows the picture whose file is `name`, in the pane's
    // viewport coordinates; invalid when the page does not show it.
    static QPoint PictureCentre(TfrmFace* picker, const QString& name) {
        QTextDocument* doc = picker->Pane()->document();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (!f.charFormat().isImageFormat())
                    continue;
                QString src;
                if (!ImageRef::Decode(f.charFormat().toImageFormat().name(), nullptr, &src) ||
                    QFileInfo(src).fileName() != name)
                    continue;
                const int at = f.position() - b.position();
                const QTextLine line = b.layout()->lineForTextPosition(at);
                const QPointF origin = doc->documentLayout()->blockBoundingRect(b).topLeft();
                const qreal x = origin.x() + (line.cursorToX(at) + line.cursorToX(at + 1)) / 2;
                const qreal y = origin.y() + line.y() + line.height() / 2;
                return QPoint(int(x) - picker->Pane()->horizontalScrollBar()->value(),
                              int(y) - picker->Pane()->verticalScrollBar()->value());
            }
        }
        return {-1, -1};
    }

    static void Click(QWidget* viewport, QPoint at) {
        SendMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
};

// The program's page: a click on emoticon 07 puts [face:07.gif] at the
// caret, in place of the selection, and the picker goes.
TEST_F(FacePickerFixture, ClickingAnEmoticonInsertsItsTagAtTheCaret) {
    editor->setPlainText(QStringLiteral("前XX后"));
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);

    QPointer<TfrmFace> picker = TfrmFace::Open(button, editor);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->size(), QSize(465, 245));
    picker->Pane()->viewport()->resize(picker->Pane()->viewport()->size());
    QApplication::processEvents();
    const QPoint at = PictureCentre(picker, QStringLiteral("07.Gif"));
    ASSERT_GE(at.x(), 0) << "the page shows 07.Gif";
    // Every emoticon of the page is within the picker's pane: none is cut off.
    const QPoint last = PictureCentre(picker, QStringLiteral("120.Gif"));
    EXPECT_TRUE(picker->Pane()->viewport()->rect().contains(last));
    // The picture is the program's, not the error picture.
    EXPECT_EQ(picker->PictureAt(at),
              QDir::cleanPath(PathInfo().FacePath() + QStringLiteral("07.Gif")));
    Click(picker->Pane()->viewport(), at);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("前[face:07.gif]后"));
    EXPECT_EQ(editor->textCursor().position(), 1 + 13);
    EXPECT_TRUE(WaitUntil([&] { return !picker; }));
}

// Navigations the page may ask for: only the 120 emoticon names insert.
TEST_F(FacePickerFixture, OnlyEmoticonNamesAreTakenFromThePage) {
    const struct {
        const char* Address;
        const char* Inserted;
    } cases[] = {
        {"07.Gif", "[face:07.gif]"},
        {"120.GIF", "[face:120.gif]"},
        {"Face.html", ""},
        {"121.Gif", ""},
        {"http://elsewhere.example/page.html", ""},
        {"../../Sound/PubMes.wav", ""},
    };
    for (const auto& c : cases) {
        editor->clear();
        QPointer<TfrmFace> picker = TfrmFace::Open(button, editor);
        const bool accepted = picker->Navigate(QString::fromUtf8(c.Address));
        EXPECT_EQ(accepted, *c.Inserted != 0) << c.Address;
        EXPECT_EQ(editor->toPlainText(), QString::fromUtf8(c.Inserted)) << c.Address;
        if (picker)
            picker->close();
        EXPECT_TRUE(WaitUntil([&] { return !picker; }));
    }
}

// A page that is not ours: a picture of another name and a web link do
// nothing (no tag, no page opened), a picture named like an emoticon works.
TEST_F(FacePickerFixture, AStrangePageCannotInsertOtherText) {
    WritePage("<html><body><p><a href=\"http://evil.example/x\">link</a>"
              "<img src=\"121.Gif\" width=\"24\" height=\"24\">"
              "<img src=\"../Man.Png\" width=\"24\" height=\"24\">"
              "<img src=\"05.Gif\" width=\"24\" height=\"24\"></p>"
              "<script>document.write('x')</script></body></html>");
    QPointer<TfrmFace> picker = TfrmFace::Open(button, editor);
    QApplication::processEvents();
    QSignalSpy picked(picker.data(), &TfrmFace::FacePicked);
    const QPoint odd = PictureCentre(picker, QStringLiteral("121.Gif"));
    ASSERT_GE(odd.x(), 0);
    Click(picker->Pane()->viewport(), odd);
    const QPoint head = PictureCentre(picker, QStringLiteral("Man.Png"));
    ASSERT_GE(head.x(), 0);
    Click(picker->Pane()->viewport(), head);
    emit picker->Pane()->anchorClicked(QUrl(QStringLiteral("http://evil.example/x")));
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    EXPECT_EQ(picked.count(), 0);
    ASSERT_TRUE(picker);
    Click(picker->Pane()->viewport(), PictureCentre(picker, QStringLiteral("05.Gif")));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("[face:05.gif]"));
    EXPECT_TRUE(WaitUntil([&] { return !picker; }));
}

// A missing page: a blank picker that still closes.
TEST_F(FacePickerFixture, MissingPageLeavesABlankPicker) {
    QFile::remove(PathInfo().FaceHtmlFile());
    QPointer<TfrmFace> picker = TfrmFace::Open(button, editor);
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->Pane()->toPlainText().isEmpty());
    picker->close();
    EXPECT_TRUE(WaitUntil([&] { return !picker; }));
}

// Placed above the button and inside the screen.
TEST_F(FacePickerFixture, PlacedAboveTheButtonOnScreen) {
    QPointer<TfrmFace> picker = TfrmFace::Open(button, editor);
    const QRect screen = button->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(picker->frameGeometry()));
    const QPoint ref = button->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(picker->x(), std::max(screen.left(), ref.x() - 50));
    EXPECT_EQ(picker->y(), std::max(screen.top(), ref.y() - 245 - 80));
    picker->close();
}

} // namespace
