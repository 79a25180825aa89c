#pragma once

#include <QObject>
#include <QString>
#include <functional>

// Keeps the CRM database password: in the desktop keyring when the program
// was built with QtKeychain and a keyring answers, otherwise in a file that
// only the user may read (0600). The password never goes to a log, a
// settings file or a command line.
class TCrmSecretStore {
public:
    // fileName: the fallback file; useKeyring false keeps to the file;
    // keyringKey names the secret in the keyring (the database password by
    // default, the expert photos' FTP password under a name of its own).
    TCrmSecretStore(QString fileName, bool useKeyring = true,
                    QString keyringKey = QStringLiteral("database password"));

    void Read(QObject* context, std::function<void(QString password)> done) const;
    void Write(const QString& password, QObject* context, std::function<void(bool ok)> done) const;

    // The file side alone, used as the fallback.
    QString ReadFile() const;
    bool WriteFile(const QString& password) const;

private:
    QString FFileName;
    bool FUseKeyring;
    QString FKeyringKey;
};
