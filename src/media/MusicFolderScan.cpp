#include "MusicFolderScan.h"

#include "MusicDuration.h"
#include "MusicFolder.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <functional>

// What the pool thread and the scan object share. The thread delivers only
// while holding the lock and only to a live target, and the destructor clears
// the target under the same lock, so nothing is posted to a dead object.
struct TMusicFolderScan::TShared {
    QMutex Lock;
    TMusicFolderScan* Target = nullptr;
    quint64 Generation = 0;

    bool Post(quint64 generation, std::function<void(TMusicFolderScan*)> deliver) {
        QMutexLocker hold(&Lock);
        if (!Target || generation != Generation)
            return false;
        TMusicFolderScan* target = Target;
        QMetaObject::invokeMethod(
            target,
            [this, target, generation, deliver = std::move(deliver)] {
                // Runs on the target's thread: a newer scan makes this stale.
                if (generation == Generation)
                    deliver(target);
            },
            Qt::QueuedConnection);
        return true;
    }
};

TMusicFolderScan::TMusicFolderScan(QObject* parent)
    : QObject(parent), FShared(std::make_shared<TShared>()) {
    FShared->Target = this;
}

TMusicFolderScan::~TMusicFolderScan() {
    QMutexLocker hold(&FShared->Lock);
    FShared->Target = nullptr;
}

void TMusicFolderScan::Start(const QString& folder) {
    quint64 generation = 0;
    {
        QMutexLocker hold(&FShared->Lock);
        generation = ++FShared->Generation;
    }
    std::shared_ptr<TShared> shared = FShared;
    QThreadPool::globalInstance()->start([shared, generation, folder] {
        const QStringList files = TMusicFolder(folder).List();
        if (!shared->Post(generation, [files](TMusicFolderScan* s) { emit s->Listed(files); }))
            return;
        for (const QString& file : files) {
            const qint64 ms = ReadMusicDuration(file);
            if (!shared->Post(generation,
                              [file, ms](TMusicFolderScan* s) { emit s->Measured(file, ms); }))
                return;
        }
        shared->Post(generation, [](TMusicFolderScan* s) { emit s->Finished(); });
    });
}
