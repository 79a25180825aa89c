// Load benchmark of lumora-server: N clients in rooms, each sending a room
// message at a fixed pace; reports how long the server takes to relay a
// message to the room's members (p50/p99 over every delivery) and the
// server's memory. It starts its own server process from a generated
// database, all on loopback, and stops it at the end.
//
//   server_load [--clients N] [--rooms R] [--seconds S] [--interval-ms I]
//               [--wrong-logins C] [--tls]
//
// --tls runs the server with a certificate made for the run (openssl) and
// the clients over TLS, each trusting exactly that certificate: the latency
// then includes encryption on both sides, the setup time the handshakes.
//
// --wrong-logins C adds C connections that each try five wrong logins as
// the measurement starts: the relay latency then shows whether password
// checks hold up the rooms.
//
// The client's send pump lets at most one frame leave every 100 ms, so
// --interval-ms 100 is the most one client can send; people typing send far
// less (the default is one message a second).

#include <CodePage.h>
#include <FrameSplitter.h>
#include <JsonObject.h>
#include <JsonWriter.h>
#include <ProtocolData.h>
#include <ProtocolNumbers.h>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

QElapsedTimer Clock; // one clock for senders and receivers: same process

const QString Password = QStringLiteral("load-pw");
const QByteArray Marker = QByteArrayLiteral("lat:");

struct TStats {
    std::vector<qint64> LatenciesNs;
    qint64 Sent = 0;
    qint64 Received = 0;
    bool Measuring = false;
};

// The certificate the clients trust when the run is over TLS; null: plain.
// Made on first use: a certificate needs the application object.
QSslCertificate& ServerCertificate() {
    static QSslCertificate certificate;
    return certificate;
}

