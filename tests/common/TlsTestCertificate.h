#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>

// Certificates for TLS tests, made by the openssl program in a folder the
// caller owns (a QTemporaryDir): EC P-256 keys, valid for two days.
struct TTestCertificate {
    QString CertFile;
    QString KeyFile;
    QSslCertificate Certificate;
    QSslKey Key;
    QString Error; // empty when the files were made

    bool Ok() const { return Error.isEmpty() && !Certificate.isNull() && !Key.isNull(); }
    QString Sha256() const {
        return QString::fromLatin1(Certificate.digest(QCryptographicHash::Sha256).toHex());
    }

    // A self-signed certificate; by default for 127.0.0.1 and localhost.
    static TTestCertificate
    SelfSigned(const QString& folder, const QString& name,
               const QString& altNames = QStringLiteral("IP:127.0.0.1,DNS:localhost")) {
        TTestCertificate c = Paths(folder, name);
        c.Run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
               QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
               QStringLiteral("-keyout"), c.KeyFile, QStringLiteral("-out"), c.CertFile,
               QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
               QStringLiteral("/CN=") + name, QStringLiteral("-addext"),
               QStringLiteral("subjectAltName=") + altNames});
        c.Load();
        return c;
    }

    // A certificate signed by `ca` (itself made with SelfSigned, which marks
    // it as an authority).
    static TTestCertificate SignedBy(const TTestCertificate& ca, const QString& folder,
                                     const QString& name, const QString& altNames) {
        TTestCertificate c = Paths(folder, name);
        const QString request = QDir(folder).filePath(name + QStringLiteral(".csr"));
        const QString extensions = QDir(folder).filePath(name + QStringLiteral(".ext"));
        QFile ext(extensions);
        if (!ext.open(QIODevice::WriteOnly)) {
            c.Error = ext.errorString();
            return c;
        }
        ext.write(QStringLiteral("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                                 "subjectAltName=%1\n")
                      .arg(altNames)
                      .toLatin1());
        ext.close();
        c.Run({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"),
               QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
               QStringLiteral("-keyout"), c.KeyFile, QStringLiteral("-out"), request,
               QStringLiteral("-subj"), QStringLiteral("/CN=") + name});
        if (c.Error.isEmpty())
            c.Run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                   QStringLiteral("-CA"), ca.CertFile, QStringLiteral("-CAkey"), ca.KeyFile,
                   QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), c.CertFile,
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                   extensions});
        c.Load();
        return c;
    }

private:
    static TTestCertificate Paths(const QString& folder, const QString& name) {
        TTestCertificate c;
        c.CertFile = QDir(folder).filePath(name + QStringLiteral(".pem"));
        c.KeyFile = QDir(folder).filePath(name + QStringLiteral(".key"));
        return c;
    }

    void Run(const QStringList& arguments) {
        if (!Error.isEmpty())
            return;
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), arguments);
        if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
            openssl.exitCode() != 0)
            Error = QStringLiteral("openssl %1: %2%3")
                        .arg(arguments.constFirst(),
                             QString::fromLocal8Bit(openssl.readAllStandardError()),
                             openssl.errorString());
    }

    void Load() {
        if (!Error.isEmpty())
            return;
        QFile cert(CertFile);
        QFile key(KeyFile);
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
            Error = QStringLiteral("cannot read what openssl made");
            return;
        }
        Certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
        Key = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
        if (Certificate.isNull() || Key.isNull())
            Error = QStringLiteral("openssl made no usable certificate or key");
    }
};
