#include "LoopbackPeer.h"

#include <CliCommands.h>
#include <CodePage.h>
#include <JsonObject.h>
#include <JsonWriter.h>
#include <ProtocolData.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <TestSupport.h>
#include <ZelAppClient.h>
#include <gtest/gtest.h>

namespace {

int ProtocolOf(const QByteArray& frame) {
    int protocol = 0, version = 0;
    QString data;
    ResolveProtocolData(TCodePage(QStringLiteral("GBK")).Decode(frame), protocol, data, version);
    return protocol;
}

QString DataOf(const QByteArray& frame) {
    int protocol = 0, version = 0;
    QString data;
    ResolveProtocolData(TCodePage(QStringLiteral("GBK")).Decode(frame), protocol, data, version);
    return data;
}

// lumora-cli run against a loopback peer that plays the server.
struct TCliRun {
    TLoopbackPeer peer;
    QProcess cli;
    QByteArray out;
    QByteArray err;

    void Start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMORA_PASSWORD"), QStringLiteral("s3cret-pw"));
        cli.setProcessEnvironment(env);
        QObject::connect(&cli, &QProcess::readyReadStandardOutput,
                         [this] { out += cli.readAllStandardOutput(); });
        QObject::connect(&cli, &QProcess::readyReadStandardError,
                         [this] { err += cli.readAllStandardError(); });
        cli.start(QStringLiteral(LUMORA_CLI_PATH),
                  {QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                   QString::number(peer.Port()), QStringLiteral("--user"), QStringLiteral("u1"),
                   QStringLiteral("--linger"), QStringLiteral("300")});
        ASSERT_TRUE(cli.waitForStarted());
    }

    void AnswerLogin(int errorid) {
        ASSERT_TRUE(WaitUntil([&] { return !peer.Frames().isEmpty(); }));
        EXPECT_EQ(ProtocolOf(peer.Frames()[0]), 10018);
        TJsonWriter w;
        w.AddString("nickname", QStringLiteral("李"))
            .AddInt("usertype", 1)
            .AddString("ftppwd", QStringLiteral("FTP-SECRET"))
            .AddInt("errorid", errorid);
        peer.SendFrame(TCodePage(QStringLiteral("GBK")).Encode(MakeProtocolData(10018, w.Text())));
    }

    QList<QJsonObject> Events() const {
        QList<QJsonObject> events;
        for (const QByteArray& line : out.split('\n')) {
            if (!line.isEmpty())
                events << QJsonDocument::fromJson(line).object();
        }
        return events;
    }
};

struct TCliFixture : ::testing::Test, TCliRun {};

} // namespace

