#include <ExternalPrograms.h>
#include <QSet>
#include <gtest/gtest.h>

TEST(ExternalPrograms, TheConfiguredCalculatorElseTheFirstCommonOneFound) {
    struct Case {
        const char* configured;
        QSet<QString> installed;
        const char* expected; // "" : none
    } cases[] = {
        {"", {}, ""},
        {"", {"xcalc"}, "xcalc"},
        {"", {"xcalc", "galculator", "kcalc"}, "kcalc"},
        {"", {"mate-calc", "qalculate-gtk"}, "mate-calc"},
        {"", {"gnome-calculator", "kcalc"}, "gnome-calculator"},
        {" speedcrunch ", {"xcalc"}, "speedcrunch"}, // configured wins, found or not
        {"/opt/calc/bin/calc", {}, "/opt/calc/bin/calc"},
    };
    for (const Case& c : cases) {
        const TExternalProgram p =
            ChooseCalculator(QString::fromUtf8(c.configured),
                             [&](const QString& n) { return c.installed.contains(n); });
        EXPECT_EQ(p.Program, QString::fromUtf8(c.expected)) << c.configured;
        EXPECT_EQ(p.SettingKey, QStringLiteral("CalculatorProgram"));
    }
}

TEST(ExternalPrograms, MessagesNameTheSettingAndTheProgram) {
    struct Case {
        TExternalProgram program;
        bool found;
        QStringList parts;
    } cases[] = {
        {ChooseCalculator(QString(), [](const QString&) { return false; }),
         false,
         {"没有找到计算器程序", "gnome-calculator", "xcalc", "LMOption.ini", "[Client]",
          "CalculatorProgram"}},
        {MicroPhoneTest(QStringLiteral("MicroPhone")),
         false,
         {"没有找到耳麦测试程序“MicroPhone”", "[Client]", "MicroPhoneProgram"}},
        {Updater(QStringLiteral("Update")), false, {"没有找到升级程序“Update”", "UpdaterProgram"}},
        {Updater(QStringLiteral("/opt/up")), true, {"升级程序“/opt/up”无法启动", "UpdaterProgram"}},
    };
    for (const Case& c : cases) {
        const QString text =
            c.found ? ProgramFailedText(c.program) : ProgramNotFoundText(c.program);
        for (const QString& part : c.parts)
            EXPECT_TRUE(text.contains(part)) << qPrintable(text) << " / " << qPrintable(part);
    }
}
