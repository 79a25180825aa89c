#include "MessagePane.h"

#include "CodePage.h"
#include "HtmlSanitizer.h"
#include "ImageRef.h"
#include "Log.h"
#include "PathInfo.h"
#include "RemoteImageCache.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <algorithm>

namespace {

QString& WebRoot() {
    static QString root;
    return root;
}

// Pictures of the program folders are shared by every pane (QImage copies
// share their pixels).
QHash<QString, QImage>& LocalImages() {
    static QHash<QString, QImage> images;
    return images;
}

bool IsUnder(const QString& path, const QString& folder) {
    if (folder.isEmpty())
        return false;
    const QString f = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.startsWith(f);
}

QString Canonical(const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    return c;
}

} // namespace

TMessagePane::TMessagePane(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setUndoRedoEnabled(false);
    document()->setUndoRedoEnabled(false);
    document()->setDocumentMargin(0);
    setFrameShape(QFrame::NoFrame);
    // A very long word (a pasted address, hostile text) may break anywhere;
    // looking for a word boundary in it costs time that grows with its square.
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDefaultTextOption(option);
    connect(this, &QTextBrowser::anchorClicked, this, &TMessagePane::OnAnchorClicked);
    // Where the view stands, for following the end. The document is laid out
    // lazily, so a picture's new size reaches the scroll bar only later; the
    // range change is the moment to follow it.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { FAtEnd = value >= verticalScrollBar()->maximum(); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &TMessagePane::OnScrollRangeChanged);
    ApplyBodyStyle();
}

TMessagePane::~TMessagePane() {
    TRemoteImageCache::Instance().Forget(this);
}

void TMessagePane::SetImageWebRoot(const QString& root) {
    WebRoot() = root.trimmed();
}

QString TMessagePane::ImageWebRoot() {
    return WebRoot();
}

bool TMessagePane::IsAllowedImageSource(const QString& src) {
    const QString s = src.trimmed();
    if (!THtmlSanitizer::IsSafeImageSource(s))
        return false;
    const QUrl url(s);
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") {
        const QUrl root(WebRoot());
        if (WebRoot().isEmpty() || !root.isValid() || root.host().isEmpty())
            return false;
        if (url.scheme().compare(root.scheme(), Qt::CaseInsensitive) != 0 ||
            url.host().compare(root.host(), Qt::CaseInsensitive) != 0 ||
            url.port(-1) != root.port(-1))
            return false;
        // The path must lie under the root's path, after resolving "..".
        QString rootPath = root.path();
        if (!rootPath.endsWith(u'/'))
            rootPath = rootPath.left(rootPath.lastIndexOf(u'/') + 1);
        const QString path = QDir::cleanPath(url.path());
        return path.startsWith(rootPath) || path + u'/' == rootPath;
    }
    QString path = scheme == u"file" ? url.toLocalFile() : s;
    if (QFileInfo(path).isRelative())
        path = PathInfo().ImagesPath() + path;
    const QString c = Canonical(path);
    if (c.isEmpty())
        return false;
    return IsUnder(c, Canonical(PathInfo().ProgramDir())) ||
           IsUnder(c, Canonical(PathInfo().DataDir()));
}

void TMessagePane::AppendHtml(const QString& html) {
    InsertFragments(QStringList{html});
}

void TMessagePane::AppendHtmlBurst(const QStringList& fragments) {
    InsertFragments(fragments);
}

void TMessagePane::InsertFragments(const QStringList& fragments, bool page) {
    // All fragments go in as one HTML text, one parse and one edit: a
    // wrapping DIV keeps each fragment a block of its own.
    QString html;
    for (const QString& fragment : fragments) {
        if (fragment.trimmed().isEmpty())
            continue;
        html += QStringLiteral("<div>");
        html += page ? THtmlSanitizer::SanitizePage(fragment, FPageAddress)
                     : THtmlSanitizer::Sanitize(fragment);
        html += QStringLiteral("</div>");
    }
    if (html.isEmpty())
        return;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const int from = cursor.position();
    cursor.beginEditBlock();
    if (!FEmpty)
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertHtml(html);
    FEmpty = false;
    cursor.endEditBlock();
    IndexImages(from, cursor.position());
}

