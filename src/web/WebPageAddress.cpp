#include "WebPageAddress.h"

#include "AppSettings.h"
#include "SignInValues.h"

#include <array>

namespace {

struct TPageRow {
    TWebPageKind Kind;
    const char* Caption;
    const char* HomeCaption;
};

constexpr std::array<TPageRow, 7> kPages{{
    {TWebPageKind::Intro, kIntroCaption, " 指南"},
    {TWebPageKind::Quotation, kQuotationCaption, " 资讯"},
    {TWebPageKind::Research, kResearchCaption, " 研究"},
    {TWebPageKind::Knowledge, kKnowledgeCaption, " 百科"},
    {TWebPageKind::Activities, kActivitiesCaption, " 活动"},
    {TWebPageKind::ExpertWeb, kExpertWebCaption, ""},
    {TWebPageKind::Navi, kNaviCaption, ""},
}};

const TPageRow& Row(TWebPageKind kind) {
    for (const TPageRow& row : kPages)
        if (row.Kind == kind)
            return row;
    return kPages.front();
}

} // namespace

// "http://" + host + ":" + port + path + "?" + query, where the query is
// already encoded. A host that is not a plain host name or address gives an
// empty URL rather than an address pointing somewhere unexpected.
QUrl WebServiceUrl(const QString& serverHost, int port, const QString& path,
                   const QByteArray& query) {
    const QString host = serverHost.trimmed();
    if (host.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    url.setPort(port);
    url.setPath(path);
    if (!query.isEmpty())
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QString WebPageCaption(TWebPageKind kind) {
    return QString::fromUtf8(Row(kind).Caption);
}

std::optional<TWebPageKind> WebPageKindByCaption(const QString& caption) {
    for (const TPageRow& row : kPages)
        if (caption == QString::fromUtf8(row.Caption))
            return row.Kind;
    return std::nullopt;
}

QString WebPageHomeCaption(TWebPageKind kind) {
    return QString::fromUtf8(Row(kind).HomeCaption);
}

bool IsWebUrl(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QUrl WebUrlFromText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // A bare "host/path" is taken as http, as a browser's address bar would;
    // a path or any other scheme is refused below.
    QUrl url(trimmed, QUrl::TolerantMode);
    if (url.scheme().isEmpty() && !trimmed.startsWith(QLatin1Char('/')))
        url = QUrl(QStringLiteral("http://") + trimmed, QUrl::TolerantMode);
    return IsWebUrl(url) ? url : QUrl();
}

QUrl WebPageStartUrl(TWebPageKind kind, const TSignInValues& signIn, const TAppSettings& settings) {
    switch (kind) {
    case TWebPageKind::Intro:
        return WebUrlFromText(settings.GuideUrl());
    case TWebPageKind::Quotation:
        return WebServiceUrl(signIn.ServerHost, settings.InfoWebPort(),
                             QStringLiteral("/Default.aspx"), "typeId=1");
    case TWebPageKind::Research:
        return WebServiceUrl(signIn.ServerHost, settings.InfoWebPort(),
                             QStringLiteral("/Default.aspx"), "typeId=2");
    case TWebPageKind::Knowledge:
        return WebUrlFromText(signIn.KnowledgeUrl);
    case TWebPageKind::Activities:
        return WebUrlFromText(signIn.ActivitiesUrl);
    case TWebPageKind::ExpertWeb: {
        // The expert list expects the department ID between single quotes;
        // the ID itself is encoded so it stays one query value.
        const QByteArray id = QUrl::toPercentEncoding(signIn.CurDeptID);
        return WebServiceUrl(signIn.ServerHost, settings.ExpertWebPort(),
                             QStringLiteral("/ExpList.aspx"), "DeptId='" + id + "'");
    }
    case TWebPageKind::Navi:
        return WebServiceUrl(signIn.ServerHost, settings.InfoWebPort(),
                             QStringLiteral("/Signin.aspx"), {});
    }
    return {};
}