TEST_F(TCliFixture, LogsInSendsCommandsPrintsEventsAndRejectsBadLines) {
    Start();
    AnswerLogin(0);
    ASSERT_TRUE(WaitUntil([&] { return out.contains("OnLogin"); }));
    cli.write("{\"cmd\":\"SendMes\",\"roomid\":7,\"deptid\":\"0001\",\"content\":\"大家好\"}\n");
    cli.write("this is not json\n");
    cli.write("{\"cmd\":\"SendMes\",\"roomid\":\"7\"}\n");
    cli.write("{\"cmd\":\"Fly\"}\n");
    // The login answer is followed by the contact-list request, then the message.
    ASSERT_TRUE(WaitUntil([&] { return peer.Frames().size() >= 3; }));
    EXPECT_EQ(ProtocolOf(peer.Frames()[1]), 10021);
    EXPECT_EQ(ProtocolOf(peer.Frames()[2]), 10006);
    const TJsonDocument sent(DataOf(peer.Frames()[2]));
    EXPECT_EQ(sent.Root().S("content"), QStringLiteral("大家好"));
    EXPECT_EQ(sent.Root().I("roomid"), 7);
    EXPECT_EQ(sent.Root().S("fromuser"), QStringLiteral("u1"));

    peer.SendFrame(
        TCodePage(QStringLiteral("GBK"))
            .Encode(MakeProtocolData(
                10006,
                QStringLiteral(
                    R"({"roomid":7,"fromuser":"e1","fromnickname":"王","content":"早上好"})"))));
    ASSERT_TRUE(WaitUntil([&] { return out.contains("OnRecMes"); }));
    cli.closeWriteChannel();
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 0);
    out += cli.readAllStandardOutput();
    err += cli.readAllStandardError();

    const QList<QJsonObject> events = Events();
    ASSERT_GE(events.size(), 2);
    EXPECT_EQ(events[0].value("event").toString(), QStringLiteral("OnLogin"));
    EXPECT_EQ(events[0].value("nickname").toString(), QStringLiteral("李"));
    const auto message = std::find_if(events.begin(), events.end(), [](const QJsonObject& e) {
        return e.value("event") == "OnRecMes";
    });
    ASSERT_NE(message, events.end());
    EXPECT_EQ(message->value("content").toString(), QStringLiteral("早上好"));
    EXPECT_EQ(message->value("roomid").toInt(), 7);

    const QString errors = QString::fromUtf8(err);
    EXPECT_TRUE(errors.contains(QLatin1String("line 2: not JSON"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(
        QLatin1String("line 3: SendMes: \"roomid\" must be an integer, not a string")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QLatin1String("line 4: unknown command \"Fly\"")))
        << errors.toStdString();
    // Secrets never reach the output.
    EXPECT_FALSE(out.contains("s3cret-pw") || err.contains("s3cret-pw"));
    EXPECT_FALSE(out.contains("FTP-SECRET") || err.contains("FTP-SECRET"));
}

TEST_F(TCliFixture, RefusedLoginLetsTheQueuedContactListRequestLeaveFirst) {
    // The client object sends 10021 after every login answer, whatever its
    // errorid; the program must not end before that frame is on the wire.
    for (const int errorid : {5, 1, 6}) {
        TCliRun run;
        run.Start();
        run.AnswerLogin(errorid);
        ASSERT_TRUE(WaitUntil([&] { return run.cli.state() == QProcess::NotRunning; }, 10000))
            << errorid;
        EXPECT_EQ(run.cli.exitCode(), 4) << errorid;
        ASSERT_TRUE(WaitUntil([&] { return run.peer.Frames().size() >= 2; }, 2000)) << errorid;
        EXPECT_EQ(ProtocolOf(run.peer.Frames()[1]), 10021) << errorid;
        EXPECT_EQ(DataOf(run.peer.Frames()[1]), QStringLiteral(R"({"userid":"u1"})"));
    }
}

TEST_F(TCliFixture, RefusedLoginFollowedByAClosedLinkStillSaysRefused) {
    Start();
    AnswerLogin(5);
    peer.CloseClient();
    ASSERT_TRUE(WaitUntil([&] { return cli.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(cli.exitCode(), 4);
}

TEST_F(TCliFixture, RefusedLoginAndLostConnectionHaveTheirExitCodes) {
    Start();
    AnswerLogin(5);
    ASSERT_TRUE(WaitUntil([&] { return cli.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(cli.exitCode(), 4);

    TLoopbackPeer second;
    QProcess lost;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMORA_PASSWORD"), QStringLiteral("pw"));
    lost.setProcessEnvironment(env);
    lost.start(QStringLiteral(LUMORA_CLI_PATH),
               {QStringLiteral("--port"), QString::number(second.Port()), QStringLiteral("--user"),
                QStringLiteral("u1")});
    ASSERT_TRUE(lost.waitForStarted());
    ASSERT_TRUE(WaitUntil([&] { return second.HasClient(); }));
    second.CloseClient();
    ASSERT_TRUE(WaitUntil([&] { return lost.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(lost.exitCode(), 3);
}

TEST(CliCommands, CommandTable) {
    TZelAppClient client;
    client.MeInfo.UserId = QStringLiteral("u1");
    QStringList frames;
    client.SetFrameSink([&](const QString& f) { frames << f; });
    TCliCommands commands(client);
    struct Case {
        const char* line;
        QString error; // empty: accepted
        int protocol;  // of the frame sent, 0: none
    };
    const QList<Case> cases = {
        {R"({"cmd":"SetNoDisturb","allowdisturb":true})", QString(), 10026},
        {R"({"cmd":"GetCmdCms","expertid":"e1","isgetcms":false})", QString(), 10032},
        {R"({"cmd":"AddFileShare","filename":"a.txt","filesize":5000000000})", QString(), 10027},
        {R"({"cmd":"SendImageUploadEnd","roomid":0,"md5filename":"x.png"})", QString(), 0},
        {R"({"cmd":"SetNoDisturb","allowdisturb":1})",
         QStringLiteral("SetNoDisturb: \"allowdisturb\" must be true or false, not an integer"), 0},
        {R"({"cmd":"FileUpEnd","fileid":1.5})",
         QStringLiteral("FileUpEnd: \"fileid\" must be an integer, not a number with a fraction"),
         0},
        {R"({"cmd":"FileUpEnd","fileid":1,"extra":2})",
         QStringLiteral("FileUpEnd has no field \"extra\""), 0},
        {R"({"roomid":1})", QStringLiteral("the member \"cmd\" (a string) is missing"), 0},
        {R"([1,2])", QStringLiteral("a command is a JSON object like {\"cmd\":\"SendMes\",...}"),
         0},
    };
    for (const Case& c : cases) {
        frames.clear();
        EXPECT_EQ(commands.Run(QString::fromUtf8(c.line)), c.error) << c.line;
        if (c.protocol == 0) {
            EXPECT_TRUE(frames.isEmpty()) << c.line;
        } else {
            ASSERT_EQ(frames.size(), 1) << c.line;
            int protocol = 0, version = 0;
            QString data;
            ResolveProtocolData(frames[0], protocol, data, version);
            EXPECT_EQ(protocol, c.protocol) << c.line;
        }
    }
}
