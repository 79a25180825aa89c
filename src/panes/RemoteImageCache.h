#pragma once

#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class TMessagePane;

// Pictures fetched over http(s) for the panes, shared by the whole process:
// a picture shown in several panes is fetched once and kept once. Fetches
// run asynchronously; a pane that asked is told when its picture arrives.
// Redirects are not followed (they could lead away from the picture web
// root), a body over MaxBytes or a picture over MaxSide pixels counts as a
// failure, and a failure is remembered for RetryAfterMs so a missing
// picture is not fetched again for every pane.
class TRemoteImageCache : public QObject {
    Q_OBJECT
public:
    enum class TState { Ready, Pending, Failed };

    static constexpr qint64 MaxBytes = 8 * 1024 * 1024;
    static constexpr int MaxSide = 4096;
    static constexpr int RetryAfterMs = 30000;
    static constexpr int TimeoutMs = 20000;

    static TRemoteImageCache& Instance();

    // The picture at url when it is here; otherwise starts fetching it (once)
    // and remembers the requester, which is told through OnRemoteImage.
    TState Lookup(const QString& url, TMessagePane* requester, QImage* image);
    void Forget(TMessagePane* pane);
    // Drops every picture and failure (tests).
    void Clear();

private:
    TRemoteImageCache();
    void Finished(QNetworkReply* reply);

    QNetworkAccessManager* FManager = nullptr;
    QCache<QString, QImage> FImages; // cost in KiB
    QHash<QString, QDateTime> FFailed;
    QHash<QString, QList<QPointer<TMessagePane>>> FWaiting;
};
