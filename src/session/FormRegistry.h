#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <functional>
#include <vector>

// Open windows keyed by the user they talk to (talk windows, file-share
// windows). Lookups walk from the newest entry to the oldest and compare the
// user ID without regard to case. Every access takes the list's lock.
template <typename T> class TFormRegistry {
public:
    using KeyOf = std::function<QString(const T*)>;
    explicit TFormRegistry(KeyOf key) : FKey(std::move(key)) {}

    T* Find(const QString& userId) const {
        QMutexLocker lock(&FLock);
        for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
            if (FKey(*it).compare(userId, Qt::CaseInsensitive) == 0)
                return *it;
        return nullptr;
    }
    void Add(T* item) {
        QMutexLocker lock(&FLock);
        FItems.push_back(item);
    }
    // Removes the newest entry that is this item.
    bool Remove(const T* item) {
        QMutexLocker lock(&FLock);
        for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
            if (*it == item) {
                FItems.erase(std::next(it).base());
                return true;
            }
        return false;
    }
    int Count() const {
        QMutexLocker lock(&FLock);
        return static_cast<int>(FItems.size());
    }
    std::vector<T*> Items() const {
        QMutexLocker lock(&FLock);
        return FItems;
    }

private:
    KeyOf FKey;
    mutable QMutex FLock;
    std::vector<T*> FItems;
};
