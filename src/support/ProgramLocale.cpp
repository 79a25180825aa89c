#include "ProgramLocale.h"

#include <QRegularExpression>

namespace ProgramLocale {

QLocale Chinese() {
    return QLocale(QLocale::Chinese, QLocale::China);
}

bool Use() {
    // Qt reads its system locale from these variables once, the first time
    // a locale is asked for, and keeps it; so they hold Chinese only for
    // that moment. LANGUAGE would otherwise override LC_ALL's language.
    const QByteArray allName("LC_ALL"), languageName("LANGUAGE");
    const bool hadAll = qEnvironmentVariableIsSet(allName.constData());
    const bool hadLanguage = qEnvironmentVariableIsSet(languageName.constData());
    const QByteArray all = qgetenv(allName.constData());
    const QByteArray language = qgetenv(languageName.constData());
    qputenv(allName.constData(), QByteArrayLiteral("zh_CN.UTF-8"));
    qunsetenv(languageName.constData());
    const QLocale system = QLocale::system();
    if (hadAll)
        qputenv(allName.constData(), all);
    else
        qunsetenv(allName.constData());
    if (hadLanguage)
        qputenv(languageName.constData(), language);

    QLocale::setDefault(Chinese());
    return system.language() == QLocale::Chinese;
}

QString LongTimeFormat(const QLocale& locale) {
    // Drops the time-zone field ("t", "(t)", "[t]") and the blanks around it
    // outside quoted literals.
    static const QRegularExpression zone(QStringLiteral("\\s*[\\(\\[]?t+[\\)\\]]?\\s*"));
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    qsizetype begin = 0;
    while (begin < format.size()) {
        const qsizetype quote = format.indexOf(QLatin1Char('\''), begin);
        const qsizetype plainEnd = quote < 0 ? format.size() : quote;
        out += format.mid(begin, plainEnd - begin).replace(zone, QStringLiteral(" "));
        if (quote < 0)
            break;
        const qsizetype close = format.indexOf(QLatin1Char('\''), quote + 1);
        const qsizetype quotedEnd = close < 0 ? format.size() : close + 1;
        out += format.mid(quote, quotedEnd - quote);
        begin = quotedEnd;
    }
    return out.trimmed();
}

QString LongTimeText(const QTime& time) {
    const QLocale locale;
    return locale.toString(time, LongTimeFormat(locale));
}

QString DateTimeText(const QDateTime& moment) {
    return moment.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           LongTimeText(moment.time());
}

} // namespace ProgramLocale
