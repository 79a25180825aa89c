#pragma once

#include <QSslConfiguration>
#include <QString>
#include <QTcpServer>

class QSslSocket;
class QTimer;

// Accepts the server's connections: plain TCP, or TLS once a certificate and
// its key are set. An encrypted connection is handed on (newConnection,
// nextPendingConnection) only after its handshake; one that fails or does
// not finish within the time limit is dropped and logged, so a client that
// speaks plain TCP to a TLS port is turned away at once.
class TConnectionListener : public QTcpServer {
    Q_OBJECT

public:
    static constexpr int DefaultHandshakeTimeoutMs = 10000;

    explicit TConnectionListener(QObject* parent = nullptr);

    // Reads the PEM files (the certificate file may carry the chain after the
    // server's own certificate). False, with the reason, when they cannot
    // serve; the listener then stays as it was.
    bool SetTls(const QString& certificateFile, const QString& keyFile, QString* error);
    bool Tls() const { return FTls; }
    // SHA-256 of the server's certificate in hex: what clients pin.
    QString CertificateSha256() const;

    void SetHandshakeTimeoutMs(int ms) { FHandshakeTimeoutMs = ms; }
    // Handshakes under way at once; more connections wait their turn by
    // being refused (an unauthenticated peer must not tie up the server).
    void SetMaxHandshakes(int count) { FMaxHandshakes = count; }
    int Handshakes() const { return FHandshakes; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void Drop(QSslSocket* socket, QTimer* timer, const QString& why);
    void Encrypted(QSslSocket* socket, QTimer* timer);

    bool FTls = false;
    QSslConfiguration FConfiguration;
    int FHandshakeTimeoutMs = DefaultHandshakeTimeoutMs;
    int FMaxHandshakes = 1000;
    int FHandshakes = 0;
};
