/*
 * Carries the CRM settings between the option store and the database driver. Load wraps QSettings
 * in a key reader and hands it to Parse, which fills in defaults and checks the numbers; Save
 * writes under the same group and key names. DatabaseName and ConnectOptions then build the
 * strings for the driver, depending on the engine that Driver maps to.
 */
#include "CrmSettings.h"

namespace {

// ODBC values that hold ";", "{" or "}" or start or end with a blank
// must be braced, with "}" doubled, or they would end the attribute.
QString OdbcValue(const QString& value) {
    // For example, FreeTDS passes unchanged, while a;b}c becomes {a;b}}c}.
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
                       !value.contains(QLatin1Char('}')) && value.trimmed() == value;
    if (plain)
        return value;
    QString braced = value;
    braced.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + braced + QLatin1Char('}');
}

} // namespace

TCrmSettings TCrmSettings::Parse(const std::function<QString(const QString& key)>& read) {
    TCrmSettings s;
    auto text = [&](const char* key, const QString& def) {
        const QString value = read(QString::fromLatin1(key));
        // Null means the key is absent and takes the default; an empty but present value is kept,
        // so a setting can be blanked on purpose.
        return value.isNull() ? def : value;
    };
    s.Driver = text("Driver", s.Driver);
    s.Host = text("Host", s.Host);
    const int port = text("Port", QString::number(s.Port)).toInt();
    // Text that is not a number converts to 0, so "abc", 0 and 70000 all end up as 1369.
    s.Port = port > 0 && port < 65536 ? port : 1369;
    s.Database = text("Database", s.Database);
    s.Login = text("Login", s.Login);
    const int timeout = text("LoginTimeout", QString::number(s.LoginTimeoutSeconds)).toInt();
    // The upper limit is inclusive: 60 is kept, while 61 falls back to 5.
    s.LoginTimeoutSeconds = timeout > 0 && timeout <= 60 ? timeout : 5;
    s.OdbcDriver = text("OdbcDriver", s.OdbcDriver);
    s.PhotoFtpHost = text("PhotoFtpHost", s.PhotoFtpHost);
    const int photoPort = text("PhotoFtpPort", QString::number(s.PhotoFtpPort)).toInt();
    s.PhotoFtpPort = photoPort > 0 && photoPort < 65536 ? photoPort : 21;
    s.PhotoFtpUser = text("PhotoFtpUser", s.PhotoFtpUser);
    s.ExpertPageHost = text("ExpertPageHost", s.ExpertPageHost);
    const QString reset = text("ResetPassword", s.ResetPassword).trimmed();
    // Unlike the other texts, a present but blank value also takes the default here, which keeps
    // the field from being empty.
    s.ResetPassword = reset.isEmpty() ? DefaultResetPassword() : reset;
    return s;
}

TCrmSettings TCrmSettings::Load(QSettings& settings) {
    settings.beginGroup(QStringLiteral("CRM"));
    const TCrmSettings s = Parse([&](const QString& key) {
        const QVariant value = settings.value(key);
        // An invalid value must become a null string, since that is how Parse recognises a missing
        // key.
        return value.isValid() ? value.toString() : QString();
    });
    settings.endGroup();
    return s;
}

// The key names must match those in Parse, or a saved value would be read back as its default.
// Note that LoginTimeoutSeconds is stored as LoginTimeout.
void TCrmSettings::Save(QSettings& settings) const {
    settings.beginGroup(QStringLiteral("CRM"));
    settings.setValue(QStringLiteral("Driver"), Driver);
    settings.setValue(QStringLiteral("Host"), Host);
    settings.setValue(QStringLiteral("Port"), Port);
    settings.setValue(QStringLiteral("Database"), Database);
    settings.setValue(QStringLiteral("Login"), Login);
    settings.setValue(QStringLiteral("LoginTimeout"), LoginTimeoutSeconds);
    settings.setValue(QStringLiteral("OdbcDriver"), OdbcDriver);
    settings.setValue(QStringLiteral("PhotoFtpHost"), PhotoFtpHost);
    settings.setValue(QStringLiteral("PhotoFtpPort"), PhotoFtpPort);
    settings.setValue(QStringLiteral("PhotoFtpUser"), PhotoFtpUser);
    settings.setValue(QStringLiteral("ExpertPageHost"), ExpertPageHost);
    settings.endGroup();
}

// With the default driver and port, host db1 and no database this gives
// DRIVER=FreeTDS;SERVER=db1;PORT=1369;TDS_Version=7.4;ClientCharset=UTF-8; and a named database
// adds its own attribute at the end.
QString TCrmSettings::OdbcConnectionString() const {
    QStringList parts = {QStringLiteral("DRIVER=") + OdbcValue(OdbcDriver),
                         QStringLiteral("SERVER=") + OdbcValue(Host),
                         QStringLiteral("PORT=") + QString::number(Port),
                         QStringLiteral("TDS_Version=7.4"), QStringLiteral("ClientCharset=UTF-8")};
    if (!Database.isEmpty())
        parts << QStringLiteral("DATABASE=") + OdbcValue(Database);
    return parts.join(QLatin1Char(';')) + QLatin1Char(';');
}

QString TCrmSettings::ConnectOptions() const {
    // A driver name that maps to no engine gets the SQLite option.
    switch (Engine().value_or(TCrmEngine::SQLite)) {
    case TCrmEngine::PostgreSQL:
        return QStringLiteral("connect_timeout=%1").arg(LoginTimeoutSeconds);
    case TCrmEngine::SqlServer:
        return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1")
            .arg(LoginTimeoutSeconds);
    case TCrmEngine::SQLite:
        // SQLite takes milliseconds, so the default 5 becomes 5000. It limits the wait for a
        // locked database, as there is no server to log in to.
        return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(LoginTimeoutSeconds * 1000);
    }
    return {};
}

// ODBC takes the whole connection string in place of a name. Other drivers, an unrecognised one
// included, get Database as it stands.
QString TCrmSettings::DatabaseName() const {
    return Engine() == TCrmEngine::SqlServer ? OdbcConnectionString() : Database;
}

QString CrmConnectFailedText() {
    return QStringLiteral("请检查网络是否连接正常！");
}
