// Build step: writes the template history database the client copies for
// every user ("Data/Data.mdb" next to the executables).
#include "HistorySchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: lumora_history_template <output file>\n");
        return 2;
    }
    const QString out = args.at(1);
    QDir().mkpath(QFileInfo(out).absolutePath());
    QString error;
    if (!THistorySchema::CreateDatabase(out, &error)) {
        std::fprintf(stderr, "lumora_history_template: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
