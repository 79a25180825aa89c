#include "ProgramLauncher.h"

#include <ExternalPrograms.h>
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
    return ResolveProgram(program);
}

TProgramLauncher::TResult TProgramLauncher::Start(const QString& program, const QStringList& args) {
    const QString path = Resolve(program);
    if (path.isEmpty()) {
        WriteLog(QStringLiteral("program"), QStringLiteral("not found: ") + program);
        return TResult::NotFound;
    }
    const bool ok = Starter() ? Starter()(program, args)
                              : QProcess::startDetached(path, args, PathInfo().ProgramDir());
    if (!ok)
        WriteLog(QStringLiteral("program"), QStringLiteral("cannot start: ") + path);
    return ok ? TResult::Started : TResult::Failed;
}

void TProgramLauncher::SetStarter(TStarter starter) {
    Starter() = std::move(starter);
}
