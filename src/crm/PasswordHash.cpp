/*
 * Turns passwords into salted PBKDF2-SHA256 texts and checks passwords against them. Make writes
 * the iteration count and salt into the text, and Verify reads them back to repeat the same
 * derivation, so the default count can change without breaking stored hashes.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

// Must stay a multiple of 4, because Make fills the salt as 32-bit words: 16 bytes are 4 words.
constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;
// Caps the work a stored text can demand from Verify.
constexpr int MaxIterations = 10'000'000;

QByteArray Derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, KeyBytes);
}

bool BytesEqual(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    // Collects every difference instead of leaving at the first.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString TPasswordHash::Make(const QString& password, int iterations) {
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          SaltBytes / sizeof(quint32));
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(Derive(password, salt, iterations).toBase64()));
}

bool TPasswordHash::Verify(const QString& stored, const QString& password) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Base64 contains no '$', so a well-formed text gives exactly four parts.
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > MaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || key.size() != KeyBytes)
        return false;
    return BytesEqual(Derive(password, salt, iterations), key);
}

void TPasswordHash::Waste(const QString& password) {
    // The salt has the length Make uses.
    static const QByteArray salt(SaltBytes, 'x');
    (void)Derive(password, salt, DefaultIterations);
}
