#include "SecureLink.h"

#include "ProtocolLog.h"
#include "ZelClient.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPointer>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslSocket>

TSecureLink::TSecureLink(TZelClient& owner) : FOwner(owner) {
    FHandshakeTimer.setSingleShot(true);
    QObject::connect(&FHandshakeTimer, &QTimer::timeout, &FOwner, [this] {
        Fail(TLinkFailure::Handshake,
             QStringLiteral("no TLS handshake within %1 ms").arg(FSecurity.HandshakeTimeoutMs));
    });
}

QString TSecureLink::Sha256(const QSslCertificate& certificate) {
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex());
}

QTcpSocket* TSecureLink::NewSocket(QObject* parent) {
    if (!FSecurity.Tls)
        return new QTcpSocket(parent);
    auto* socket = new QSslSocket(parent);
    QObject::connect(socket, &QSslSocket::connected, &FOwner, [this] { TcpConnected(); });
    QObject::connect(socket, &QSslSocket::sslErrors, &FOwner,
                     [this, socket](const QList<QSslError>& errors) { SslErrors(socket, errors); });
    QObject::connect(socket, &QSslSocket::encrypted, &FOwner,
                     [this, socket] { Encrypted(socket); });
    return socket;
}

bool TSecureLink::Fits(const QTcpSocket* socket) const {
    return (qobject_cast<const QSslSocket*>(socket) != nullptr) == FSecurity.Tls;
}

void TSecureLink::Reset() {
    FHandshakeTimer.stop();
    FTcpUp = false;
    FAccepted = false;
}

void TSecureLink::Open(QTcpSocket* socket, const QString& host, quint16 port) {
    Reset();
    FHost = host;
    FPort = port;
    auto* ssl = qobject_cast<QSslSocket*>(socket);
    if (!ssl) {
        socket->connectToHost(host, port);
        return;
    }
    // A setting that cannot be honoured ends the attempt before a byte is
    // sent; reported from the event loop, like every other outcome of
    // connecting.
    QString problem;
    if (!QSslSocket::supportsSsl())
        problem = QStringLiteral("TLS is not available: no TLS library was loaded");
    const TLinkFailure failure =
        problem.isEmpty() ? TLinkFailure::Certificate : TLinkFailure::Handshake;
    if (problem.isEmpty())
        LoadPins(&problem);
    if (!problem.isEmpty()) {
        QMetaObject::invokeMethod(
            &FOwner,
            [this, failure, problem, attempt = QPointer<QTcpSocket>(socket)] {
                if (attempt && FOwner.FSocketClient.data() == attempt.data())
                    Fail(failure, problem);
            },
            Qt::QueuedConnection);
        return;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl->setSslConfiguration(config);
    ssl->connectToHostEncrypted(host, port);
}

bool TSecureLink::LoadPins(QString* problem) {
    FPinned.clear();
    if (!FSecurity.BadPinnedSha256.isEmpty()) {
        *problem = QStringLiteral("the pinned SHA-256 fingerprint \"%1\" is not 64 hex digits")
                       .arg(FSecurity.BadPinnedSha256);
        return false;
    }
    if (FSecurity.PinnedCertificateFile.isEmpty())
        return true;
    QFile file(FSecurity.PinnedCertificateFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("the pinned certificate %1 cannot be read: %2")
                       .arg(FSecurity.PinnedCertificateFile, file.errorString());
        return false;
    }
    for (const QSslCertificate& c : QSslCertificate::fromData(file.readAll(), QSsl::Pem)) {
        if (!c.isNull())
            FPinned.append(c);
    }
    if (FPinned.isEmpty()) {
        *problem = QStringLiteral("the pinned certificate file %1 holds no PEM certificate")
                       .arg(FSecurity.PinnedCertificateFile);
        return false;
    }
    return true;
}

void TSecureLink::TcpConnected() {
    FTcpUp = true;
    FHandshakeTimer.start(FSecurity.HandshakeTimeoutMs);
}

QString TSecureLink::PinMismatch(const QSslCertificate& peer) const {
    if (peer.isNull())
        return QStringLiteral("the server sent no certificate");
    const QString digest = Sha256(peer);
    if (!FSecurity.PinnedSha256.isEmpty() && digest != FSecurity.PinnedSha256)
        return QStringLiteral("its SHA-256 is not the pinned %1").arg(FSecurity.PinnedSha256);
    if (!FPinned.isEmpty() && !FPinned.contains(peer))
        return QStringLiteral("it is not the certificate pinned in %1")
            .arg(FSecurity.PinnedCertificateFile);
    return {};
}

QString TSecureLink::Describe(const QSslCertificate& peer) const {
    if (peer.isNull())
        return QStringLiteral("no certificate");
    return QStringLiteral("certificate \"%1\" (SHA-256 %2)")
        .arg(peer.subjectDisplayName(), Sha256(peer));
}

void TSecureLink::SslErrors(QSslSocket* socket, const QList<QSslError>& errors) {
    const QSslCertificate peer = socket->peerCertificate();
    if (FSecurity.Pinned()) {
        // A pinned certificate replaces the authorities and the name check:
        // exactly that certificate is trusted, self-signed or not.
        const QString mismatch = PinMismatch(peer);
        if (mismatch.isEmpty()) {
            socket->ignoreSslErrors(errors);
            return;
        }
        Fail(TLinkFailure::Certificate, QStringLiteral("%1:%2 presented %3; %4")
                                            .arg(FHost)
                                            .arg(FPort)
                                            .arg(Describe(peer), mismatch));
        return;
    }
    QStringList texts;
    for (const QSslError& e : errors)
        texts.append(e.errorString());
    Fail(TLinkFailure::Certificate, QStringLiteral("%1:%2 presented %3: %4")
                                        .arg(FHost)
                                        .arg(FPort)
                                        .arg(Describe(peer), texts.join(QStringLiteral("; "))));
}

void TSecureLink::Encrypted(QSslSocket* socket) {
    FHandshakeTimer.stop();
    // A certificate the authorities accept is still refused when another
    // one is pinned.
    if (FSecurity.Pinned()) {
        const QSslCertificate peer = socket->peerCertificate();
        const QString mismatch = PinMismatch(peer);
        if (!mismatch.isEmpty()) {
            Fail(TLinkFailure::Certificate, QStringLiteral("%1:%2 presented %3; %4")
                                                .arg(FHost)
                                                .arg(FPort)
                                                .arg(Describe(peer), mismatch));
            return;
        }
    }
    FAccepted = true;
    qCInfo(lcProtocol).noquote() << "encrypted link to" << FHost << FPort << "with"
                                 << socket->sessionCipher().name() << socket->sessionProtocol();
    FOwner.SocketConnect();
}

void TSecureLink::Fail(TLinkFailure failure, const QString& diagnostic) {
    Reset();
    qCWarning(lcProtocol).noquote()
        << (failure == TLinkFailure::Certificate ? "server certificate refused:"
                                                 : "encrypted connection failed:")
        << diagnostic;
    // Nothing queued for this link may go anywhere else.
    FOwner.FConnected = false;
    FOwner.FSendTimer.stop();
    FOwner.FreeSocket();
    FOwner.OnLinkFailureEvent(&FOwner, failure, diagnostic);
    FOwner.OnConnectEvent(&FOwner, false);
}
