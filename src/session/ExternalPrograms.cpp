/*
 * Builds a record of purpose, setting key and trimmed value for each helper program, and words the
 * messages shown when that program is missing or will not start. ChooseCalculator, MicroPhoneTest
 * and Updater fill the record, and the two text functions read it back, so the message and the
 * setting it points to stay in step. ResolveProgram works on the bare name or path and does not
 * need the record. No process is started here.
 */
#include "ExternalPrograms.h"

#include <PathInfo.h>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString WhereToSet(const QString& key) {
    return QStringLiteral("LMOption.ini 的 [Client] 节中的 ") + key;
}
} // namespace

const QStringList& CommonCalculators() {
    static const QStringList names = {
        QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
        QStringLiteral("galculator"),       QStringLiteral("mate-calc"),
        QStringLiteral("qalculate-gtk"),    QStringLiteral("xcalc"),
    };
    return names;
}

// A configured name is returned without asking exists, so a mistyped one stays in Program for
// ProgramNotFoundText to quote instead of being replaced by a common calculator.
TExternalProgram ChooseCalculator(const QString& configured,
                                  const std::function<bool(const QString&)>& exists) {
    TExternalProgram p{QStringLiteral("计算器程序"), QStringLiteral("CalculatorProgram"),
                       configured.trimmed()};
    if (!p.Program.isEmpty())
        return p;
    for (const QString& name : CommonCalculators())
        if (exists(name)) {
            p.Program = name;
            break;
        }
    return p;
}

TExternalProgram MicroPhoneTest(const QString& configured) {
    return {QStringLiteral("耳麦测试程序"), QStringLiteral("MicroPhoneProgram"),
            configured.trimmed()};
}

TExternalProgram Updater(const QString& configured) {
    return {QStringLiteral("升级程序"), QStringLiteral("UpdaterProgram"), configured.trimmed()};
}

QString ProgramNotFoundText(const TExternalProgram& p) {
    if (p.Program.isEmpty()) {
        // Only the calculator has no single default: a list was searched.
        return QStringLiteral("没有找到") + p.Purpose + QStringLiteral("。请安装 ") +
               CommonCalculators().join(QStringLiteral("、")) + QStringLiteral(" 之一，或在 ") +
               WhereToSet(p.SettingKey) + QStringLiteral(" 指定") + p.Purpose +
               QStringLiteral("。");
    }
    return QStringLiteral("没有找到") + p.Purpose + QStringLiteral("“") + p.Program +
           QStringLiteral("”。请在 ") + WhereToSet(p.SettingKey) + QStringLiteral(" 指定") +
           p.Purpose + QStringLiteral("。");
}

QString ProgramFailedText(const TExternalProgram& p) {
    return p.Purpose + QStringLiteral("“") + p.Program + QStringLiteral("”无法启动。请检查 ") +
           WhereToSet(p.SettingKey) + QStringLiteral(" 的设置。");
}

QString ResolveProgram(const QString& program) {
    if (program.isEmpty())
        return {};
    const QFileInfo direct(program);
    // An absolute path is accepted or rejected as it stands; a missing file does not fall through
    // to the searches below.
    if (direct.isAbsolute())
        return direct.isFile() && direct.isExecutable() ? program : QString();
    // Path and name are joined without a separator, so BinPath has to end in one.
    const QFileInfo local(PathInfo().BinPath() + program);
    if (local.isFile() && local.isExecutable())
        return local.absoluteFilePath();
    return QStandardPaths::findExecutable(program);
}
