#include "WeiboSettings.h"

#include "IniFile.h"

#include <QUrl>

namespace {

QString ReadUrl(const TIniFile& ini, const char* key) {
    return ini
        .ReadString(QString::fromLatin1(TWeiboSettings::Section), QString::fromLatin1(key),
                    QString())
        .trimmed();
}

} // namespace

bool TWeiboSettings::IsWebUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

TWeiboSettings TWeiboSettings::Load(const TIniFile& ini) {
    TWeiboSettings s;
    s.RequestTokenUrl = ReadUrl(ini, "RequestTokenUrl");
    s.AuthorizeUrl = ReadUrl(ini, "AuthorizeUrl");
    s.AccessTokenUrl = ReadUrl(ini, "AccessTokenUrl");
    s.PostUrl = ReadUrl(ini, "PostUrl");
    s.PostWithPictureUrl = ReadUrl(ini, "PostWithPictureUrl");
    QString root = ReadUrl(ini, "WebSiteRoot");
    while (root.endsWith(u'/'))
        root.chop(1);
    if (IsWebUrl(root))
        s.WebSiteRoot = root;
    const QString section = QString::fromLatin1(Section);
    const int request =
        ini.ReadInteger(section, QStringLiteral("RequestTimeoutMs"), s.RequestTimeoutMs);
    if (request > 0)
        s.RequestTimeoutMs = request;
    const int authorize =
        ini.ReadInteger(section, QStringLiteral("AuthorizeTimeoutMs"), s.AuthorizeTimeoutMs);
    if (authorize > 0)
        s.AuthorizeTimeoutMs = authorize;
    return s;
}

bool TWeiboSettings::CanAuthorize() const {
    return IsWebUrl(RequestTokenUrl) && IsWebUrl(AuthorizeUrl) && IsWebUrl(AccessTokenUrl);
}
