#include "ProgramLauncher.h"

#include <Log.h>
#include <PathInfo.h>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
TProgramLauncher::TStarter& Starter() {
    static TProgramLauncher::TStarter starter;
    return starter;
}
} // namespace

QString TProgramLauncher::Resolve(const QString& program) {
    if (program.isEmpty())
        return {};
    const QFileInfo direct(program);
    if (direct.isAbsolute())
        return direct.isExecutable() ? program : QString();
    const QFileInfo local(PathInfo().BinPath() + program);
    if (local.isFile() && local.isExecutable())
        return local.absoluteFilePath();
    return QStandardPaths::findExecutable(program);
}

bool TProgramLauncher::Start(const QString& program, const QStringList& args) {
    if (Starter())
        return Starter()(program, args);
    const QString path = Resolve(program);
    if (path.isEmpty()) {
        WriteLog(QStringLiteral("program"), QStringLiteral("not found: ") + program);
        return false;
    }
    const bool ok = QProcess::startDetached(path, args, PathInfo().ProgramDir());
    if (!ok)
        WriteLog(QStringLiteral("program"), QStringLiteral("cannot start: ") + path);
    return ok;
}

void TProgramLauncher::SetStarter(TStarter starter) {
    Starter() = std::move(starter);
}
