#include "CaptureFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImageWriter>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>
#include <Utilities.h>
#include <memory>

namespace {
template <typename T, typename F> QFuture<T> RunInPool(F work) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}
} // namespace

TCaptureFile SaveCapture(const QImage& picture, const QString& folder) {
    TCaptureFile result;
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        result.Error = QStringLiteral("empty picture");
        return result;
    }
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        if (!writer.write(picture)) {
            result.Error = writer.errorString();
            return result;
        }
    }
    QString dir = folder;
    if (!dir.endsWith(u'/'))
        dir += u'/';
    QDir().mkpath(dir);
    const QString path = dir + NewGuidString() + QStringLiteral(".jpg");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit()) {
        result.Error = file.errorString();
        return result;
    }
    result.Item.ImgFile = path;
    result.Item.Md5 =
        QString::fromLatin1(QCryptographicHash::hash(jpeg, QCryptographicHash::Md5).toHex());
    return result;
}

QFuture<TCaptureFile> SaveCaptureInBackground(const QImage& picture, const QString& folder) {
    return RunInPool<TCaptureFile>([picture, folder] { return SaveCapture(picture, folder); });
}
