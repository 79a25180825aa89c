#include "AppSettings.h"

#include "IniFile.h"
#include "PathInfo.h"

namespace {
const QString kSection = QStringLiteral("Client");
}

TAppSettings::TAppSettings() : FFileName(PathInfo().LMOptionFile()) {}

TAppSettings::TAppSettings(const QString& lmOptionFile) : FFileName(lmOptionFile) {}

QString TAppSettings::Read(const QString& key, const QString& def) const {
    const QString v = TIniFile(FFileName).ReadString(kSection, key, def).trimmed();
    return v.isEmpty() ? def : v;
}

int TAppSettings::ReadPort(const QString& key, int def) const {
    bool ok = false;
    const int port = Read(key, QString()).toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : def;
}

int TAppSettings::ExpertWebPort() const {
    return ReadPort(QStringLiteral("ExpertWebPort"), 81);
}

int TAppSettings::InfoWebPort() const {
    return ReadPort(QStringLiteral("InfoWebPort"), 82);
}

QString TAppSettings::ExpertPageServer() const {
    QString base = Read(QStringLiteral("ExpertPageServer"), QString());
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString TAppSettings::GuideServer() const {
    QString base = Read(QStringLiteral("GuideServer"), QStringLiteral("http://127.0.0.1:8822"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString TAppSettings::GuideUrl() const {
    return GuideServer() + QStringLiteral("/lumora/guide.htm");
}

QString TAppSettings::HomePage() const {
    return Read(QStringLiteral("HomePage"), QStringLiteral("http://www.lumoratrade.com"));
}

QString TAppSettings::UpdaterProgram() const {
    return Read(QStringLiteral("UpdaterProgram"), QStringLiteral("Update"));
}

QString TAppSettings::CalculatorProgram() const {
    return Read(QStringLiteral("CalculatorProgram"), QString());
}

QString TAppSettings::MicroPhoneProgram() const {
    return Read(QStringLiteral("MicroPhoneProgram"), QStringLiteral("MicroPhone"));
}

QString TAppSettings::TeachPluginProgram() const {
    return Read(QStringLiteral("TeachPluginProgram"), QStringLiteral("SVClientPro"));
}
