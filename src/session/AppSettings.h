#pragma once

#include <QString>

// Settings of this client that are not part of the option file's classic
// keys: addresses of the service's web site and guide server, and the names
// of the external programs. Kept in LMOption.ini, section "Client", so an
// installation can point them elsewhere; every key has a working default.
class TAppSettings {
public:
    TAppSettings(); // PathInfo().LMOptionFile()
    explicit TAppSettings(const QString& lmOptionFile);

    // Base address of the guide server; the guide page is
    // GuideServer + "/lumora/guide.htm".
    QString GuideServer() const;
    QString GuideUrl() const;
    // The service's home page, shown in the "client too old" message.
    QString HomePage() const;

    // Ports of the service's web applications on the server host: the
    // expert list (and registration) answer on 81, the information and
    // navigation pages on 82. A demo or a test points them at its own web
    // server. A value that is not a port 1..65535 reads as the default.
    int ExpertWebPort() const;
    int InfoWebPort() const;
    // Base address of the experts' profile pages (a room's "专家资料"):
    // the page is ExpertPageServer + "/expert/" + the expert's ID + ".html".
    // Empty (the default): "Http://" + the FTP host of the login answer.
    QString ExpertPageServer() const;

    // External programs, started through QProcess (never a shell).
    QString UpdaterProgram() const;     // "Update" in the program folder
    QString CalculatorProgram() const;  // empty: the first common one found
    QString MicroPhoneProgram() const;  // microphone test
    QString TeachPluginProgram() const; // teaching plug-in

private:
    QString Read(const QString& key, const QString& def) const;
    int ReadPort(const QString& key, int def) const;
    QString FFileName;
};
