// lumora-cli: logs in to the central server, prints every event as one JSON
// line on standard output and reads commands as JSON lines on standard input.
#include "CliCommands.h"
#include "CliEvents.h"
#include "CliLink.h"
#include "StdinLineReader.h"

#include <PathInfo.h>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimer>
#include <UserNotice.h>
#include <ZelAppClient.h>
#include <cstdio>
#include <functional>
#include <termios.h>
#include <unistd.h>

namespace {

enum TExitCode {
    ExitEndOfInput = 0,
    ExitUsage = 1,
    ExitConnectionLost = 3,
    ExitLoginRefused = 4,
};

// A refused login leaves only the contact-list request behind.
constexpr qint64 RefusedDrainLimitMs = 3000;

// Reads a password from the terminal without echoing it.
QString PromptPassword() {
    QFile tty(QStringLiteral("/dev/tty"));
    if (!tty.open(QIODevice::ReadWrite))
        return QString();
    const int fd = tty.handle();
    termios saved{};
    const bool haveTerminal = tcgetattr(fd, &saved) == 0;
    if (haveTerminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    tty.write("Password: ");
    tty.flush();
    const QByteArray line = tty.readLine().trimmed();
    if (haveTerminal)
        tcsetattr(fd, TCSAFLUSH, &saved);
    tty.write("\n");
    return QString::fromUtf8(line);
}

// What the program would put in a box (a refused certificate, a failed
// handshake, a server's error text) goes to standard error.
struct TStderrNotice : TUserNotice {
    void ShowMessageBox(const QString&, const QString& text, TIcon) override {
        std::fprintf(stderr, "lumora-cli: %s\n", text.toUtf8().constData());
    }
};

void PrintLine(const QJsonObject& line) {
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact);
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumora-cli"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Logs in to a LumoraTrade central server, prints every event as one JSON line on standard\n"
        "output and runs the JSON command lines read from standard input, for example\n"
        "  {\"cmd\":\"Connect\"}\n"
        "  {\"cmd\":\"SendMes\",\"roomid\":7,\"deptid\":\"0001\",\"content\":\"hello\"}\n"
        "Commands are read once the login has succeeded. Exit codes: 0 end of input, 1 usage,\n"
        "3 connection failed or lost, 4 login refused.\n"
        "The server, its port and the link's encryption come from LMOption.ini as for the\n"
        "program (section [Server]: Host, Port, Tls, TlsPinnedCertificate, TlsPinnedSha256);\n"
        "the options below override it."));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("data-dir"),
         QStringLiteral("Folder of the LMOption.ini to read (as LUMORA_DATA_DIR for the program); "
                        "without it the program's own data folder is read."),
         QStringLiteral("folder")});
    parser.addOption({QStringLiteral("host"),
                      QStringLiteral("Server address (default: Host of LMOption.ini, else "
                                     "127.0.0.1)."),
                      QStringLiteral("host")});
    parser.addOption({QStringLiteral("port"),
                      QStringLiteral("Server port (default: Port of LMOption.ini, else 8821)."),
                      QStringLiteral("port")});
    parser.addOption({QStringLiteral("tls"),
                      QStringLiteral("Encrypt the link (TLS). Without a pin the server's "
                                     "certificate must come from an authority the system trusts "
                                     "and name the host.")});
    parser.addOption({QStringLiteral("pin-certificate"),
                      QStringLiteral("Accept only the certificate in this PEM file (self-signed "
                                     "is fine); implies --tls."),
                      QStringLiteral("pem")});
    parser.addOption({QStringLiteral("pin-sha256"),
                      QStringLiteral("Accept only the certificate with this SHA-256 fingerprint "
                                     "(64 hex digits, colons allowed); implies --tls."),
                      QStringLiteral("hex")});
    parser.addOption({QStringLiteral("user"), QStringLiteral("Account."), QStringLiteral("id")});
    parser.addOption({QStringLiteral("password-env"),
                      QStringLiteral("Environment variable holding the password; without it the "
                                     "password is asked for on the terminal."),
                      QStringLiteral("name"), QStringLiteral("LUMORA_PASSWORD")});
    parser.addOption({QStringLiteral("linger"),
                      QStringLiteral("Milliseconds to keep printing events after the input ends."),
                      QStringLiteral("ms"), QStringLiteral("500")});
    parser.addOption({QStringLiteral("timeout"),
                      QStringLiteral("Seconds to wait for the login answer."), QStringLiteral("s"),
                      QStringLiteral("10")});
    parser.addOption(
        {QStringLiteral("commands"), QStringLiteral("List the commands and their fields.")});
    parser.process(app);

    TStderrNotice notice; // outlives the client object
    TZelAppClient client;
    TCliCommands commands(client);
    if (parser.isSet(QStringLiteral("commands"))) {
        for (const QString& line : commands.Describe())
            std::printf("%s\n", line.toUtf8().constData());
        return ExitEndOfInput;
    }
    const QString user = parser.value(QStringLiteral("user"));
    if (user.isEmpty()) {
        std::fprintf(stderr, "lumora-cli: --user is required (see --help)\n");
        return ExitUsage;
    }
    if (parser.isSet(QStringLiteral("data-dir"))) {
        const QString dir = parser.value(QStringLiteral("data-dir"));
        if (!QFileInfo(QDir(dir).filePath(QStringLiteral("LMOption.ini"))).isFile()) {
            std::fprintf(stderr, "lumora-cli: --data-dir: no LMOption.ini in %s\n",
                         dir.toUtf8().constData());
            return ExitUsage;
        }
        // The code page and the frame limit come from the same file.
        PathInfo().SetDataDir(QFileInfo(dir).absoluteFilePath());
    }
    const TCliLink link = ResolveCliLink(
        {parser.value(QStringLiteral("host")), parser.value(QStringLiteral("port")),
         parser.isSet(QStringLiteral("tls")), parser.value(QStringLiteral("pin-certificate")),
         parser.value(QStringLiteral("pin-sha256"))},
        PathInfo().LMOptionFile());
    if (!link.Error.isEmpty()) {
        std::fprintf(stderr, "lumora-cli: %s\n", link.Error.toUtf8().constData());
        return ExitUsage;
    }
    const int port = link.Port;
    const QByteArray envName = parser.value(QStringLiteral("password-env")).toLocal8Bit();
    QString password = qEnvironmentVariableIsSet(envName.constData())
                           ? QString::fromLocal8Bit(qgetenv(envName.constData()))
                           : PromptPassword();

    client.SetServerAddress(link.Host, port);
    client.SetLinkSecurity(link.Security);
    client.SetUserNotice(&notice);
    client.MeInfo.UserId = user;
    client.MeInfo.UserPwd = password;
    password.fill(QLatin1Char(' '));

    int exitCode = ExitEndOfInput;
    bool finishing = false;
    auto finish = [&](int code) {
        if (finishing)
            return;
        finishing = true;
        exitCode = code;
        app.exit(code);
    };

    TCliEvents events(client, PrintLine);
    TStdinLineReader input;
    int lineNumber = 0;
    QObject::connect(&input, &TStdinLineReader::LineRead, &app, [&](const QString& line) {
        ++lineNumber;
        if (line.trimmed().isEmpty())
            return;
        const QString problem = commands.Run(line);
        if (!problem.isEmpty())
            std::fprintf(stderr, "lumora-cli: line %d: %s\n", lineNumber,
                         problem.toUtf8().constData());
    });
    // Frames the client object queued (the 10021 after every login answer, the
    // commands just read) must leave before the program ends, or the server
    // never sees them. A lost link drops them and ends the program anyway.
    QTimer drain;
    drain.setInterval(20);
    QElapsedTimer drainClock;
    qint64 drainLimitMs = 0;
    std::function<void()> afterDrain;
    QObject::connect(&drain, &QTimer::timeout, &app, [&] {
        if (client.HasPendingFrames() && (drainLimitMs <= 0 || drainClock.elapsed() < drainLimitMs))
            return;
        drain.stop();
        afterDrain();
    });
    // limitMs <= 0: as long as frames are waiting (the pump sends ten a second).
    auto drainThen = [&](qint64 limitMs, std::function<void()> then) {
        if (drain.isActive())
            return;
        drainLimitMs = limitMs;
        afterDrain = std::move(then);
        drainClock.start();
        drain.start();
    };
    QObject::connect(&input, &TStdinLineReader::Finished, &app, [&] {
        // Then keep listening a little for answers.
        drainThen(0, [&] {
            QTimer::singleShot(parser.value(QStringLiteral("linger")).toInt(), &app,
                               [&] { finish(ExitEndOfInput); });
        });
    });

    QTimer loginTimeout;
    loginTimeout.setSingleShot(true);
    QObject::connect(&loginTimeout, &QTimer::timeout, &app, [&] {
        std::fprintf(stderr, "lumora-cli: no login answer from %s:%d\n",
                     link.Host.toUtf8().constData(), port);
        finish(ExitConnectionLost);
    });
    bool refused = false;
    bool answered = false;
    events.AfterLogin = [&](int errorid) {
        loginTimeout.stop();
        answered = true;
        refused = errorid != 0;
        if (refused)
            drainThen(RefusedDrainLimitMs, [&] { finish(ExitLoginRefused); });
        else
            input.Start();
    };
    // A server that closes the link after refusing the login still refused it.
    events.AfterConnectionLost = [&](bool closedByServer) {
        // A server that serves TLS only drops a plain client without a word.
        if (closedByServer && !answered && !link.Security.Tls)
            std::fprintf(stderr,
                         "lumora-cli: %s:%d closed the connection before answering the login "
                         "(a server that expects TLS does that: see --tls and --data-dir)\n",
                         link.Host.toUtf8().constData(), port);
        finish(refused ? ExitLoginRefused : ExitConnectionLost);
    };
    loginTimeout.start(parser.value(QStringLiteral("timeout")).toInt() * 1000);
    client.Login();
    app.exec();
    return exitCode;
}
