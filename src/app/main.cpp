// lumora: the LumoraTrade client.
//   lumora [--user <account>] [--autologin] [--quit-after <seconds>]
// --autologin takes the password from the environment variable
// LUMORA_PASSWORD (never from the command line) and presses login.
// LUMORA_SCREENSHOT_DIR: when set, the program saves pictures of its own
// windows there (login dialog, main window, a hint popup) for the
// screenshot script.
// LUMORA_EXIT_ON_FIRST_PAINT: the program ends right after the login dialog
// has been painted for the first time (the start-up benchmark).
#include "ProgramSetup.h"
#include "ScreenshotTaker.h"

#include <CodePage.h>
#include <LMOption.h>
#include <ProgramLocale.h>
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <frmLogin.h>
#include <frmMain.h>
#include <frmTalk.h>

#if defined(__SANITIZE_ADDRESS__)
// The web pages (a module loaded later) run Chromium, which frees some
// objects through a base class of another size inside its own library.
// The sanitizer reads its defaults when the program starts, before the
// module is loaded, so the program turns that one check off itself.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
#endif

namespace {
// Ends the process as soon as the watched window has painted once.
struct TFirstPaintProbe : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, [] {
                std::fflush(stdout);
                std::_Exit(0);
            });
        return false;
    }
};
} // namespace

int main(int argc, char** argv) {
    // Chinese dates and times whatever the machine's locale, in the
    // program's own texts and in Qt's dialogs. First of all: Qt settles its
    // system locale the first time anything asks (logging rules do).
    const bool chinese = ProgramLocale::Use();
    // Options first: --help and mistakes need no display.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "朗川 启航版 — the LumoraTrade client. The server address comes from LMOption.ini.\n"
        "--autologin reads the password from the environment variable LUMORA_PASSWORD."));
    const QCommandLineOption help = parser.addHelpOption();
    parser.addOption({QStringLiteral("user"),
                      QStringLiteral("Account to put into the login dialog."),
                      QStringLiteral("account")});
    parser.addOption({QStringLiteral("autologin"),
                      QStringLiteral("Log in at once with the password from LUMORA_PASSWORD.")});
    parser.addOption({QStringLiteral("quit-after"),
                      QStringLiteral("Close the program cleanly after this many seconds."),
                      QStringLiteral("seconds")});
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Qt's own options (-platform, ...) are known only once the application
    // object has taken them out: mistakes are reported after it.
    if (parser.parse(args) && parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }

    // No Qt::AA_ShareOpenGLContexts here: set before the application object
    // exists, it makes an OpenGL context (and starts the software renderer)
    // before the login dialog. The web engine makes the shared context itself
    // when its module is loaded with the first page.
    qputenv("QT_QUICK_BACKEND", ProgramSetup::QuickBackend(qgetenv("QT_QUICK_BACKEND")));
    ProgramSetup::QuietDiagnostics();
    QApplication app(argc, argv);
    if (!chinese)
        std::fprintf(stderr, "lumora: Qt's dialogs keep the system's date format\n");
    ProgramSetup::SetUpApplication(app);
    parser.process(app);

    TCodePage::SetSystemName(TLMOption().CodePageName());

    TfrmMain main(nullptr, /*deferWidgets=*/true);
    main.UseTalkWindows(main.ProgramTalkFeatures());
    main.UseFileShareWindows();
    TScreenshotTaker shots(qEnvironmentVariable("LUMORA_SCREENSHOT_DIR"), main);
    QObject::connect(&main, &TfrmMain::LoggedIn, &main, [&] {
        main.ShowMaximizedOnScreen();
        shots.MainWindowShown();
    });

    if (parser.isSet(QStringLiteral("quit-after"))) {
        bool ok = false;
        const double seconds = parser.value(QStringLiteral("quit-after")).toDouble(&ok);
        if (!ok || seconds < 0) {
            std::fprintf(stderr, "lumora: --quit-after needs a number of seconds\n");
            return 1;
        }
        QTimer::singleShot(static_cast<int>(seconds * 1000), &main, [&] {
            if (main.IsLoggedIn())
                main.CloseWithoutConfirm();
            else
                QCoreApplication::exit(0);
        });
    }

    main.BeginLogin(parser.value(QStringLiteral("user")));
    TFirstPaintProbe probe;
    if (!qEnvironmentVariableIsEmpty("LUMORA_EXIT_ON_FIRST_PAINT") && main.LoginDialog())
        main.LoginDialog()->installEventFilter(&probe);
    shots.LoginShown(main.LoginDialog());
    if (parser.isSet(QStringLiteral("autologin"))) {
        const QString password = qEnvironmentVariable("LUMORA_PASSWORD");
        if (password.isEmpty()) {
            std::fprintf(stderr, "lumora: --autologin needs LUMORA_PASSWORD\n");
        } else {
            // With screenshots the dialog stays up a moment to be pictured.
            const int delay = qEnvironmentVariableIsEmpty("LUMORA_SCREENSHOT_DIR") ? 0 : 1200;
            QTimer::singleShot(delay, &main, [&main, password] { main.AutoLogin(password); });
        }
    }
    return app.exec();
}
