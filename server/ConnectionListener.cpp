/*
 * Accepts connections, plain or over TLS, and passes a TLS socket on only once its handshake is
 * done. Until then the socket has a timer and counts in FHandshakes; it leaves that state through
 * either Encrypted, which queues it for the server, or Drop, which discards it. SetTls has to
 * succeed before incomingConnection takes the TLS path.
 */
#include "ConnectionListener.h"

#include "ServerLog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

namespace {

QString PeerOf(const QAbstractSocket* socket) {
    return socket->peerAddress().toString() + QLatin1Char(':') +
           QString::number(socket->peerPort());
}

// A PEM key of any of the kinds OpenSSL reads; null when none fits.
QSslKey ReadKey(const QByteArray& pem) {
    // QSslKey has to be told the algorithm, so each is tried until one parses.
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa, QSsl::Dh}) {
        const QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            return key;
    }
    return {};
}

} // namespace

TConnectionListener::TConnectionListener(QObject* parent) : QTcpServer(parent) {}

// FConfiguration and FTls change only after the last check, so a failure leaves the earlier
// settings in force.
bool TConnectionListener::SetTls(const QString& certificateFile, const QString& keyFile,
                                 QString* error) {
    if (!QSslSocket::supportsSsl()) {
        *error = QStringLiteral("this Qt has no TLS library");
        return false;
    }
    QFile certFile(certificateFile);
    if (!certFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(certificateFile, certFile.errorString());
        return false;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
    // The first certificate must be the server's own; others in the file are sent along as its
    // chain.
    if (chain.isEmpty() || chain.constFirst().isNull()) {
        *error = QStringLiteral("%1 holds no PEM certificate").arg(certificateFile);
        return false;
    }
    QFile key(keyFile);
    if (!key.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(keyFile, key.errorString());
        return false;
    }
    const QSslKey privateKey = ReadKey(key.readAll());
    // No passphrase is supplied, so an encrypted key also ends up here.
    if (privateKey.isNull()) {
        *error = QStringLiteral("%1 holds no unencrypted PEM private key").arg(keyFile);
        return false;
    }
    // An RSA key with an EC certificate is turned down here instead of at the first handshake.
    if (privateKey.algorithm() != chain.constFirst().publicKey().algorithm()) {
        *error = QStringLiteral("the key in %1 is not the certificate's kind of key").arg(keyFile);
        return false;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(privateKey);
    config.setPeerVerifyMode(QSslSocket::VerifyNone); // clients have no certificates
    config.setProtocol(QSsl::TlsV1_2OrLater);
    FConfiguration = config;
    FTls = true;
    return true;
}

QString TConnectionListener::CertificateSha256() const {
    return QString::fromLatin1(
        FConfiguration.localCertificate().digest(QCryptographicHash::Sha256).toHex());
}

void TConnectionListener::incomingConnection(qintptr descriptor) {
    if (!FTls) {
        QTcpServer::incomingConnection(descriptor);
        return;
    }
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Limits handshakes under way, not finished connections. It is checked once the descriptor is
    // set, so the log can name the peer.
    if (FHandshakes >= FMaxHandshakes) {
        qCWarning(lcServer).noquote() << "connection from" << PeerOf(socket) << "refused: already"
                                      << FHandshakes << "TLS handshakes under way";
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Raised once per socket and lowered once, in Encrypted or in Drop.
    ++FHandshakes;
    // A child of the socket, so it is deleted with it.
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, socket, timer] {
        Drop(socket, timer,
             QStringLiteral("no TLS handshake within %1 ms").arg(FHandshakeTimeoutMs));
    });
    connect(socket, &QSslSocket::encrypted, this,
            [this, socket, timer] { Encrypted(socket, timer); });
    connect(socket, &QSslSocket::errorOccurred, this,
            [this, socket, timer] { Drop(socket, timer, socket->errorString()); });
    connect(socket, &QSslSocket::disconnected, this,
            [this, socket, timer] { Drop(socket, timer, QStringLiteral("closed by the peer")); });
    // The signals are connected and the timer is running before encryption starts, so an early
    // failure is noticed too.
    socket->setSslConfiguration(FConfiguration);
    timer->start(FHandshakeTimeoutMs);
    socket->startServerEncryption();
}

void TConnectionListener::Encrypted(QSslSocket* socket, QTimer* timer) {
    timer->stop();
    // From here on the socket belongs to its session. Without this, a later error or disconnect
    // would still reach Drop and lower the count again.
    socket->disconnect(this);
    timer->disconnect(this);
    --FHandshakes;
    addPendingConnection(socket);
    // Qt announces connections only when incomingConnection returns; this
    // one is ready later.
    if (hasPendingConnections())
        emit newConnection();
}

void TConnectionListener::Drop(QSslSocket* socket, QTimer* timer, const QString& why) {
    timer->stop();
    // Disconnected before abort, whose own disconnected signal would otherwise call Drop a second
    // time.
    socket->disconnect(this);
    timer->disconnect(this);
    --FHandshakes;
    // Logged before abort, which clears the peer's address.
    qCInfo(lcServer).noquote() << "TLS handshake with" << PeerOf(socket) << "failed:" << why
                               << "- connection dropped";
    socket->abort();
    // Deferred because a signal of the socket or of its child timer is still being delivered.
    socket->deleteLater();
}
