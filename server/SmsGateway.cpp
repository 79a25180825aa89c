#include "SmsGateway.h"

#include "ServerLog.h"

#include <QFile>

namespace {
// Tabs and line breaks would break the log's one-line records.
QString Flat(QString text) {
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}
} // namespace

bool TSmsGateway::Send(const QString& senderId, const QStringList& numbers, const QString& text,
                       const QString& when) {
    if (!FLogFile.isEmpty()) {
        QFile log(FLogFile);
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
            qCWarning(lcServer).noquote()
                << "SMS log" << FLogFile << "not writable:" << log.errorString();
            return false;
        }
        const QString line = Flat(when) + QLatin1Char('\t') + Flat(senderId) + QLatin1Char('\t') +
                             numbers.join(QLatin1Char(',')) + QLatin1Char('\t') + Flat(text) +
                             QLatin1Char('\n');
        if (log.write(line.toUtf8()) < 0)
            return false;
    }
    FSent += static_cast<int>(numbers.size());
    for (const QString& number : numbers)
        FLastSender.insert(number, senderId);
    return true;
}
