#include "RemoteImageCache.h"

#include "MessagePane.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

TRemoteImageCache& TRemoteImageCache::Instance() {
    static TRemoteImageCache* cache = new TRemoteImageCache; // lives as long as the process
    return *cache;
}

TRemoteImageCache::TRemoteImageCache() {
    FImages.setMaxCost(96 * 1024); // 96 MiB of decoded pictures
}

TRemoteImageCache::TState TRemoteImageCache::Lookup(const QString& url, TMessagePane* requester,
                                                    QImage* image) {
    if (const QImage* cached = FImages.object(url)) {
        if (image)
            *image = *cached;
        return TState::Ready;
    }
    const auto failed = FFailed.constFind(url);
    if (failed != FFailed.constEnd()) {
        if (failed->msecsTo(QDateTime::currentDateTimeUtc()) < RetryAfterMs)
            return TState::Failed;
        FFailed.remove(url);
    }
    if (!requester)
        return TState::Pending;
    auto& waiting = FWaiting[url];
    const bool inFlight = !waiting.isEmpty();
    if (!waiting.contains(requester))
        waiting.append(requester);
    if (inFlight)
        return TState::Pending;
    if (!FManager) {
        FManager = new QNetworkAccessManager(this);
        FManager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        connect(FManager, &QNetworkAccessManager::finished, this, &TRemoteImageCache::Finished);
    }
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(TimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = FManager->get(request);
    reply->setProperty("lumoraUrl", url);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > MaxBytes || total > MaxBytes)
            reply->abort();
    });
    return TState::Pending;
}

void TRemoteImageCache::Finished(QNetworkReply* reply) {
    reply->deleteLater();
    const QString url = reply->property("lumoraUrl").toString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool ok = false;
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        const QByteArray body = reply->read(MaxBytes + 1);
        if (body.size() <= MaxBytes) {
            QBuffer buffer;
            buffer.setData(body);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            const QSize size = reader.size();
            if (!size.isValid() || (size.width() <= MaxSide && size.height() <= MaxSide)) {
                QImage image = reader.read();
                if (!image.isNull() && image.width() <= MaxSide && image.height() <= MaxSide) {
                    const int cost = qMax<qsizetype>(1, image.sizeInBytes() / 1024);
                    FImages.insert(url, new QImage(std::move(image)), cost);
                    ok = true;
                }
            }
        }
    }
    if (!ok)
        FFailed.insert(url, QDateTime::currentDateTimeUtc());
    const QList<QPointer<TMessagePane>> waiting = FWaiting.take(url);
    for (const QPointer<TMessagePane>& pane : waiting) {
        if (pane)
            pane->OnRemoteImage(url, ok);
    }
}

void TRemoteImageCache::Forget(TMessagePane* pane) {
    for (auto& list : FWaiting)
        list.removeAll(pane);
}

void TRemoteImageCache::Clear() {
    FImages.clear();
    FFailed.clear();
}
