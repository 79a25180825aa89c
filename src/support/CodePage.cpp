#include "CodePage.h"

#include <QHash>
#include <QMutex>
#include <memory>
#include <vector>

namespace {
QMutex gNameLock;
QString gSystemName = QStringLiteral("GBK");

bool IsPlainUtf8(const QString& name) {
    return name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}
} // namespace

TCodePage::TCodePage(const QString& name)
    : FName(name), FEncoder(name.toLatin1().constData(), QStringConverter::Flag::Default),
      FDecoder(name.toLatin1().constData(), QStringConverter::Flag::Default) {
    FValid = FEncoder.isValid() && FDecoder.isValid();
    if (!FValid) {
        FName = QStringLiteral("GBK");
        FEncoder = QStringEncoder("GBK");
        FDecoder = QStringDecoder("GBK");
        FValid = FEncoder.isValid() && FDecoder.isValid();
    }
}

// Code pages of the service are stateless with at most two bytes a character,
// so every character of the basic plane can be looked up in a table built once
// from the converter itself; text the table cannot take (characters outside
// the basic plane, lone surrogates) goes through the converter.
struct TCodePage::TEncodeTable {
    // Per UTF-16 unit: the bytes in the low 16 bits (lead byte high) and
    // their count (0 = use the converter, 1 or 2) above them.
    std::vector<quint32> entry = std::vector<quint32>(0x10000, 0);
};

const TCodePage::TEncodeTable* TCodePage::TableFor(const QString& name, QStringEncoder& encoder) {
    static QMutex lock;
    static QHash<QString, std::shared_ptr<TEncodeTable>> tables;
    QMutexLocker locker(&lock);
    const QString key = name.toUpper();
    if (auto it = tables.constFind(key); it != tables.constEnd())
        return it->get();
    auto table = std::make_shared<TEncodeTable>();
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue; // surrogates: left to the converter
        const QChar ch(static_cast<char16_t>(c));
        encoder.resetState();
        const QByteArray b = encoder.encode(QStringView(&ch, 1));
        if (b.size() == 1) {
            table->entry[c] = (1u << 16) | static_cast<quint8>(b[0]);
        } else if (b.size() == 2) {
            table->entry[c] = (2u << 16) | static_cast<quint16>((static_cast<quint8>(b[0]) << 8) |
                                                                static_cast<quint8>(b[1]));
        }
    }
    encoder.resetState();
    tables.insert(key, table);
    return table.get();
}

bool TCodePage::EncodeByTable(QStringView text, QByteArray& out) const {
    out.resize(text.size() * 2);
    char* dst = out.data();
    const quint32* entries = FTable->entry.data();
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < 0x80) { // ASCII is the same in every code page the service uses
            *dst++ = static_cast<char>(c);
            continue;
        }
        const quint32 e = entries[c];
        switch (e >> 16) {
        case 1:
            *dst++ = static_cast<char>(e & 0xFF);
            break;
        case 2:
            *dst++ = static_cast<char>((e >> 8) & 0xFF);
            *dst++ = static_cast<char>(e & 0xFF);
            break;
        default:
            return false;
        }
    }
    out.truncate(dst - out.data());
    return true;
}

QByteArray TCodePage::Encode(QStringView text) {
    if (text.isEmpty())
        return {};
    // Plain ASCII is the same in every code page the service uses; skipping
    // the converter keeps small frames cheap.
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toLatin1();
    if (!FTableTried) {
        FTableTried = true;
        if (!IsPlainUtf8(FName))
            FTable = TableFor(FName, FEncoder);
    }
    if (FTable) {
        QByteArray out;
        if (EncodeByTable(text, out))
            return out;
    }
    FEncoder.resetState();
    QByteArray out = FEncoder.encode(text);
    return out;
}

QString TCodePage::Decode(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return {};
    FDecoder.resetState();
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return FDecoder.decode(bytes);
    // A text cut inside a multi-byte character would otherwise lose its last
    // bytes silently: the converter keeps them waiting for the rest. A
    // space after the text makes it report them as U+FFFD; the space is
    // dropped again.
    QByteArray closed;
    closed.reserve(bytes.size() + 1);
    closed.append(bytes.data(), bytes.size());
    closed.append(' ');
    QString text = FDecoder.decode(closed);
    if (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    if (!IsPlainUtf8(FName))
        ReplacePlaceholders(text);
    return text;
}

void TCodePage::ReplacePlaceholders(QString& text) {
    // Bytes the code page gives no character (0xFF, the unassigned and
    // user-defined codes of GBK) come out of the converter as private-use
    // characters, as on Windows. No font draws them, so the text seemed to
    // lose them; they are invalid here and read as U+FFFD, one per sequence.
    QChar* c = nullptr;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0xE000 || u > 0xF8FF)
            continue;
        if (!c)
            c = text.data(); // detach only when there is something to replace
        c[i] = QChar::ReplacementCharacter;
    }
}

QString TCodePage::SystemName() {
    QMutexLocker lock(&gNameLock);
    return gSystemName;
}

void TCodePage::SetSystemName(const QString& name) {
    const QString chosen = IsKnown(name) ? name : QStringLiteral("GBK");
    QMutexLocker lock(&gNameLock);
    gSystemName = chosen;
}

bool TCodePage::IsKnown(const QString& name) {
    if (name.isEmpty())
        return false;
    if (IsPlainUtf8(name))
        return true;
    return QStringEncoder(name.toLatin1().constData()).isValid();
}
