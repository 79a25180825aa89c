#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

// Reduces received HTML to the markup the fragment builders produce, before a
// pane shows it. Message contents, nicknames and notices come from other
// users and administrators, so nothing in them may run script, load a
// picture from anywhere but the allowed places, or hang the GUI.
//
// Kept: the tags div, span, font, a, img, br, p, b, i, u, s, strong, em,
// center, hr, sub, sup, table, tbody, thead, tr, td, th and their harmless
// attributes (style, color, face, size, align, valign, width, height,
// border, bgcolor, colspan, rowspan, cellpadding, cellspacing, title, alt,
// id on pictures, href and target on links).
// Dropped with their content: script, style, iframe, object, embed, applet,
// frame, frameset, noscript, template, textarea, select, title, head, svg,
// math, xml. Dropped, content kept: every other tag (html, body, form, ...).
// Dropped attributes: every on... handler and anything not listed above; a
// link whose address is not http/https; a picture source that is not
// http/https, a local path or a bare file name; a style with url(),
// expression( or @import.
// Bounds: at most MaxDepth open elements and MaxTableDepth nested tables
// (deeper tags are dropped, their text kept) and MaxInput characters (the rest is cut off).
// Text: the last "&nbsp;" of a run becomes a space (a place to wrap), and
// a break opportunity (U+200B) follows every MaxUnbroken characters
// without one, so a very long word cannot stall the layout.
// Every img source is rewritten to an ImageRef name holding its id and its
// source, so the pane can find the picture by id later.
class THtmlSanitizer {
public:
    static constexpr int MaxDepth = 48;
    static constexpr int MaxTableDepth = 3;
    static constexpr int MaxUnbroken = 200;
    static constexpr qsizetype MaxInput = 512 * 1024;

    static QString Sanitize(QStringView html);
    // A whole page of the service shown as it stands (the expert profile):
    // the same rules, except that the content of head is shown too (the
    // service's expert pages keep their photo and link there) and that
    // links and picture sources are resolved against the page's own
    // address; a picture whose source does not then use http or https
    // shows the error picture.
    static QString SanitizePage(QStringView html, const QUrl& pageAddress);

    // Whether an address may be a link target (http or https).
    static bool IsSafeLink(QStringView href);
    // Whether a picture source has an acceptable form; where it may come
    // from is decided by the pane.
    static bool IsSafeImageSource(QStringView src);
};