void TMessagePane::IndexImages(int from, int to) {
    QTextDocument* doc = document();
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            QString id;
            if (ImageRef::Decode(fragment.charFormat().toImageFormat().name(), &id, nullptr) &&
                !id.isEmpty()) {
                for (int k = 0; k < fragment.length(); ++k)
                    FImageIds[id].append(fragment.position() + k);
            }
        }
    }
}

void TMessagePane::ClearPane() {
    FPageAddress.clear();
    FImageIds.clear();
    document()->clear();
    FEmpty = true;
    ApplyBodyStyle();
}

void TMessagePane::ScrollToEnd() {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
    FAtEnd = true;
}

void TMessagePane::OnScrollRangeChanged(int, int max) {
    // Called before the scroll bar clamps its value into a smaller range;
    // a grown range leaves the value where it was.
    if (FFollowsEnd && FAtEnd)
        verticalScrollBar()->setValue(max);
}

bool TMessagePane::LoadCustomImage(const QString& id, const QString& src) {
    if (id.isEmpty())
        return false;
    const auto it = FImageIds.constFind(id);
    if (it == FImageIds.constEnd())
        return false;
    const QString name =
        ImageRef::Encode(id, THtmlSanitizer::IsSafeImageSource(src) ? src.trimmed() : QString());
    bool any = false;
    QTextCursor cursor(document());
    for (int pos : *it) {
        cursor.setPosition(pos);
        cursor.setPosition(pos + 1, QTextCursor::KeepAnchor);
        QTextCharFormat format = cursor.charFormat();
        if (!format.isImageFormat())
            continue;
        QString current;
        if (!ImageRef::Decode(format.toImageFormat().name(), &current, nullptr) || current != id)
            continue;
        QTextImageFormat image = format.toImageFormat();
        image.setName(name);
        cursor.setCharFormat(image);
        any = true;
    }
    return any;
}

int TMessagePane::ImageCountWithId(const QString& id) const {
    int count = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            QString current;
            if (format.isImageFormat() &&
                ImageRef::Decode(format.toImageFormat().name(), &current, nullptr) && current == id)
                count += it.fragment().length();
        }
    }
    return count;
}

QString TMessagePane::ImageSourceOf(const QString& id) const {
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            QString current, src;
            if (format.isImageFormat() &&
                ImageRef::Decode(format.toImageFormat().name(), &current, &src) && current == id)
                return src;
        }
    }
    return {};
}

bool TMessagePane::ShowHtmlFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(THtmlSanitizer::MaxInput * 2);
    TCodePage codePage;
    ClearPane();
    AppendHtml(codePage.Decode(bytes));
    return true;
}

void TMessagePane::ShowPage(const QString& html, const QUrl& address) {
    ClearPane();
    FPageAddress = address;
    InsertFragments(QStringList{html}, true);
}

