#include "CodePage.h"

#include <QMutex>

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
    FEncoder.resetState();
    QByteArray out = FEncoder.encode(text);
    return out;
}

QString TCodePage::Decode(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return {};
    FDecoder.resetState();
    return FDecoder.decode(bytes);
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
