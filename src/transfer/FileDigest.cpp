#include "FileDigest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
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
    // The digest comes back through the context's thread and is dropped when
    // the context died meanwhile. (A future's continuation bound to a
    // context that dies first trips an assertion in this Qt's debug build.)
    QPointer<QObject> guard(context);
    QThread* home = context ? context->thread() : QThread::currentThread();
    QThreadPool::globalInstance()->start([path, guard, home, done = std::move(done)]() {
        const QString md5 = Md5OfFile(path);
        auto* relay = new QObject;
        relay->moveToThread(home);
        QMetaObject::invokeMethod(
            relay,
            [relay, guard, done, md5] {
                relay->deleteLater();
                if (guard)
                    done(md5);
            },
            Qt::QueuedConnection);
    });
}
