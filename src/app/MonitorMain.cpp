// lumora-monitor: a console monitor of one session of the client object. It
// logs in to the server named in LMOption.ini and prints every event.
#include "ConsoleMonitor.h"

#include <CodePage.h>
#include <LMOption.h>
#include <PathInfo.h>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <ZelAppClient.h>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LumoraTrade"));
    QCoreApplication::setOrganizationName(QStringLiteral("Lumora"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("朗川 启航版 — logs in to the server named in LMOption.ini and prints the "
                       "session's events.\n"
                       "The password is read from the environment variable named by --password-env "
                       "(default LUMORA_PASSWORD)."));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("user"), QStringLiteral("Account to log in with."), QStringLiteral("id")});
    parser.addOption({QStringLiteral("password-env"),
                      QStringLiteral("Environment variable holding the password."),
                      QStringLiteral("name"), QStringLiteral("LUMORA_PASSWORD")});
    parser.addOption({QStringLiteral("say"),
                      QStringLiteral("Message to post in the first room entered."),
                      QStringLiteral("text")});
    parser.addOption({QStringLiteral("seconds"),
                      QStringLiteral("Stop after this many seconds (0: run until stopped)."),
                      QStringLiteral("n"), QStringLiteral("0")});
    parser.process(app);

    const QString user = parser.value(QStringLiteral("user"));
    if (user.isEmpty()) {
        std::fprintf(stderr, "lumora: --user is required (see --help)\n");
        return 1;
    }
    const QByteArray password =
        qgetenv(parser.value(QStringLiteral("password-env")).toLocal8Bit().constData());

    TCodePage::SetSystemName(TLMOption().CodePageName());
    QTextStream out(stdout);
    TZelAppClient client;
    TConsoleMonitor monitor(client, out);
    QObject::connect(&monitor, &TConsoleMonitor::Finished, &app, [&](int code) { app.exit(code); });
    const int seconds = parser.value(QStringLiteral("seconds")).toInt();
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, &app, [&] { app.exit(0); });
    monitor.Start(user, QString::fromUtf8(password), parser.value(QStringLiteral("say")));
    return app.exec();
}
