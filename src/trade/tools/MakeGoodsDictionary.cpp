// Builds the goods dictionary Dict.mdb from the goods data file at compile
// time: MakeGoodsDictionary <goods.csv> <Dict.mdb>.
#include "GoodsDictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: MakeGoodsDictionary <goods.csv> <Dict.mdb>\n");
        return 2;
    }
    QFile csv(args[1]);
    if (!csv.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), qPrintable(csv.errorString()));
        return 1;
    }
    QString error;
    const auto rows = ReadGoodsCsv(csv.readAll(), &error);
    if (!rows) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), qPrintable(error));
        return 1;
    }
    QDir().mkpath(QFileInfo(args[2]).absolutePath());
    // Written beside the target and renamed, so a failed run leaves no half
    // file that the next build would take as done.
    const QString temp = args[2] + QStringLiteral(".tmp");
    if (!WriteGoodsDictionary(*rows, temp, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(temp), qPrintable(error));
        QFile::remove(temp);
        return 1;
    }
    QFile::remove(args[2]);
    if (!QFile::rename(temp, args[2])) {
        std::fprintf(stderr, "cannot rename %s\n", qPrintable(temp));
        return 1;
    }
    return 0;
}
