#pragma once

#include <QString>
#include <QUrl>
#include <optional>

struct TSignInValues;
class TAppSettings;

// The service's web pages that the main window shows as tabs. Each has a
// fixed tab title (also its menu entry) and a start address built from the
// sign-in values and the client's settings. Nothing here needs a window.
enum class TWebPageKind {
    Intro,      // "交易指南", the guide; the main window's first tab
    Quotation,  // "我的资讯"
    Research,   // "我的研究"
    Knowledge,  // "我的百科"
    Activities, // "我的活动"
    ExpertWeb,  // "我的专家"
    Navi,       // "导航管理"
};

inline constexpr const char* kIntroCaption = "交易指南";
inline constexpr const char* kQuotationCaption = "我的资讯";
inline constexpr const char* kResearchCaption = "我的研究";
inline constexpr const char* kKnowledgeCaption = "我的百科";
inline constexpr const char* kActivitiesCaption = "我的活动";
inline constexpr const char* kExpertWebCaption = "我的专家";
inline constexpr const char* kNaviCaption = "导航管理";

// Tab title of a page.
QString WebPageCaption(TWebPageKind kind);

// The page whose tab title is exactly `caption`; nothing for other titles.
std::optional<TWebPageKind> WebPageKindByCaption(const QString& caption);

// Caption of the tool bar's home button (" 指南", " 资讯", ...); empty for
// the pages without a tool bar.
QString WebPageHomeCaption(TWebPageKind kind);

// Start address of a page. An address that cannot be built (no server host,
// a service address that is not http/https) gives an empty QUrl, which the
// page shows as a blank page instead of loading anything.
QUrl WebPageStartUrl(TWebPageKind kind, const TSignInValues& signIn, const TAppSettings& settings);

// "http://" + host + ":" + port + path + "?" + query (the query already
// encoded) on the service's own server; empty when the host is no plain
// host name or address.
QUrl WebServiceUrl(const QString& serverHost, int port, const QString& path,
                   const QByteArray& query);

// Only the web is shown in the pages: http and https. Local files, script
// URLs and every other scheme are refused.
bool IsWebUrl(const QUrl& url);

// An address given as text (a service address from the login answer or a
// setting) as a web URL; empty when it is not http/https.
QUrl WebUrlFromText(const QString& text);
