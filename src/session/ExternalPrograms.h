#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Which external program a menu command starts, and what the user is told
// when it cannot start. Every program is a setting of LMOption.ini, section
// "Client"; the messages name that setting so the user knows what to change.
struct TExternalProgram {
    QString Purpose;    // "计算器程序", shown in messages
    QString SettingKey; // "CalculatorProgram"
    QString Program;    // the name or path to start; empty: none found
};

// Desktop calculators looked for, in this order, when no calculator is
// configured.
const QStringList& CommonCalculators();

// The configured calculator, else the first common calculator that exists.
TExternalProgram ChooseCalculator(const QString& configured,
                                  const std::function<bool(const QString&)>& exists);
TExternalProgram MicroPhoneTest(const QString& configured);
TExternalProgram Updater(const QString& configured);

// "Not found" and "cannot start" texts that name the setting (box title
// "错误", error icon: a missing setting).
QString ProgramNotFoundText(const TExternalProgram& program);
QString ProgramFailedText(const TExternalProgram& program);

// The path a program setting names: the program folder's file when it
// exists, else the name as the system's search path finds it; empty when
// there is none.
QString ResolveProgram(const QString& program);
