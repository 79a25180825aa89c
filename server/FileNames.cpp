#include "FileNames.h"

#include <BareFileName.h>
#include <QRegularExpression>

QString TFileNames::BareName(const QString& path) {
    const QString name = BareFileName(path).trimmed();
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

bool TFileNames::IsUploadName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("\\A[0-9A-Fa-f]{32}(\\.[0-9A-Za-z]{1,10})?\\z"));
    return pattern.match(name).hasMatch();
}
