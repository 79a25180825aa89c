#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>
#include <QVariant>

// The pane every window writes HTML fragments into: room messages, talk
// windows, notices, hints, the history viewer and the emoticon page.
//
// A QTextBrowser runs no script. On top of that every fragment passes the
// HTML sanitiser (only the tags and attributes the fragment builders
// produce survive), pictures come only from the program's own folders and
// from the picture web root of the login answer, and a click opens only
// http/https links in the user's browser. A picture that fails to load or
// is refused shows "errorimg.gif". A pane showing a whole page of the
// service (ShowPage) takes its pictures from that page's own server only.
class TMessagePane : public QTextBrowser {
    Q_OBJECT
public:
    explicit TMessagePane(QWidget* parent = nullptr);
    ~TMessagePane() override;

    // One fragment as a new block at the end of the document.
    void AppendHtml(const QString& html);
    // Many fragments at once (a history page, a backlog): one edit and one
    // layout instead of one per fragment.
    void AppendHtmlBurst(const QStringList& fragments);
    // An empty document.
    void ClearPane();
    void ScrollToEnd();
    // Switches the source of every picture whose element id is `id` (a
    // picture may be shown more than once); false when there is none.
    bool LoadCustomImage(const QString& id, const QString& src);
    // Shows a saved page (the notice pages), decoded with the program's
    // code page; false when the file cannot be read.
    bool ShowHtmlFile(const QString& fileName);
    // Shows a page fetched from `address` in place of the document: its head
    // is shown too, its relative links and pictures are resolved against
    // the address, and its pictures come only from the address's server
    // (http/https), until the pane is cleared.
    void ShowPage(const QString& html, const QUrl& address);
    QUrl PageAddress() const { return FPageAddress; }
    // A pane that follows its newest item: while it is scrolled to the end,
    // growth of the document (a picture that arrives and takes its size)
    // keeps it at the end. A user who scrolled up stays where he is.
    void SetFollowsEnd(bool on) { FFollowsEnd = on; }
    bool FollowsEnd() const { return FFollowsEnd; }
    // The instruction pane has the background "#E7EDF3".
    void SetInstructionPane(bool on);
    bool IsInstructionPane() const { return FInstructionPane; }

    // The picture web root of the login answer: the only remote origin
    // pictures may come from. Empty: no remote pictures at all.
    static void SetImageWebRoot(const QString& root);
    static QString ImageWebRoot();
    // Whether a picture source may be shown (a file in the program or data
    // folder, or an http(s) address under the picture web root).
    static bool IsAllowedImageSource(const QString& src);

    // The number of pictures in the document whose element id is `id`.
    int ImageCountWithId(const QString& id) const;
    // The current source of the first picture with element id `id`.
    QString ImageSourceOf(const QString& id) const;

signals:
    // A remote picture arrived (or failed) and the pane shows it now.
    void ImageResolved(const QString& url, bool ok);
    // A link the pane refused to open (not http/https).
    void LinkRefused(const QUrl& url);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void InsertFragments(const QStringList& fragments, bool page = false);
    bool AllowsImageSource(const QString& src) const;
    void OnScrollRangeChanged(int min, int max);
    void ApplyBodyStyle();
    void OnAnchorClicked(const QUrl& url);
    void OnRemoteImage(const QString& url, bool ok);
    void RefreshImagesNamed(const QString& name);
    void IndexImages(int from, int to);
    QVariant LocalImage(const QString& path);
    static QVariant ErrorImage();
    // A picture wider than the pane shows scaled down to fit it.
    QVariant FitToPane(const QImage& image) const;
    friend class TRemoteImageCache;

    bool FInstructionPane = false;
    bool FEmpty = true;
    bool FFollowsEnd = false;
    bool FAtEnd = true; // the view showed the end when it last moved
    QUrl FPageAddress;  // the page shown, or none
    QHash<QString, QList<int>> FImageIds; // element id -> character positions
};

// Appends a fragment to a pane, the way every window writes into one: blank
// text is ignored; the body keeps no border nor margin; ScrollToEnd scrolls
// to the bottom afterwards. KeepScrollBar is accepted for callers that pass
// it; the pane always keeps its scroll bar available.
void WriteHtmlToBrowser(TMessagePane* pane, const QString& html, bool ScrollToEnd,
                        bool KeepScrollBar = false);
