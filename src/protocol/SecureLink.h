#pragma once

#include "LinkSecurity.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QTimer>

class QSslError;
class QSslSocket;
class QTcpSocket;
class TZelClient;

// The TLS side of the transport: makes the socket, runs the handshake with
// its time limit, decides whether the server's certificate is accepted
// (system CAs and the host name, or the pinned certificate), and gives the
// connection up with OnLinkFailureEvent when it is not. The transport only
// counts a connection once it is encrypted and accepted, so no frame can
// leave before that.
class TSecureLink {
public:
    explicit TSecureLink(TZelClient& owner);

    void SetSecurity(const TLinkSecurity& security) { FSecurity = security; }
    const TLinkSecurity& Security() const { return FSecurity; }

    // A socket of the kind the settings ask for, its TLS signals wired.
    QTcpSocket* NewSocket(QObject* parent);
    // false when the socket is of the other kind (the settings changed).
    bool Fits(const QTcpSocket* socket) const;
    // Starts the connection: encrypted when the settings say so.
    void Open(QTcpSocket* socket, const QString& host, quint16 port);
    // The TCP connection is up but not yet encrypted and accepted: a close
    // or an error now is a failed handshake.
    bool Handshaking() const { return FTcpUp && !FAccepted; }
    // Gives the connection up: logs, drops the socket and the queue, raises
    // OnLinkFailureEvent and then OnConnectEvent(false).
    void Fail(TLinkFailure failure, const QString& diagnostic);
    void Reset();

    // Lower-case hex SHA-256 of the certificate's DER form.
    static QString Sha256(const QSslCertificate& certificate);

private:
    void TcpConnected();
    void SslErrors(QSslSocket* socket, const QList<QSslError>& errors);
    void Encrypted(QSslSocket* socket);
    // Empty when the certificate is the pinned one, else why not.
    QString PinMismatch(const QSslCertificate& peer) const;
    bool LoadPins(QString* problem);
    QString Describe(const QSslCertificate& peer) const;

    TZelClient& FOwner;
    TLinkSecurity FSecurity;
    QList<QSslCertificate> FPinned;
    QString FHost;
    quint16 FPort = 0;
    QTimer FHandshakeTimer;
    bool FTcpUp = false;
    bool FAccepted = false;
};
