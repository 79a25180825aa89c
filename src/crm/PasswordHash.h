#pragma once

#include <QString>

// Salted, slow password hashes as the store keeps them:
// "pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>".
class TPasswordHash {
public:
    static constexpr int DefaultIterations = 20000;

    // A new hash with a random salt.
    static QString Make(const QString& password, int iterations = DefaultIterations);
    // Whether password matches stored; the key comparison takes the same
    // time wherever the first difference is. A malformed stored text never
    // matches.
    static bool Verify(const QString& stored, const QString& password);
    // Spends the time of one verification, for unknown user IDs, so the
    // answer's timing does not tell which IDs exist.
    static void Waste(const QString& password);
    static bool IsHash(const QString& text) {
        return text.startsWith(QLatin1String("pbkdf2-sha256$"));
    }
};
