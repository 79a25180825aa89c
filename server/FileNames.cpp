#include "FileNames.h"

#include <QRegularExpression>

QString TFileNames::BareName(const QString& path) {
    const qsizetype cut =
        qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(cut + 1).trimmed();
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

bool TFileNames::IsUploadName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("\\A[0-9A-Fa-f]{32}(\\.[0-9A-Za-z]{1,10})?\\z"));
    return pattern.match(name).hasMatch();
}
