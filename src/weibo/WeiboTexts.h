#pragma once

#include <QString>
#include <QStringList>

// The texts a post is made of. A post is the optional category tag, the
// account's signature and the body; the service takes at most
// WeiboMaxLength characters of the whole.
namespace WeiboTexts {

constexpr int WeiboMaxLength = 140;

// The post dialog's categories, the empty "no category" first.
QStringList Categories();

// "#category#", or nothing for the empty category.
QString Tag(const QString& category);

// Experts (type 2) and CTA-IB agents (type 4) post a link to their
// interaction page before the text; everybody else the text alone. Without
// a configured web site there is nothing to link to, and the text stands
// alone.
QString Body(int userType, const QString& webSiteRoot, const QString& userId,
             const QString& content);

// To the user's own account.
QString PersonalText(const QString& tag, const QString& body);

// To the official account: administrators post as the service itself,
// everybody else signs with the nickname.
QString OfficialText(int userType, const QString& nickName, const QString& tag,
                     const QString& body);

// Characters as the reader counts them: one per code point, so a
// character outside the basic plane is not counted twice.
int Length(const QString& text);
bool Fits(const QString& text);
// The text itself when it fits; otherwise cut at the end (where the user's
// words are) to the limit, the last character an ellipsis. For posts that
// follow something else (a room message), which nobody can shorten first.
QString FitToLimit(const QString& text);

} // namespace WeiboTexts
