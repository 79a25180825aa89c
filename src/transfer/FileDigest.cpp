#include "FileDigest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <memory>

QString Md5OfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

void Md5OfFileLater(const QString& path, QObject* context,
                    std::function<void(const QString& md5)> done) {
    auto promise = std::make_shared<QPromise<QString>>();
    // A continuation bound to the context runs on its thread and is dropped
    // when the context dies first.
    promise->future().then(context, [done = std::move(done)](const QString& md5) { done(md5); });
    promise->start();
    QThreadPool::globalInstance()->start([promise, path]() {
        promise->addResult(Md5OfFile(path));
        promise->finish();
    });
}
