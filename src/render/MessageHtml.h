#pragma once

#include "FontDescriptor.h"

#include <QString>
#include <QStringList>

// The HTML fragments the panes show. Each builder returns exactly the text
// the service's clients expect; texts from other people that go in as
// plain text (names, times, picture names) are escaped so they cannot add
// markup. Message contents arrive already as HTML and go in unchanged: the
// pane's sanitiser is what keeps them harmless.

// "#RRGGBB" (upper-case digits) of a colour kept as 0x00BBGGRR.
QString ColorToHtml(int color);

// "&", "<", ">" as entities (plus the double quote when quote is set).
QString EscapeHtml(const QString& text, bool quote = false);
QString EscapeAttribute(const QString& text);

// A typed text as HTML: "&", "<", ">" escaped, each line break as
// "&nbsp;<br>" followed by the line feed, each space as "&nbsp;". With link,
// every "http://" address (up to the next space or line break) becomes a
// link opening in a new window, shown in blue.
QString TextToHtml(const QString& text, bool link = true);

// A received message: a header row (experts and teaching CTA-IB agents in
// blue with "专家", other CTA-IB agents in red and bold, everyone else in
// black) and the body in the sender's font. Throws TFontError on a bad font.
QString MakeMessageHtml(int userType, bool ibTeach, const QString& name, const QString& time,
                        const QString& content, const QString& fontJson);
// A message in the history viewer: always the black header.
QString MakeHistoryHtml(const QString& name, const QString& content, const QString& fontJson,
                        const QString& time);
// A red system line; every "(*#?$*)" in it, also inside text, becomes title.
QString MakeSystemMessageHtml(const QString& title, const QString& text);
QString MakeHintHtml(const QString& text);
QString MakeRoomNoticeHtml(const QString& text, const TFontDescriptor& font);
QString MakeRoomNoticeHtml(const QString& text, const QString& fontJson);
QString MakeNoticeHtml(const QString& text, const TFontDescriptor& font);
QString MakeNoticeHtml(const QString& text, const QString& fontJson);
// A picture whose source can be switched later through its id; a picture
// that fails shows "errorimg.gif".
QString MakeImageHtml(const QString& id, const QString& src);

// The name of emoticon n (1..120): at least two digits, then ".Gif".
QString FaceName(int n);
// "[face:<name>]" and "[img:<md5>]", lower case as a whole.
QString FaceTag(const QString& pictureName);
QString ImgTag(const QString& md5);
// Every emoticon tag (any case) as a 24x24 picture from facePath.
QString ReplaceFaceTags(const QString& text, const QString& facePath);
QString ReplaceFaceTags(const QString& text); // from the program's emoticon folder

// The saved names of the pictures of a message's picture list
// ({"imagelist":[{"filename":...},...]}); empty for a blank or broken list.
QStringList PictureFileNames(const QString& imgData);
// The picture list a sent message carries: {"imagelist":[{"filename":…},…]}
// with each save name escaped (its extension comes from a local file name).
QString MakePictureListJson(const QStringList& saveNames);

// A received message's content made ready to show: emoticons replaced, and
// each picture tag of the picture list replaced by a picture whose id is
// the saved name without its extension. Display shows the waiting picture
// (swapped in by id when the upload-end message arrives); History, the copy
// kept in the local history, points at the picture web root.
struct TMessageContent {
    QString Display;
    QString History;
};
TMessageContent PrepareMessageContent(const QString& content, const QString& imgData,
                                      const QString& waitImgFile, const QString& imageWebRoot,
                                      const QString& facePath);
TMessageContent PrepareMessageContent(const QString& content, const QString& imgData,
                                      const QString& imageWebRoot);
// The id of a picture: its saved name without the extension.
QString PictureId(const QString& savedName);