class TLoadClient : public QObject {
public:
    TLoadClient(int index, int roomId, quint16 port, TStats& stats)
        : FIndex(index), FRoomId(roomId), FStats(stats) {
        FSplitter.SetFrameHandler([this](QByteArrayView frame) { HandleFrame(frame); });
        connect(&FSocket, &QTcpSocket::readyRead, this, [this] { FSplitter.Feed(FSocket.readAll()); });
        connect(&FSocket, &QTcpSocket::connected, this,
                [this] { FSocket.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
        // The login leaves once the link is up: at once over TCP, after the
        // handshake over TLS.
        auto login = [this] {
            TJsonWriter login;
            login.AddString("userid", QStringLiteral("c%1").arg(FIndex)).AddString("userpwd", Password);
            Send(PN_Login, login);
        };
        connect(&FSocket, ServerCertificate().isNull() ? &QTcpSocket::connected : &QSslSocket::encrypted, this,
                login);
        connect(&FSocket, &QTcpSocket::errorOccurred, this, [this] {
            std::fprintf(stderr, "server_load: client %d: %s\n", FIndex, qPrintable(FSocket.errorString()));
            FFailed = true;
        });
        if (ServerCertificate().isNull()) {
            FSocket.connectToHost(QHostAddress::LocalHost, port);
            return;
        }
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setCaCertificates({ServerCertificate()});
        FSocket.setSslConfiguration(config);
        FSocket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    }

    bool InRoom() const { return FInRoom; }
    bool Failed() const { return FFailed; }

    void SendMessage() {
        TJsonWriter m;
        m.AddString("deptid", QStringLiteral("0001"))
            .AddInt("roomid", FRoomId)
            .AddInt("fromusertype", 1)
            .AddString("fromuser", QStringLiteral("c%1").arg(FIndex))
            .AddString("touser", QString())
            .AddString("content", QStringLiteral("lat:%1:").arg(Clock.nsecsElapsed()))
            .AddString("font", QStringLiteral("{\"name\":\"宋体\",\"size\":9}"))
            .AddBool("isalone", false)
            .AddString("imgdata", QString());
        Send(PN_RoomMessage, m);
        if (FStats.Measuring)
            ++FStats.Sent;
    }

    void Heartbeat() {
        TJsonWriter h;
        h.AddString("userid", QStringLiteral("c%1").arg(FIndex));
        Send(PN_Heartbeat, h);
    }

private:
    void Send(int protocol, const TJsonWriter& message) {
        FSocket.write(FCodePage.Encode(MakeProtocolData(protocol, message.Text())) + QByteArray(1, '\0'));
    }

    void HandleFrame(QByteArrayView frame) {
        if (FInRoom) {
            // The hot path reads the stamp straight from the bytes.
            const qsizetype at = frame.indexOf(Marker);
            if (at < 0)
                return;
            qint64 sentNs = 0;
            for (qsizetype i = at + Marker.size(); i < frame.size() && frame[i] >= '0' && frame[i] <= '9'; ++i)
                sentNs = sentNs * 10 + (frame[i] - '0');
            if (FStats.Measuring && frame.indexOf(QByteArrayLiteral("Ishistory")) < 0) {
                FStats.LatenciesNs.push_back(Clock.nsecsElapsed() - sentNs);
                ++FStats.Received;
            }
            return;
        }
        int protocol = 0;
        int version = 0;
        QString data;
        if (!ResolveProtocolData(FCodePage.Decode(frame), protocol, data, version))
            return;
        TJsonDocument doc(data);
        if (protocol == PN_Login) {
            if (doc.Root().I("errorid") != 0) {
                FFailed = true;
                return;
            }
            TJsonWriter enter;
            enter.AddInt("roomid", FRoomId).AddString("roompwd", QString());
            Send(PN_EnterRoom, enter);
        } else if (protocol == PN_EnterRoom && doc.Root().S("userid") == QStringLiteral("c%1").arg(FIndex)) {
            FInRoom = doc.Root().B("ok");
            FFailed = !FInRoom;
        }
    }

    int FIndex;
    int FRoomId;
    TStats& FStats;
    QSslSocket FSocket;
    TFrameSplitter FSplitter;
    TCodePage FCodePage{QStringLiteral("GBK")};
    bool FInRoom = false;
    bool FFailed = false;
};

// A guesser: five logins of an unknown account at once.
class TWrongLoginClient : public QObject {
public:
    TWrongLoginClient(int index, quint16 port) {
        connect(&FSocket, ServerCertificate().isNull() ? &QTcpSocket::connected : &QSslSocket::encrypted, this,
                [this, index] {
            TCodePage codePage(QStringLiteral("GBK"));
            for (int g = 0; g < 5; ++g) {
                TJsonWriter login;
                login.AddString("userid", QStringLiteral("guess%1").arg(index))
                    .AddString("userpwd", QStringLiteral("wrong%1").arg(g));
                FSocket.write(codePage.Encode(MakeProtocolData(PN_Login, login.Text())) + QByteArray(1, '\0'));
            }
        });
        connect(&FSocket, &QTcpSocket::readyRead, this, [this] { FSocket.readAll(); });
        if (ServerCertificate().isNull()) {
            FSocket.connectToHost(QHostAddress::LocalHost, port);
            return;
        }
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setCaCertificates({ServerCertificate()});
        FSocket.setSslConfiguration(config);
        FSocket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    }

private:
    QSslSocket FSocket;
};

QByteArray LoadData(int clients, int rooms) {
    QJsonArray users;
    QJsonArray roomList;
    for (int r = 0; r < rooms; ++r) {
        users.append(QJsonObject{{"userid", QStringLiteral("e%1").arg(r)}, {"password", Password},
                                 {"usertype", 2}, {"deptid", "0001"}, {"deptname", "load"}});
        roomList.append(QJsonObject{{"roomid", r + 1}, {"roomname", QStringLiteral("room %1").arg(r + 1)},
                                    {"deptid", "0001"}, {"createuser", QStringLiteral("e%1").arg(r)}});
    }
    for (int c = 0; c < clients; ++c)
        users.append(QJsonObject{{"userid", QStringLiteral("c%1").arg(c)}, {"password", Password},
                                 {"usertype", 1}, {"deptid", "0001"}, {"deptname", "load"}});
    return QJsonDocument(QJsonObject{{"users", users}, {"rooms", roomList}}).toJson();
}

// "VmRSS:   12345 kB" of a process, in kB.
qint64 StatusKb(qint64 pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// CPU seconds the process has used.
double CpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the whole line.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / sysconf(_SC_CLK_TCK);
}

double Percentile(std::vector<qint64>& v, double p) {
    if (v.empty())
        return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return static_cast<double>(v[k]) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("clients"), QStringLiteral("Clients (default 50, at most 1000)."), QStringLiteral("n"), QStringLiteral("50")});
    parser.addOption({QStringLiteral("rooms"), QStringLiteral("Rooms (default: one per 20 clients)."), QStringLiteral("n")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Measured seconds (default 10, at most 600)."), QStringLiteral("s"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("interval-ms"), QStringLiteral("Pause between one client's messages (default 1000, at least 100)."), QStringLiteral("ms"), QStringLiteral("1000")});
    parser.addOption({QStringLiteral("wrong-logins"), QStringLiteral("Connections trying five wrong logins each as the measurement starts (default 0)."), QStringLiteral("n"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("tls"), QStringLiteral("Server and clients over TLS.")});
    parser.addOption({QStringLiteral("server"), QStringLiteral("lumora-server program (default beside this one)."), QStringLiteral("path")});
    parser.process(app);
    const int clients = std::clamp(parser.value(QStringLiteral("clients")).toInt(), 1, 1000);
    const int rooms = std::clamp(parser.isSet(QStringLiteral("rooms")) ? parser.value(QStringLiteral("rooms")).toInt()
                                                                       : (clients + 19) / 20,
                                 1, clients);
    const int seconds = std::clamp(parser.value(QStringLiteral("seconds")).toInt(), 1, 600);
    const int intervalMs = std::max(100, parser.value(QStringLiteral("interval-ms")).toInt());
    const int wrongLogins = std::clamp(parser.value(QStringLiteral("wrong-logins")).toInt(), 0, 1000);
    QString server = parser.value(QStringLiteral("server"));
    if (server.isEmpty())
        server = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lumora-server"));

    QTemporaryDir dir;
    QFile data(dir.filePath(QStringLiteral("load.json")));
    if (!data.open(QIODevice::WriteOnly) || data.write(LoadData(clients, rooms)) < 0)
        return 1;
    data.close();
    const QString db = dir.filePath(QStringLiteral("load.db"));
    QProcess make;
    make.start(server, {QStringLiteral("--init-demo"), db, QStringLiteral("--users"), data.fileName()});
    if (!make.waitForFinished(120000) || make.exitCode() != 0) {
        std::fprintf(stderr, "server_load: cannot make the database: %s\n", make.readAllStandardError().constData());
        return 1;
    }
    // The server picks a free port and names it in its log: a port probed
    // here and bound later could be taken by a test running beside this run.
    QStringList serverArguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), db,
                                QStringLiteral("--max-connections"), QString::number(clients + wrongLogins + 10)};
    const bool tls = parser.isSet(QStringLiteral("tls"));
    if (tls) {
        const QString cert = dir.filePath(QStringLiteral("server.pem"));
        const QString key = dir.filePath(QStringLiteral("server.key"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                       QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=server_load"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        QFile pem(cert);
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0 || !pem.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "server_load: openssl made no certificate: %s\n",
                         openssl.readAllStandardError().constData());
            return 1;
        }
        ServerCertificate() = QSslCertificate(pem.readAll(), QSsl::Pem);
        serverArguments += {QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"), key};
    }
    QProcess process;
    process.start(server, serverArguments);
    if (!process.waitForStarted(10000))
        return 1;
    const qint64 pid = process.processId();
    quint16 port = 0;
    QByteArray log;
    QElapsedTimer waiting;
    waiting.start();
    const QRegularExpression listening(QStringLiteral(R"(listening on 127\.0\.0\.1:(\d+))"));
    while (port == 0 && waiting.elapsed() < 20000 && process.state() == QProcess::Running) {
        process.waitForReadyRead(200);
        log += process.readAllStandardError();
        const QRegularExpressionMatch m = listening.match(QString::fromUtf8(log));
        if (m.hasMatch())
            port = static_cast<quint16>(m.captured(1).toUInt());
    }
    if (port == 0) {
        std::fprintf(stderr, "server_load: the server does not listen\n%s", log.constData());
        return 1;
    }
    // The server's log keeps coming; read it so the pipe never fills.
    const bool forwardLog = qEnvironmentVariableIsSet("LOAD_DEBUG");
    QObject::connect(&process, &QProcess::readyReadStandardError, [&process, forwardLog] {
        const QByteArray text = process.readAllStandardError();
        if (forwardLog)
            std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    });
    const qint64 idleRssKb = StatusKb(pid, "VmRSS:");

    Clock.start();
    TStats stats;
    std::vector<std::unique_ptr<TLoadClient>> load;
    for (int c = 0; c < clients; ++c)
        load.push_back(std::make_unique<TLoadClient>(c, c % rooms + 1, port, stats));
    QElapsedTimer setup;
    setup.start();
    auto allIn = [&] {
        return std::all_of(load.begin(), load.end(), [](const auto& c) { return c->InRoom() || c->Failed(); });
    };
    {
        // A real event loop: processEvents() with a time limit spins.
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (allIn() || setup.elapsed() > 120000)
                loop.quit();
        });
        poll.start(50);
        loop.exec();
    }
    const int inRoom = static_cast<int>(std::count_if(load.begin(), load.end(), [](const auto& c) { return c->InRoom(); }));
    if (inRoom < clients) {
        std::fprintf(stderr, "server_load: only %d of %d clients got into their rooms\n", inRoom, clients);
        process.kill();
        process.waitForFinished();
        return 1;
    }
    const double setupSeconds = setup.elapsed() / 1000.0;
    const double cpuBefore = CpuSeconds(pid);

