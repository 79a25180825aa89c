#include "Utilities.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

QString GetWeekName(int dayOffset, const QDate& today) {
    static const char16_t* const Names[] = {u"星期日", u"星期一", u"星期二", u"星期三",
                                            u"星期四", u"星期五", u"星期六"};
    const QDate day = today.addDays(dayOffset);
    return QString::fromUtf16(Names[day.dayOfWeek() % 7]); // Qt: Monday 1 .. Sunday 7
}

QString BoolToYesNo(bool value) {
    return value ? QStringLiteral("是") : QStringLiteral("否");
}

qint64 GetFileSize(const QString& fileName) {
    const QFileInfo info(fileName);
    return info.isFile() ? info.size() : 0;
}

QString NewGuidString() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString ListFiles(const QString& folder, const QString& ext,
                  const std::function<void()>& between) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    const bool all = ext == u".*";
    const QString wanted = ext.startsWith(u'.') ? ext.mid(1) : ext;
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (all || info.suffix().compare(wanted, Qt::CaseInsensitive) == 0)
            names.append(QDir::toNativeSeparators(info.absoluteFilePath()));
        if (between)
            between();
    }
    return names.join(u'\n');
}

namespace {

bool NameMatches(const QString& candidate, const QString& wanted) {
    if (candidate.isEmpty())
        return false;
    if (candidate.compare(wanted, Qt::CaseInsensitive) == 0)
        return true;
    const QString bare = QFileInfo(candidate).fileName();
    if (bare.compare(wanted, Qt::CaseInsensitive) == 0)
        return true;
    // "SVClientPro.exe" names the program "SVClientPro" here.
    static const QString Exe = QStringLiteral(".exe");
    if (wanted.endsWith(Exe, Qt::CaseInsensitive)) {
        const QString stem = wanted.chopped(Exe.size());
        return bare.compare(stem, Qt::CaseInsensitive) == 0 ||
               candidate.compare(stem, Qt::CaseInsensitive) == 0;
    }
    return false;
}

QString ExecutableOf(const QString& pidDir) {
    QString exe = QFileInfo(pidDir + QStringLiteral("/exe")).symLinkTarget();
    if (exe.endsWith(QStringLiteral(" (deleted)")))
        exe.chop(10);
    if (!exe.isEmpty())
        return exe;
    // Not readable (another user's process): the first word of its command line.
    QFile cmdline(pidDir + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = cmdline.read(4096);
        return QString::fromLocal8Bit(bytes.left(bytes.indexOf('\0')));
    }
    return {};
}

} // namespace

int KillProcessByName(const QString& exeName) {
    const QString wanted = exeName.trimmed();
    if (wanted.isEmpty())
        return 0;
    const pid_t self = getpid();
    int count = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (!ok || pid <= 1 || pid == self)
            continue;
        const QString dir = QStringLiteral("/proc/") + entry;
        if (!NameMatches(ExecutableOf(dir), wanted))
            continue;
        if (::kill(pid, SIGTERM) == 0)
            ++count;
    }
    return count;
}
