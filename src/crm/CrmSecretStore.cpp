/*
 * Reads and writes one password through the keyring when that is built in and switched on, and
 * through a file otherwise or when the keyring job fails. With the keyring, Read and Write only
 * start a job and return, and the callback runs later from its finished signal. On the direct file
 * path the callback runs before Read or Write returns, so callers must cope with both orders.
 */
#include "CrmSecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef LUMORA_HAVE_QTKEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace {

const QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

#ifdef LUMORA_HAVE_QTKEYCHAIN
const QLatin1String Service("LumoraTrade CRM");
#endif

} // namespace

TCrmSecretStore::TCrmSecretStore(QString fileName, bool useKeyring, QString keyringKey)
    : FFileName(std::move(fileName)), FUseKeyring(useKeyring), FKeyringKey(std::move(keyringKey)) {}

// ReadUser and WriteUser describe the current user's own access, so they are masked out with the
// owner bits. A 0600 file is left alone; a 0644 file still has its group and other read bits and
// is set to 0600. A file that cannot be opened gives a null string.
QString TCrmSecretStore::ReadFile() const {
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file others could read is tightened before it is trusted further.
    if ((file.permissions() & ~(OwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
        file.setPermissions(OwnerOnly);
    return QString::fromUtf8(file.read(4096)).trimmed();
}

bool TCrmSecretStore::WriteFile(const QString& password) const {
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    QFile file(FFileName);
    // Created owner-only, so the password is never readable by others,
    // not even between creating and tightening.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, OwnerOnly))
        return false;
    // The permissions passed to open count only when it creates the file. An existing file keeps
    // its old mode, so it is tightened here before any byte of the password is written.
    if (!file.setPermissions(OwnerOnly))
        return false;
    const QByteArray data = password.toUtf8();
    // The flush pushes buffered bytes out, so a write error that shows only then still makes the
    // result false.
    return file.write(data) == data.size() && file.flush();
}

void TCrmSecretStore::Read(QObject* context, std::function<void(QString)> done) const {
#ifdef LUMORA_HAVE_QTKEYCHAIN
    if (FUseKeyring) {
        auto* job = new QKeychain::ReadPasswordJob(Service);
        job->setAutoDelete(true);
        job->setKey(FKeyringKey);
        // The lambda holds a copy of the store, so the store itself may be gone when the job
        // finishes. If context is destroyed first, the connection goes with it and done is not
        // called. Any keyring error, a missing entry included, leads to the file.
        QObject::connect(job, &QKeychain::Job::finished, context,
                         [job, fallback = *this, done = std::move(done)](QKeychain::Job*) {
                             done(job->error() == QKeychain::NoError ? job->textData()
                                                                     : fallback.ReadFile());
                         });
        job->start();
        return;
    }
#endif
    Q_UNUSED(context);
    done(ReadFile());
}

void TCrmSecretStore::Write(const QString& password, QObject* context,
                            std::function<void(bool)> done) const {
#ifdef LUMORA_HAVE_QTKEYCHAIN
    if (FUseKeyring) {
        auto* job = new QKeychain::WritePasswordJob(Service);
        job->setAutoDelete(true);
        job->setKey(FKeyringKey);
        job->setTextData(password);
        QObject::connect(
            job, &QKeychain::Job::finished, context,
            [job, fallback = *this, password, done = std::move(done)](QKeychain::Job*) {
                if (job->error() == QKeychain::NoError) {
                    // No stale copy left behind in the file.
                    QFile::remove(fallback.FFileName);
                    done(true);
                } else {
                    // Here done reports the file's result, so true means the password was stored,
                    // not that the keyring took it.
                    done(fallback.WriteFile(password));
                }
            });
        job->start();
        return;
    }
#endif
    Q_UNUSED(context);
    done(WriteFile(password));
}
