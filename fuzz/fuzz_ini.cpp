// libFuzzer target for the INI reader and writer: the input is written to
// a file, read through TIniFile in every way the client reads option files,
// and then one key is written and must read back.
#include "IniFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {
QTemporaryDir& Dir() {
    static QTemporaryDir dir;
    return dir;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString fileName = Dir().filePath(QStringLiteral("fuzz.ini"));
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    TIniFile ini(fileName, QStringLiteral("GBK"));
    const QStringList sections = ini.ReadSections();
    for (const QString& section : sections) {
        ini.SectionExists(section);
        for (const QString& key : ini.ReadSection(section)) {
            ini.ReadString(section, key, QString());
            ini.ReadInteger(section, key, 0);
            ini.ReadBool(section, key, false);
        }
    }

    const QString section = sections.isEmpty() ? QStringLiteral("Fuzz") : sections.first();
    const QString value = QStringLiteral(" fuzz \"value\" ");
    if (ini.WriteString(section, QStringLiteral("FuzzKey"), value)) {
        if (ini.ReadString(section, QStringLiteral("fuzzkey"), QString()) != value)
            std::abort();
        if (!ini.DeleteKey(section, QStringLiteral("FUZZKEY")) ||
            ini.ValueExists(section, QStringLiteral("FuzzKey")))
            std::abort();
    }
    return 0;
}