bool TMessagePane::AllowsImageSource(const QString& src) const {
    if (FPageAddress.isEmpty())
        return IsAllowedImageSource(src);
    // A page's pictures: http/https from the page's own server.
    const QUrl url(src.trimmed());
    return THtmlSanitizer::IsSafeLink(src) &&
           url.scheme().compare(FPageAddress.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(FPageAddress.host(), Qt::CaseInsensitive) == 0 &&
           url.port(-1) == FPageAddress.port(-1);
}

void TMessagePane::SetInstructionPane(bool on) {
    FInstructionPane = on;
    ApplyBodyStyle();
}

void TMessagePane::ApplyBodyStyle() {
    // The body: no border, no margin; the instruction pane has its own
    // background (also behind the end of a short document).
    QTextFrame* root = document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    format.setBorder(0);
    format.setMargin(0);
    QPalette p = palette();
    if (FInstructionPane) {
        const QColor background(0xE7, 0xED, 0xF3);
        format.setBackground(background);
        p.setColor(QPalette::Base, background);
    } else {
        format.clearBackground();
    }
    root->setFrameFormat(format);
    viewport()->setPalette(p);
}

void TMessagePane::contextMenuEvent(QContextMenuEvent* event) {
    event->ignore();
}

void TMessagePane::OnAnchorClicked(const QUrl& url) {
    if (THtmlSanitizer::IsSafeLink(url.toString())) {
        QDesktopServices::openUrl(url);
        return;
    }
    emit LinkRefused(url);
}

QVariant TMessagePane::ErrorImage() {
    const QString path = PathInfo().ImagesPath() + QStringLiteral("errorimg.gif");
    auto& cache = LocalImages();
    auto it = cache.constFind(path);
    if (it != cache.constEnd())
        return *it;
    QImage image(path);
    if (image.isNull()) {
        // The error picture itself is missing: a small grey box.
        image = QImage(16, 16, QImage::Format_RGB32);
        image.fill(QColor(0xC0, 0xC0, 0xC0));
    }
    cache.insert(path, image);
    return image;
}

QVariant TMessagePane::LocalImage(const QString& path) {
    auto& cache = LocalImages();
    auto it = cache.constFind(path);
    if (it != cache.constEnd())
        return *it;
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > 8192 || size.height() > 8192))
        return ErrorImage();
    QImage image = reader.read();
    if (image.isNull())
        return ErrorImage();
    if (cache.size() > 1024)
        cache.clear();
    cache.insert(path, image);
    return image;
}

QVariant TMessagePane::loadResource(int type, const QUrl& name) {
    if (type != QTextDocument::ImageResource)
        return {}; // no style sheets, no pages
    QString src;
    if (!ImageRef::Decode(name.toString(QUrl::FullyEncoded), nullptr, &src) &&
        !ImageRef::Decode(name.toString(), nullptr, &src))
        return ErrorImage();
    if (src.isEmpty() || !AllowsImageSource(src))
        return ErrorImage();
    const QUrl url(src);
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") {
        QImage image;
        switch (TRemoteImageCache::Instance().Lookup(src, this, &image)) {
        case TRemoteImageCache::TState::Ready:
            return FitToPane(image);
        case TRemoteImageCache::TState::Failed:
            return ErrorImage();
        case TRemoteImageCache::TState::Pending:
            break;
        }
        // Shown until the picture arrives.
        const QString wait = PathInfo().WaitImgFile();
        return QFileInfo::exists(wait) ? LocalImage(wait) : QVariant(QImage());
    }
    QString path = scheme == u"file" ? url.toLocalFile() : src;
    if (QFileInfo(path).isRelative())
        path = PathInfo().ImagesPath() + path;
    return FitToPane(LocalImage(Canonical(path)).value<QImage>());
}

QVariant TMessagePane::FitToPane(const QImage& image) const {
    // A screen capture at full size would push the text out of view; the
    // width leaves room for the pane's margins and its scroll bar.
    const int room = std::max(120, viewport()->width() - 32);
    if (image.isNull() || image.width() <= room)
        return image;
    return image.scaledToWidth(room, Qt::SmoothTransformation);
}

void TMessagePane::OnRemoteImage(const QString& url, bool ok) {
    // The document cached the waiting picture under every name showing this
    // address; give those names the real picture and lay them out again.
    QTextDocument* doc = document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            QString src;
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            if (!ImageRef::Decode(name, nullptr, &src) || src.trimmed() != url)
                continue;
            QImage image;
            const bool ready = TRemoteImageCache::Instance().Lookup(url, nullptr, &image) ==
                               TRemoteImageCache::TState::Ready;
            doc->addResource(QTextDocument::ImageResource, QUrl(name),
                             ready ? FitToPane(image) : ErrorImage());
            doc->markContentsDirty(fragment.position(), fragment.length());
        }
    }
    viewport()->update();
    emit ImageResolved(url, ok);
}

void WriteHtmlToBrowser(TMessagePane* pane, const QString& html, bool ScrollToEnd,
                        bool KeepScrollBar) {
    Q_UNUSED(KeepScrollBar);
    if (!pane || html.trimmed().isEmpty())
        return;
    pane->AppendHtml(html);
    if (ScrollToEnd)
        pane->ScrollToEnd();
}
