#include "frmFace.h"

#include <EmoticonNames.h>
#include <ImageRef.h>
#include <MessageHtml.h>
#include <MessagePane.h>
#include <PathInfo.h>
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QUrl>
#include <QVBoxLayout>

TfrmFace::TfrmFace(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Box | QFrame::Sunken); // a grooved frame
    setLineWidth(1);
    setFixedSize(PickerWidth, PickerHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    FPane = new TMessagePane(this);
    FPane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FPane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FPane->setOpenLinks(false);
    // The picker's links are emoticon choices, never pages to open.
    disconnect(FPane, &QTextBrowser::anchorClicked, nullptr, nullptr);
    connect(FPane, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { Navigate(url.toString()); });
    FPane->viewport()->installEventFilter(this);
    FPane->viewport()->setCursor(Qt::PointingHandCursor);
    layout->addWidget(FPane);
    LoadPage();
}

TfrmFace* TfrmFace::Open(QWidget* button, QTextEdit* editor) {
    auto* picker = new TfrmFace(button ? button->window() : nullptr);
    picker->MemoInput = editor;
    picker->ShowFor(button);
    return picker;
}

void TfrmFace::LoadPage() {
    const QString page = PathInfo().FaceHtmlFile();
    // A missing page leaves the picker blank; it still closes as usual.
    if (!FPane->ShowHtmlFile(page))
        return;
    // The page names its pictures relative to itself; the pane resolves bare
    // names against the images folder, so point them at the page's folder.
    const QString folder = QFileInfo(page).absolutePath() + u'/';
    QTextDocument* doc = FPane->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat())
                continue;
            QTextImageFormat image = format.toImageFormat();
            QString id, src;
            if (!ImageRef::Decode(image.name(), &id, &src) || src.isEmpty())
                continue;
            const QUrl url(src);
            if (!url.scheme().isEmpty() && url.scheme().size() > 1)
                continue;
            if (!QFileInfo(src).isRelative())
                continue;
            image.setName(ImageRef::Encode(id, QDir::cleanPath(folder + src)));
            QTextCursor cursor(doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
    FPane->verticalScrollBar()->setValue(0);
    FPane->horizontalScrollBar()->setValue(0);
}

void TfrmFace::ShowFor(QWidget* button) {
    QPoint reference;
    QRect available;
    if (button) {
        reference = button->mapToGlobal(QPoint(0, 0));
        if (QScreen* screen = button->screen())
            available = screen->availableGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        available = screen->availableGeometry();
        reference = available.center();
    }
    move(FacePickerPosition(reference, size(), available));
    show();
    activateWindow();
    FPane->setFocus();
}

bool TfrmFace::Navigate(const QString& address) {
    const QString name = FaceNameFromAddress(address);
    if (name.isEmpty())
        return false;
    const QString tag = FaceTag(name);
    if (MemoInput) {
        QTextCursor cursor = MemoInput->textCursor();
        cursor.insertText(tag); // replaces a selection
        MemoInput->setTextCursor(cursor);
        MemoInput->setFocus();
    }
    emit FacePicked(tag);
    close();
    return true;
}

QString TfrmFace::PictureAt(const QPoint& viewportPos) const {
    QTextDocument* doc = FPane->document();
    const QPointF docPos(viewportPos.x() + FPane->horizontalScrollBar()->value(),
                         viewportPos.y() + FPane->verticalScrollBar()->value());
    const int hit = doc->documentLayout()->hitTest(docPos, Qt::FuzzyHit);
    if (hit < 0)
        return {};
    // The hit is a caret position: the picture lies before or after it.
    for (int position : {hit, hit - 1}) {
        if (position < 0)
            continue;
        const QTextBlock block = doc->findBlock(position);
        if (!block.isValid() || !block.layout())
            continue;
        QTextCursor cursor(doc);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        if (cursor.selectedText().size() != 1)
            continue;
        const QTextCharFormat format = cursor.charFormat();
        if (!format.isImageFormat())
            continue;
        // The picture's box: from its caret position to the next one.
        const int inBlock = position - block.position();
        const QTextLine line = block.layout()->lineForTextPosition(inBlock);
        if (!line.isValid())
            continue;
        const QPointF origin = doc->documentLayout()->blockBoundingRect(block).topLeft();
        const qreal x0 = origin.x() + line.cursorToX(inBlock);
        const qreal x1 = origin.x() + line.cursorToX(inBlock + 1);
        const qreal y0 = origin.y() + line.y();
        const qreal y1 = y0 + line.height();
        if (docPos.x() < std::min(x0, x1) || docPos.x() > std::max(x0, x1) || docPos.y() < y0 ||
            docPos.y() > y1)
            continue;
        QString src;
        if (ImageRef::Decode(format.toImageFormat().name(), nullptr, &src))
            return src;
    }
    return {};
}

bool TfrmFace::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FPane->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QString src = PictureAt(mouse->position().toPoint());
            if (!src.isEmpty() && Navigate(src))
                return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TfrmFace::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // A click elsewhere: the popup loses the focus it had and goes.
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        FWasActive = true;
    else if (FWasActive && isVisible())
        close();
}