    // Each client sends on its own timer, started at a random phase.
    std::vector<std::unique_ptr<QTimer>> timers;
    for (auto& client : load) {
        auto timer = std::make_unique<QTimer>();
        TLoadClient* c = client.get();
        QObject::connect(timer.get(), &QTimer::timeout, [c] { c->SendMessage(); });
        QTimer::singleShot(QRandomGenerator::global()->bounded(intervalMs), timer.get(),
                           [t = timer.get(), intervalMs] { t->start(intervalMs); });
        timers.push_back(std::move(timer));
    }
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { for (auto& c : load) c->Heartbeat(); });
    heartbeat.start(6000);
    auto runFor = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    runFor(1000); // warm-up
    stats.Measuring = true;
    std::vector<std::unique_ptr<TWrongLoginClient>> guessers;
    for (int g = 0; g < wrongLogins; ++g)
        guessers.push_back(std::make_unique<TWrongLoginClient>(g, port));
    runFor(seconds * 1000);
    stats.Measuring = false;
    for (auto& t : timers)
        t->stop();
    runFor(500); // deliveries in flight
    const double cpuSeconds = CpuSeconds(pid) - cpuBefore;
    const qint64 rssKb = StatusKb(pid, "VmRSS:");
    const qint64 peakKb = StatusKb(pid, "VmHWM:");
    const qint64 expected = stats.Sent * ((clients + rooms - 1) / rooms);
    const qint64 deliveries = stats.Received;
    const double p50 = Percentile(stats.LatenciesNs, 0.50);
    const double p99 = Percentile(stats.LatenciesNs, 0.99);
    const double max = stats.LatenciesNs.empty() ? 0 : *std::max_element(stats.LatenciesNs.begin(), stats.LatenciesNs.end()) / 1e6;

    std::printf("clients %d over %s, rooms %d, one message per %d ms per client, %d s measured (setup %.1f s)\n",
                clients, tls ? "TLS" : "plain TCP", rooms, intervalMs, seconds, setupSeconds);
    if (wrongLogins > 0)
        std::printf("%d connections tried five wrong logins each as the measurement began\n", wrongLogins);
    std::printf("messages sent %lld, deliveries %lld (about %lld expected), %.0f deliveries/s\n",
                static_cast<long long>(stats.Sent), static_cast<long long>(deliveries),
                static_cast<long long>(expected), deliveries / static_cast<double>(seconds));
    std::printf("relay latency p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", p50, p99, max);
    std::printf("server RSS idle %lld kB, after the run %lld kB, peak %lld kB; server CPU %.1f%% of one core\n",
                static_cast<long long>(idleRssKb), static_cast<long long>(rssKb), static_cast<long long>(peakKb),
                100.0 * cpuSeconds / (seconds + 0.5));
    load.clear();
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
    return deliveries > 0 ? 0 : 1;
}
