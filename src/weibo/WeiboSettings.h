#pragma once

#include <QString>

class TIniFile;

// Where the microblog service answers, read from the "[Weibo]" section of
// the option file. Nothing is built in: a service is chosen by whoever
// installs the client, and an address left empty makes the call that needs
// it fail at once instead of talking to a guessed host.
struct TWeiboSettings {
    static constexpr const char* Section = "Weibo";

    QString RequestTokenUrl;
    QString AuthorizeUrl;
    QString AccessTokenUrl;
    QString PostUrl;
    QString PostWithPictureUrl;
    // Scheme and host of the service's own web site ("http://www.example.com",
    // no trailing slash): the posts of experts and CTA-IB agents link to
    // their interaction page there. Empty when unset or not http(s).
    QString WebSiteRoot;
    // One request (a token exchange, a post) may take this long.
    int RequestTimeoutMs = 30000;
    // The whole authorisation, including the user's time in the browser.
    int AuthorizeTimeoutMs = 300000;

    static TWeiboSettings Load(const TIniFile& ini);

    bool CanAuthorize() const;
    // Only http and https leave the machine: a file: or script address from
    // an edited option file must not become a request or a browser page.
    static bool IsWebUrl(const QString& text);
};
