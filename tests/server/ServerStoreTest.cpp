// The server's database: made from a data file, loaded at start, and
// written through so that what clients were told survives a restart.

#include "ServerFixture.h"

#include <FileShareList.h>
#include <PasswordHash.h>
#include <ProtocolNumbers.h>
#include <QDateTime>
#include <QDir>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <ServerStore.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

// The schema files come from the source tree, so the tests build their databases from the same
// tables that are shipped.
QString SqlDir() {
    return SourceDir() + QStringLiteral("/data/sql");
}

// A server that runs from a database it can be stopped and started on.
class ServerStoreTest : public ::testing::Test {
protected:
    // Makes a fresh database from the test data in a temporary directory and starts a server on
    // it. The paths must be set before Start, which writes the configuration file to where
    // PathInfo points.
    void SetUp() override {
        // Turns off the information messages of these two categories only; warnings still appear
        // in the test output.
        QLoggingCategory::setFilterRules(
            QStringLiteral("lumora.server.info=false\nlumora.protocol.info=false"));
        ASSERT_TRUE(FDir.isValid());
        // Both directories are shared by everything in the process, so they are set here for each
        // test and emptied again in TearDown.
        PathInfo().SetDataDir(FDir.path());
        PathInfo().SetProgramDir(FDir.path());
        FDb = FDir.filePath(QStringLiteral("server.db"));
        TServerStore store;
        QString error;
        ASSERT_TRUE(store.CreateFromData(FDb, SqlDir(), ServerTestData(), &error))
            << error.toStdString();
        Start();
    }

    // Also called when SetUp has failed half way, which works because Stop accepts a server that
    // was never made. The server goes before the paths are reset.
    void TearDown() override {
        Stop();
        PathInfo().SetDataDir(QString());
        PathInfo().SetProgramDir(QString());
    }

    // Clients and peers go before the server they are connected to. After this, references handed
    // out by Peer and Client are dangling, so tests must get new ones. Calling it twice does no
    // harm.
    void Stop() {
        FClients.clear();
        FPeers.clear();
        FServer.reset();
    }

    // A new server process in all but name: nothing kept but the database.
    void Start() {
        // The old server must be gone before a new one opens the same database file. This also
        // lets a test restart simply by calling Start again.
        Stop();
        FServer = std::make_unique<TCentralServer>();
        QString error;
        ASSERT_TRUE(FServer->OpenStore(FDb, &error)) << error.toStdString();
        // The log lies in the temporary directory and keeps its name, so a test can still read
        // after a restart what was sent before it.
        FServer->Sms().SetLogFile(FDir.filePath(QStringLiteral("sms.log")));
        // Port 0 lets the system choose a free port. Each start may therefore get another one, and
        // it is known only after this call.
        ASSERT_TRUE(FServer->Listen(QHostAddress::LocalHost, 0));
        // The real clients read host and port from here, so the file is written again at each
        // start; opening it for writing only drops the old contents. It is closed, and so
        // complete, when Start returns.
        QFile ini(PathInfo().ConfigFile());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Server]\r\nHost=127.0.0.1\r\nPort=%1\r\n")
                      .arg(FServer->Port())
                      .toLatin1());
    }

    // Connects a raw peer and logs it in, for tests that look at single messages. Each peer is
    // held by its own pointer, so a returned reference stays good while more are added, until the
    // next Stop or Start.
    TRawPeer& Peer(const QString& userId, const QString& password) {
        FPeers.push_back(std::make_unique<TRawPeer>(FServer->Port()));
        EXPECT_TRUE(FPeers.back()->WaitConnected());
        EXPECT_EQ(FPeers.back()->Login(userId, password), 0) << userId.toStdString();
        return *FPeers.back();
    }
    // The login answer of a fresh connection.
    QString LoginAnswer(const QString& userId, const QString& password) {
        // Peer has already waited for the login, so its answer is among the messages collected.
        // The connection stays open until Stop, so several calls for one user leave several logins
        // behind.
        TRawPeer& peer = Peer(userId, password);
        for (const TRawPeer::TMessage& m : peer.Messages()) {
            if (m.Protocol == PN_Login)
                return m.Data;
        }
        return {};
    }
    // Like Peer, but with the real client object, which finds the server through the configuration
    // file. The reference has the same limit: it ends with the next Stop or Start.
    TProbeClient& Client(const QString& userId, const QString& password) {
        FClients.push_back(std::make_unique<TProbeClient>(userId, password));
        EXPECT_EQ(FClients.back()->Login(), 0) << userId.toStdString();
        return *FClients.back();
    }

    // Runs a statement on the database file from outside the server, as
    // the CRM would.
    QVariant Sql(const QString& statement) {
        // Declared outside the inner block so that it outlives the connection. It stays invalid,
        // and reads as 0 or an empty text, for statements that return no rows.
        QVariant result;
        {
            // A connection name of its own keeps this one apart from those the server has open in
            // the same process.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outside"));
            db.setDatabaseName(FDb);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(statement)) << statement.toStdString();
            // Only the first column of the first row is returned, which is enough for the counts
            // and single fields the tests ask for.
            if (q.next())
                result = q.value(0);
        }
        // Qt wants the database object and the query gone before a connection is removed, which is
        // why both live in the block above.
        QSqlDatabase::removeDatabase(QStringLiteral("outside"));
        return result;
    }

    // Declared first and therefore destroyed last, after the server and the clients that have
    // files in it.
    QTemporaryDir FDir;
    QString FDb;
    std::unique_ptr<TCentralServer> FServer;
    std::vector<std::unique_ptr<TProbeClient>> FClients;
    std::vector<std::unique_ptr<TRawPeer>> FPeers;
};

} // namespace

// Makes one valid hash and then damages it in many ways. Verify must refuse each of them instead
// of failing on it or accepting it.
TEST(PasswordHashTest, VerifiesOnlyTheRightPasswordAndWellFormedHashes) {
    // The round count of 1000 becomes part of the stored text, so Verify needs only the hash and
    // the password.
    const QString hash = TPasswordHash::Make(QStringLiteral("秘密 pw"), 1000);
    EXPECT_TRUE(TPasswordHash::Verify(hash, QStringLiteral("秘密 pw")));
    EXPECT_NE(TPasswordHash::Make(QStringLiteral("秘密 pw"), 1000), hash); // salted
    // The stored text has four parts divided by dollar signs: the method, the round count and two
    // more. The cases below reuse the valid parts so that only one thing is wrong at a time.
    const QStringList parts = hash.split(QLatin1Char('$'));
    // The rows cover a password in other case, an empty one, an empty hash, plain text, zero
    // rounds, a count too large for 32 bits, a shortened last part, an empty third one, another
    // method and one part too many.
    struct Case {
        QString stored;
        QString password;
    } const cases[] = {
        {hash, QStringLiteral("秘密 PW")},
        {hash, QString()},
        {QString(), QString()},
        {QStringLiteral("秘密 pw"), QStringLiteral("秘密 pw")}, // clear text is no hash
        {QStringLiteral("pbkdf2-sha256$0$%1$%2").arg(parts[2], parts[3]),
         QStringLiteral("秘密 pw")},
        {QStringLiteral("pbkdf2-sha256$99999999999$%1$%2").arg(parts[2], parts[3]),
         QStringLiteral("秘密 pw")},
        {QStringLiteral("pbkdf2-sha256$1000$%1$AAAA").arg(parts[2]), QStringLiteral("秘密 pw")},
        {QStringLiteral("pbkdf2-sha256$1000$$%1").arg(parts[3]), QStringLiteral("秘密 pw")},
        {QStringLiteral("md5$1000$%1$%2").arg(parts[2], parts[3]), QStringLiteral("秘密 pw")},
        {hash + QStringLiteral("$x"), QStringLiteral("秘密 pw")},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(TPasswordHash::Verify(c.stored, c.password)) << c.stored.toStdString();
}

// Looks at the passwords from both ends: nothing readable in the table, and logins that still tell
// right from wrong.
TEST_F(ServerStoreTest, KeepsOnlyHashedPasswordsAndChecksThem) {
    // Counts the rows that break the rule, so 0 means that every password given in clear text in
    // the test data was hashed when the database was made.
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM t_operator WHERE password NOT LIKE "
                                 "'pbkdf2-sha256$%'"))
                  .toInt(),
              0);
    // Catches a clear password kept inside a longer text, which the check of the beginning alone
    // would let pass.
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT COUNT(*) FROM t_operator WHERE password LIKE '%w-pw%'")).toInt(),
        0);
    // 0 lets the user in, 5 stands for an unknown user and a wrong password alike, and 6 for a
    // barred account with the right password. User ids ignore case, passwords do not.
    struct Case {
        const char* user;
        const char* password;
        int errorid;
    } const cases[] = {
        {"wang", "w-pw", 0},   {"WANG", "w-pw", 0},   {"wang", "W-PW", 5},  {"wang", "", 5},
        {"nobody", "w-pw", 5}, {"barred", "x-pw", 6}, {"barred", "bad", 5}, // a barred account is
                                                                            // not revealed to a
                                                                            // wrong password
    };
    for (const Case& c : cases) {
        // A new connection for each row, so that no login depends on the outcome of the one
        // before.
        TRawPeer peer(FServer->Port());
        ASSERT_TRUE(peer.WaitConnected());
        EXPECT_EQ(peer.Login(QString::fromUtf8(c.user), QString::fromUtf8(c.password)), c.errorid)
            << c.user << " / " << c.password;
    }
}

// Changes the table behind the server's back and restarts it. A plain password must be accepted
// once and be turned into a hash by that very login.
TEST_F(ServerStoreTest, UseFlagAndPasswordWrittenByTheCrmTakeEffectAtStart) {
    // The CRM's password window writes the new password as plain text.
    Sql(QStringLiteral("UPDATE t_operator SET password = 'neu-pw' WHERE OperID = 'li'"));
    Sql(QStringLiteral("UPDATE t_operator SET UseFlag = 0 WHERE OperID = 'zhang'"));
    // Both changes were written while the old server was running; the new one finds them when it
    // loads the database.
    Start();
    TRawPeer zhang(FServer->Port());
    ASSERT_TRUE(zhang.WaitConnected());
    // The password is right, so 6 can come only from the flag.
    EXPECT_EQ(zhang.Login(QStringLiteral("zhang"), QStringLiteral("z-pw")), 6);
    TRawPeer wrong(FServer->Port());
    ASSERT_TRUE(wrong.WaitConnected());
    // The old password must stop working as soon as another stands in the table.
    EXPECT_EQ(wrong.Login(QStringLiteral("li"), QStringLiteral("l-pw")), 5);
    Peer(QStringLiteral("li"), QStringLiteral("neu-pw"));
    // Known good, it is hashed at once.
    EXPECT_TRUE(TPasswordHash::IsHash(
        Sql(QStringLiteral("SELECT password FROM t_operator WHERE OperID = 'li'")).toString()));
    // The table now holds the hash instead of the plain text. Logging in once more after this
    // restart shows that the hash was made from the right password.
    Start();
    Peer(QStringLiteral("li"), QStringLiteral("neu-pw"));
}

// Lets clients cause one change of each kind, restarts the server and then looks for every one of
// them through new logins.
TEST_F(ServerStoreTest, WhatClientsWereToldSurvivesARestart) {
    {
        // These references are kept inside a block because the restart below destroys the clients
        // behind them.
        TProbeClient& wang = Client(QStringLiteral("wang"), QStringLiteral("w-pw"));
        TProbeClient& zhang = Client(QStringLiteral("zhang"), QStringLiteral("z-pw"));
        TProbeClient& boss = Client(QStringLiteral("boss"), QStringLiteral("boss-pw"));
        // Only wang and zhang enter the room; boss needs no more than his login to send a
        // department notice.
        for (TProbeClient* c : {&wang, &zhang}) {
            ASSERT_TRUE(c->SignOn());
            ASSERT_TRUE(c->Enter(1));
        }
        wang.SendRoomMessage(1, QStringLiteral("留给后来者"));
        wang.Client.SendNotice(1, 2, QStringLiteral("新的房间公告"));
        boss.Client.SendNotice(-1, 3, QStringLiteral("新的部门公告"));
        wang.Client.KickUser(1, QStringLiteral("zhang"), QStringLiteral("D1"));
        // wang's message, notice and kick go over one connection in this order. When the kick has
        // reached zhang, the server has taken the other two as well.
        ASSERT_TRUE(WaitUntil([&] { return !zhang.Kicks.isEmpty(); }));
        ASSERT_TRUE(
            WaitUntil([&] { return !wang.MessagesWith(QStringLiteral("留给后来者")).isEmpty(); }));
    }
    TRawPeer& li = Peer(QStringLiteral("li"), QStringLiteral("l-pw"));
    // li's balance is 1, and this message to one number uses it up. The new login below must
    // therefore show 0.
    TJsonWriter sms;
    sms.AddString("touserlist", QStringLiteral("13800000001"))
        .AddString("content", QStringLiteral("短信"));
    li.Send(PN_PhoneMessage, sms);
    ASSERT_TRUE(li.Take(PN_PhoneMessage));
    TJsonWriter token;
    token.AddString("oauth_token", QStringLiteral("tok"))
        .AddString("oauth_token_secret", QStringLiteral("sec"));
    // No answer is awaited here. The file requests that follow on the same connection are
    // answered, and by then the token has been dealt with too.
    li.Send(PN_UpdateOauthToken, token);
    TJsonWriter add;
    add.AddString("filename", QStringLiteral("报告.pdf"))
        .AddInt("filesize", 42)
        .AddString("savename", QStringLiteral("0123456789abcdef0123456789abcdef.pdf"));
    li.Send(PN_AddFileShare, add);
    const std::optional<QString> added = li.Take(PN_AddFileShare);
    ASSERT_TRUE(added);
    TJsonWriter done;
    // The server gives the file its number in the answer to the first request, and this second one
    // needs it to report the upload as finished. No file contents are sent, only the record of the
    // file is tested.
    done.AddInt("fileid", I(*added, "fileid"));
    li.Send(PN_FileUpEnd, done);
    ASSERT_TRUE(li.Take(PN_FileUpEnd));

    // Everything handed out so far is gone after this, including li's peer; the checks below work
    // with new logins only.
    Start();

    const QString liAnswer = LoginAnswer(QStringLiteral("li"), QStringLiteral("l-pw"));
    // The balance of 1 less the one message sent before the restart.
    EXPECT_EQ(I(liAnswer, "phonemescount"), 0);
    EXPECT_EQ(S(liAnswer, "oauth_token"), QStringLiteral("tok"));
    EXPECT_EQ(S(liAnswer, "oauth_token_secret"), QStringLiteral("sec"));
    EXPECT_EQ(S(liAnswer, "deptnotice"), QStringLiteral("新的部门公告"));

    TRawPeer& wang = Peer(QStringLiteral("wang"), QStringLiteral("w-pw"));
    // The list is asked for by another user, with li's id, so it comes from the server's records
    // and not from anything li's own client kept.
    TJsonWriter ask;
    ask.AddString("userid", QStringLiteral("li"));
    wang.Send(PN_ShareFileList, ask);
    const std::optional<QString> list = wang.Take(PN_ShareFileList);
    ASSERT_TRUE(list);
    EXPECT_TRUE(S(*list, "filelist").contains(QStringLiteral("报告.pdf"))) << list->toStdString();

    // asst had not been in the room before the restart, so the notice and the message can reach
    // him only from what was stored.
    TProbeClient& asst = Client(QStringLiteral("asst"), QStringLiteral("a-pw"));
    ASSERT_TRUE(asst.SignOn());
    ASSERT_TRUE(asst.Enter(1));
    EXPECT_EQ(asst.LastOwnEnter(1).Notice, QStringLiteral("新的房间公告"));
    ASSERT_TRUE(
        WaitUntil([&] { return !asst.MessagesWith(QStringLiteral("留给后来者")).isEmpty(); }));
    EXPECT_TRUE(asst.MessagesWith(QStringLiteral("留给后来者")).front().IsHistory);

    // The kicked user stays on the black list.
    TProbeClient& zhang = Client(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    ASSERT_TRUE(zhang.SignOn());
    // His sign-on succeeds; it is this one room that stays closed to him.
    EXPECT_FALSE(zhang.Enter(1));

    // The simulated gateway wrote the message down.
    QFile log(FDir.filePath(QStringLiteral("sms.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(log.readAll());
    // Each line of the log has its fields divided by tabs: another field first, then the sender,
    // the number and the text. The leading tab in the pattern makes sure that li is the whole
    // field.
    EXPECT_TRUE(logText.contains(QStringLiteral("\tli\t13800000001\t短信\n")))
        << logText.toStdString();
}

// zhang and chen belong to different departments and do not see each other at first. One row in
// the relation table must put each of them in the other's contact list.
TEST_F(ServerStoreTest, RelationsMakeContactsAcrossDepartments) {
    // The state before the change, without which the later check would prove nothing.
    EXPECT_FALSE(
        UserIdsOf(S(LoginAnswer(QStringLiteral("zhang"), QStringLiteral("z-pw")), "userlist"))
            .contains(QStringLiteral("chen")));
    Sql(QStringLiteral(
        "INSERT INTO t_userrel (expertid, custid, GetSms) VALUES ('chen', 'zhang', 1)"));
    Start();
    const QString answer = LoginAnswer(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    EXPECT_TRUE(UserIdsOf(S(answer, "userlist")).contains(QStringLiteral("chen")));
    // The row names chen as the expert and zhang as the customer, but the contact must appear on
    // both sides.
    EXPECT_TRUE(
        UserIdsOf(S(LoginAnswer(QStringLiteral("chen"), QStringLiteral("c-pw")), "userlist"))
            .contains(QStringLiteral("zhang")));
    EXPECT_TRUE(S(answer, "userlist").contains(QStringLiteral("\"userid\":\"chen\"")));
}

// Writes a room with a course time straight into the table and checks that the server offers it,
// with its times, to the department of the teacher.
TEST_F(ServerStoreTest, RoomsScheduledInTheCourseTableAreServed) {
    // Going through whole seconds drops the milliseconds, which the text in the table cannot hold;
    // otherwise the comparison of times below could fail. The course began 600 seconds ago and
    // runs for 3600, so 3000 are left.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 600);
    const QDateTime end = start.addSecs(3600);
    Sql(QStringLiteral(
            "INSERT INTO T_ChatRoom (RoomID, RoomName, UserID, CreateTime, SDate, EDate) "
            "VALUES (9, '陈老师的课程', 'chen', '2024-01-01 09:00:00', '%1', '%2')")
            .arg(start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                 end.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    Start();
    TProbeClient& far = Client(QStringLiteral("far"), QStringLiteral("f-pw"));
    ASSERT_TRUE(far.SignOn());
    ASSERT_TRUE(WaitUntil([&] {
        for (const TRoomItem& r : far.Rooms)
            if (r.RoomID == 9)
                return true;
        return false;
    }));
    for (const TRoomItem& r : far.Rooms) {
        if (r.RoomID != 9)
            continue;
        EXPECT_EQ(r.RoomName, QStringLiteral("陈老师的课程"));
        // The table holds local times without a zone, so the expected value is made from the same
        // wall clock and not from seconds since the epoch.
        EXPECT_EQ(r.SVBeginTime, static_cast<quint32>(TRoomItem::WallClockSeconds(start)));
        EXPECT_EQ(r.SVEndTime, static_cast<quint32>(TRoomItem::WallClockSeconds(end)));
        // The present time lies between start and end, as set up above.
        EXPECT_TRUE(r.IsHaveCourse());
    }
    EXPECT_TRUE(far.Enter(9)); // the teacher's department
}

// Creating a database must either succeed completely or leave nothing behind. Each row stops it at
// a different point, and the end of the test does the same for opening and loading.
TEST(ServerStoreMakeTest, RefusesWhatItCannotMakeWhole) {
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("old.db"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte is enough to recognise the file afterwards: its size must still be 1, which shows
    // that a refused creation did not touch it.
    file.write("x");
    file.close();
    // The last row slips a relation to "ghost", who is no user, into data that is otherwise good.
    // The mistake lies in the contents, so the schema and the JSON are in order and the creation
    // must still be undone.
    struct Case {
        const char* what;
        QString fileName;
        QString sqlDir;
        QByteArray data;
    } const cases[] = {
        {"file exists", existing, SqlDir(), ServerTestData()},
        {"no schema", dir.filePath(QStringLiteral("a.db")), dir.filePath(QStringLiteral("none")),
         ServerTestData()},
        {"not JSON", dir.filePath(QStringLiteral("b.db")), SqlDir(), QByteArrayLiteral("{")},
        {"bad relation", dir.filePath(QStringLiteral("c.db")), SqlDir(),
         QByteArray(ServerTestData())
             .replace("\"rooms\":", "\"relations\":[{\"expertid\":\"wang\",\"custid\":"
                                    "\"ghost\"}],\"rooms\":")},
    };
    for (const Case& c : cases) {
        TServerStore store;
        QString error;
        EXPECT_FALSE(store.CreateFromData(c.fileName, c.sqlDir, c.data, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_FALSE(store.IsOpen()) << c.what;
        // A file made during the failed attempt must have been removed. The existing one is left
        // out, since it has to stay.
        if (c.fileName != existing) {
            EXPECT_FALSE(QFile::exists(c.fileName)) << c.what;
        }
    }
    EXPECT_EQ(QFileInfo(existing).size(), 1);

    // Opening needs the tables.
    TServerStore store;
    QString error;
    // SQLite by itself would create an empty database for a missing file, so success here would
    // hide a wrong path.
    EXPECT_FALSE(store.Open(dir.filePath(QStringLiteral("missing.db")), &error));
    // The file exists, but its single byte is no database with the needed tables.
    EXPECT_FALSE(store.Open(existing, &error));
    TDirectory directory;
    TFileShareList files;
    // Neither attempt to open has succeeded, and loading must report that as a failure.
    EXPECT_FALSE(store.Load(directory, files, &error));
}

// --- what the CRM changes while the server runs ------------------------------

namespace {

// Sends an SMS to count numbers; returns the answer's ok and balance.
std::pair<bool, int> SendSms(TRawPeer& peer, int count) {
    QStringList numbers;
    // Makes different numbers of the usual length: a count of 2 gives 13800001000 and 13800001001.
    // They differ so that each one is a separate message to be paid for.
    for (int i = 0; i < count; ++i)
        numbers.append(QStringLiteral("1380000%1").arg(1000 + i));
    TJsonWriter sms;
    sms.AddString("touserlist", numbers.join(QLatin1Char(',')))
        .AddString("content", QStringLiteral("短信"));
    peer.Send(PN_PhoneMessage, sms);
    const std::optional<QString> answer = peer.Take(PN_PhoneMessage);
    // A balance of -1 keeps a missing answer apart from a refusal, for which the tests expect the
    // real balance.
    if (!answer)
        return {false, -1};
    // The ok field is read as text here and compared with "true". The balance is returned for
    // refusals too, so the tests can see that nothing was deducted.
    return {S(*answer, "ok") == QLatin1String("true"), I(*answer, "smscount")};
}

} // namespace

// The same kind of changes as in the restart test, but the server keeps running. It must look at
// the account's row again at each login and not rely on what it loaded.
TEST_F(ServerStoreTest, AccountRowsChangedByTheCrmHoldAtTheNextLoginWithoutARestart) {
    // zhang has logged in once before he is barred, so the server already knows him and must still
    // notice the change.
    Peer(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    Sql(QStringLiteral("UPDATE t_operator SET UseFlag = 0 WHERE OperID = 'zhang'"));
    Sql(QStringLiteral("UPDATE t_operator SET UseFlag = 1 WHERE OperID = 'barred'"));
    Sql(QStringLiteral("UPDATE t_operator SET password = 'neu-pw' WHERE OperID = 'li'"));
    Sql(QStringLiteral("UPDATE t_operator SET password = '' WHERE OperID = 'wang'"));
    Sql(QStringLiteral("DELETE FROM t_operator WHERE OperID = 'far'"));
    Sql(QStringLiteral(
        "UPDATE t_operator SET EnumModule = '2,8,11', OperName = '陈主任', Type = 3, "
        "SmsNum = 7 WHERE OperID = 'chen'"));
    // An emptied field does not count as a new password: wang's old one still works, and an empty
    // one is refused with 5. A deleted account looks just like an unknown one.
    struct Case {
        const char* user;
        const char* password;
        int errorid;
    } const cases[] = {
        {"zhang", "z-pw", 6},                       // barred in the CRM
        {"barred", "x-pw", 0},                      // allowed again
        {"li", "l-pw", 5},                          // password reset in the CRM
        {"li", "neu-pw", 0},   {"wang", "w-pw", 0}, // an emptied password lets nobody in
        {"wang", "", 5},       {"far", "f-pw", 5},  // deleted in the CRM
    };
    for (const Case& c : cases) {
        TRawPeer peer(FServer->Port());
        ASSERT_TRUE(peer.WaitConnected());
        EXPECT_EQ(peer.Login(QString::fromUtf8(c.user), QString::fromUtf8(c.password)), c.errorid)
            << c.user << " / " << c.password;
    }
    // Four fields of chen's row were changed at once, and the answer to his next login must carry
    // all of them.
    const QString chen = LoginAnswer(QStringLiteral("chen"), QStringLiteral("c-pw"));
    EXPECT_EQ(S(chen, "enummodule"), QStringLiteral("2,8,11"));
    EXPECT_EQ(S(chen, "nickname"), QStringLiteral("陈主任"));
    EXPECT_EQ(I(chen, "usertype"), 3);
    EXPECT_EQ(I(chen, "phonemescount"), 7);
}

// Server and CRM both write the same balance. Each send must start from what the table holds at
// that moment, or one side's change would be lost.
TEST_F(ServerStoreTest, SmsTopUpsWrittenByTheCrmBetweenSendsAreKept) {
    TRawPeer& li = Peer(QStringLiteral("li"), QStringLiteral("l-pw")); // balance 1
    // The balance of 1 less one number leaves 0, so the next send must be refused and leave it
    // there.
    EXPECT_EQ(SendSms(li, 1), std::make_pair(true, 0));
    EXPECT_EQ(SendSms(li, 1), std::make_pair(false, 0));
    // The CRM's top-up, written while li stays logged in.
    Sql(QStringLiteral("UPDATE t_operator SET SmsNum = SmsNum + 5 WHERE OperID = 'li'"));
    // The top-up adds to what the table holds, so it also shows that the server wrote its 0 there:
    // 0 + 5 - 2 = 3.
    EXPECT_EQ(SendSms(li, 2), std::make_pair(true, 3));
    // Four numbers against a balance of 3: the send is refused as a whole and none of the 3 is
    // used.
    EXPECT_EQ(SendSms(li, 4), std::make_pair(false, 3));
    Sql(QStringLiteral("UPDATE t_operator SET SmsNum = SmsNum + 10 WHERE OperID = 'li'"));
    // 3 + 10 - 3 = 10. Starting from the server's older figure of 3 would have given 0 instead.
    EXPECT_EQ(SendSms(li, 3), std::make_pair(true, 10));
    EXPECT_EQ(Sql(QStringLiteral("SELECT SmsNum FROM t_operator WHERE OperID = 'li'")).toInt(), 10);
    // Kept across a restart too.
    Start();
    EXPECT_EQ(I(LoginAnswer(QStringLiteral("li"), QStringLiteral("l-pw")), "phonemescount"), 10);
}

// Two successful logins must raise the counter by two, while a wrong password and a barred account
// must leave it alone.
TEST_F(ServerStoreTest, EachLoginIsCountedAndItsTimeNoted) {
    // COALESCE turns the NULL of an account that has not logged in yet into 0.
    EXPECT_EQ(Sql(QStringLiteral("SELECT COALESCE(logintimes, 0) FROM t_operator WHERE OperID = "
                                 "'wang'"))
                  .toInt(),
              0);
    // The table keeps whole seconds, so a login at 10:00:00.9 may be stored as 10:00:00 and appear
    // earlier than the moment just before it. One second of allowance takes care of that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    Peer(QStringLiteral("wang"), QStringLiteral("w-pw"));
    // The other spelling must be counted in the same row, which makes the total 2.
    Peer(QStringLiteral("WANG"), QStringLiteral("w-pw"));
    TRawPeer wrong(FServer->Port());
    ASSERT_TRUE(wrong.WaitConnected());
    EXPECT_EQ(wrong.Login(QStringLiteral("wang"), QStringLiteral("bad")), 5);
    TRawPeer barred(FServer->Port());
    ASSERT_TRUE(barred.WaitConnected());
    // The password is right, but a login that is refused must not be counted either; the row is
    // checked at the end.
    EXPECT_EQ(barred.Login(QStringLiteral("barred"), QStringLiteral("x-pw")), 6);
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT logintimes FROM t_operator WHERE OperID = 'wang'")).toInt(), 2);
    const QDateTime when = QDateTime::fromString(
        Sql(QStringLiteral("SELECT LoginDate FROM t_operator WHERE OperID = 'wang'")).toString(),
        QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // An empty or differently written time would not parse, and the comparisons below would mean
    // nothing.
    ASSERT_TRUE(when.isValid());
    EXPECT_GE(when, before);
    EXPECT_LE(when, QDateTime::currentDateTime().addSecs(1));
    EXPECT_EQ(Sql(QStringLiteral("SELECT COALESCE(logintimes, 0) FROM t_operator WHERE OperID = "
                                 "'barred'"))
                  .toInt(),
              0);
}

// The four page addresses in the login answer come from the department's row where it has them and
// from the common settings otherwise, decided for each address separately.
TEST_F(ServerStoreTest, ADepartmentsOwnServicePagesReplaceTheCommonOnes) {
    // Written by the CRM's service dialog while the server runs; an empty
    // address keeps the common page.
    Sql(QStringLiteral("INSERT INTO T_DeptService (DeptID, Quotation, Research, Knowledge, "
                       "Activities) VALUES ('D1', 'http://d1/q', '', NULL, 'http://d1/a')"));
    // For D1 the empty Research and the missing Knowledge both fall back to the common page, while
    // the other two are replaced. chen shows that a department without a row gets all four common
    // ones.
    struct Case {
        const char* user;
        const char* password;
        const char* quotation;
        const char* research;
        const char* knowledge;
        const char* activities;
    } const cases[] = {
        {"wang", "w-pw", "http://d1/q", "http://r/", "http://k/", "http://d1/a"},
        {"chen", "c-pw", "http://q/", "http://r/", "http://k/", "http://a/"}, // D2 has no row
    };
    for (const Case& c : cases) {
        const QString answer =
            LoginAnswer(QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        EXPECT_EQ(S(answer, "Quotation"), QString::fromUtf8(c.quotation)) << c.user;
        EXPECT_EQ(S(answer, "Research"), QString::fromUtf8(c.research)) << c.user;
        EXPECT_EQ(S(answer, "Knowledge"), QString::fromUtf8(c.knowledge)) << c.user;
        EXPECT_EQ(S(answer, "Activities"), QString::fromUtf8(c.activities)) << c.user;
    }
    // There is no restart in between, so the row must be read again for the next login.
    Sql(QStringLiteral("UPDATE T_DeptService SET Quotation = 'http://d1/q2' WHERE DeptID = 'D1'"));
    EXPECT_EQ(S(LoginAnswer(QStringLiteral("wang"), QStringLiteral("w-pw")), "Quotation"),
              QStringLiteral("http://d1/q2"));
}

// Builds a database from the demo data as delivered and checks with plain SQL that it makes sense:
// nothing belongs to nobody, and every staff member would see a list of customers that is his own.
TEST(ServerDemoCustomersTest, EveryStaffRoleSeesItsOwnCustomersWithFollowUps) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The schema files as shipped, with the customer tables added where the
    // CRM's schema does not have them yet.
    const QDir source(SqlDir());
    // The schema is copied to the temporary directory because tables are appended to it below; the
    // files in the source tree must stay as they are.
    for (const QString& name : source.entryList({QStringLiteral("*.sql")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(source.filePath(name), dir.filePath(name)));
    QFile crm(dir.filePath(QStringLiteral("crm-schema.sql")));
    ASSERT_TRUE(crm.open(QIODevice::Append));
    crm.write(R"(
CREATE TABLE IF NOT EXISTS t_customer (
  No INTEGER PRIMARY KEY, OperID VARCHAR(20), BOperID VARCHAR(20), Property INTEGER,
  CustName VARCHAR(60), Sex SMALLINT, Mobile1 VARCHAR(30), Phone1 VARCHAR(30), Corp VARCHAR(100),
  CorpConName VARCHAR(60), CorpMobile1 VARCHAR(30), TradeGoods VARCHAR(100), Moneys INTEGER,
  RegDate TIMESTAMP, OpenDate TIMESTAMP, IfTrade SMALLINT, IfCapiManage SMALLINT, IfStock SMALLINT,
  IfLumora SMALLINT, MarketType INTEGER, TradeMethod INTEGER, Mo INTEGER, DeptID VARCHAR(4)
);
CREATE TABLE IF NOT EXISTS t_custtrace (
  No INTEGER PRIMARY KEY, CustNo INTEGER, tracedate TIMESTAMP, tracecont VARCHAR(500)
);
)");
    // Closing writes the text out, which must happen before the store reads the schema files.
    crm.close();
    QFile data(SourceDir() + QStringLiteral("/server/demo-users.json"));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    const QString db = dir.filePath(QStringLiteral("demo.db"));
    {
        // The store lives in its own block, so it is gone before the database is opened a second
        // time below.
        TServerStore store;
        QString error;
        ASSERT_TRUE(store.CreateFromData(db, dir.path(), data.readAll(), &error))
            << error.toStdString();
    }
    // The name is kept outside the block because it is needed once more to remove the connection,
    // after the objects that use it are gone.
    const QString connection = QStringLiteral("demo-customers");
    {
        QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        sql.setDatabaseName(db);
        ASSERT_TRUE(sql.open());
        QSqlQuery q(sql);
        // Every customer belongs to a staff member of its own department,
        // every follow-up to a customer, and both departments have both.
        ASSERT_TRUE(q.exec(QStringLiteral(
            "SELECT COUNT(*) FROM t_customer c LEFT JOIN t_operator o ON o.OperID = c.BOperID "
            "WHERE o.OperID IS NULL OR o.Type = 1 OR o.DeptID <> c.DeptID")));
        ASSERT_TRUE(q.next());
        // The query counts the offenders, so 0 is the good result. The left join keeps customers
        // whose staff member does not exist; they show up with a NULL id, and Type 1 catches those
        // assigned to another customer.
        EXPECT_EQ(q.value(0).toInt(), 0);
        // The same pattern for follow-ups: only those without a customer are counted.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM t_custtrace t LEFT JOIN t_customer "
                                          "c ON c.No = t.CustNo WHERE c.No IS NULL")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
        ASSERT_TRUE(q.exec(QStringLiteral(
            "SELECT o.DeptID, COUNT(DISTINCT c.No), COUNT(DISTINCT c.BOperID) FROM t_custtrace t "
            "JOIN t_customer c ON c.No = t.CustNo JOIN t_operator o ON o.OperID = c.BOperID "
            "GROUP BY o.DeptID ORDER BY o.DeptID")));
        QStringList departments;
        // Inner joins leave out a department that has no customer with a follow-up. It would then
        // be missing from the collected names, and the comparison after the loop would fail.
        while (q.next()) {
            departments.append(q.value(0).toString());
            EXPECT_GE(q.value(1).toInt(), 2) << q.value(0).toString().toStdString();
        }
        EXPECT_EQ(departments, (QStringList{QStringLiteral("0001"), QStringLiteral("0002")}));

        // What each staff member's customer window opens with: a department
        // administrator the department, the super administrator everything,
        // anyone else their own customers and their juniors'.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT OperID, Type, DeptID FROM t_operator WHERE "
                                          "Type <> 1 ORDER BY OperID")));
        // Holds the numbers of the visible customers for each staff member, to compare the lists
        // with one another at the end.
        QMap<QString, QStringList> lists;
        while (q.next()) {
            const QString user = q.value(0).toString();
            const int type = q.value(1).toInt();
            // In these conditions o is the staff member a customer belongs to, not the one who is
            // looking. Somebody of type 3 therefore gets all customers of his department, whoever
            // looks after them.
            QString where;
            if (type == 3)
                where = QStringLiteral("o.DeptID = :dept");
            else if (type != 99)
                where =
                    QStringLiteral("(o.OperID = :user OR o.UpOperID = :user) AND o.DeptID = :dept");
            else
                where = QStringLiteral("1 = 1");
            // A query of its own, because q is still being stepped through by the outer loop.
            QSqlQuery visible(sql);
            visible.prepare(QStringLiteral("SELECT c.No FROM t_customer c JOIN t_operator o ON "
                                           "o.OperID = c.BOperID WHERE ") +
                            where + QStringLiteral(" ORDER BY c.No"));
            // Only names that occur in the statement may be bound, since a value too many makes
            // the query fail. Type 3 uses just the department and type 99 neither of the two.
            if (where.contains(QLatin1String(":user")))
                visible.bindValue(QStringLiteral(":user"), user);
            if (where.contains(QLatin1String(":dept")))
                visible.bindValue(QStringLiteral(":dept"), q.value(2).toString());
            ASSERT_TRUE(visible.exec()) << visible.lastError().text().toStdString();
            // The numbers are sorted by the query, so two people with the same customers get equal
            // lists.
            QStringList numbers;
            while (visible.next())
                numbers.append(visible.value(0).toString());
            EXPECT_FALSE(numbers.isEmpty()) << user.toStdString();
            lists.insert(user, numbers);
        }
        // The loop above checks whoever is in the table; this makes sure that the expected demo
        // accounts are among them and are not customers.
        for (const char* staff :
             {"admin", "expert01", "expert02", "expert03", "ib01", "ib02", "manager01"})
            EXPECT_TRUE(lists.contains(QString::fromUtf8(staff))) << staff;
        // A set keeps equal lists only once, so its size falls below the number of staff as soon
        // as two of them see the same customers. For the two administrators this works only
        // because there is more than one department.
        const QList<QStringList> all = lists.values();
        EXPECT_EQ(QSet<QStringList>(all.begin(), all.end()).size(), all.size())
            << "two staff members see the same customers";
    }
    QSqlDatabase::removeDatabase(connection);
}

// An instruction from wang costs zhang one message from his balance. As with sends of his own, the
// server must take it from the table's present value.
TEST_F(ServerStoreTest, InstructionSmsAreTakenFromTheBalanceTheCrmLastWrote) {
    // GetSms is what makes zhang receive wang's instructions by SMS. He never enters the room in
    // this test, so the charge depends on this relation alone.
    Sql(QStringLiteral(
        "INSERT INTO t_userrel (expertid, custid, GetSms) VALUES ('wang', 'zhang', 1)"));
    Start();
    // A raw peer, so that the news of a reduced balance can be waited for as a single message.
    TRawPeer& zhang = Peer(QStringLiteral("zhang"), QStringLiteral("z-pw")); // balance 20
    TProbeClient& wang = Client(QStringLiteral("wang"), QStringLiteral("w-pw"));
    ASSERT_TRUE(wang.SignOn());
    ASSERT_TRUE(wang.Enter(1));
    // Reads the database file each time and not the server's memory, because the point is what was
    // written there.
    const auto balance = [&] {
        return Sql(QStringLiteral("SELECT SmsNum FROM t_operator WHERE OperID = 'zhang'")).toInt();
    };
    wang.SendInstruction(1, QStringLiteral("买入"));
    ASSERT_TRUE(zhang.Take(PN_DecreaseCmsCount));
    // 20 less the one instruction.
    EXPECT_EQ(balance(), 19);
    // The CRM empties the balance while zhang stays logged in: no SMS, and
    // the server's older figure is not written back.
    Sql(QStringLiteral("UPDATE t_operator SET SmsNum = 0 WHERE OperID = 'zhang'"));
    wang.SendInstruction(1, QStringLiteral("卖出"));
    // Nothing may come, so the whole waiting time passes; a shorter limit than usual is given for
    // that.
    EXPECT_FALSE(zhang.Take(PN_DecreaseCmsCount, 1000));
    EXPECT_EQ(balance(), 0);
    Sql(QStringLiteral("UPDATE t_operator SET SmsNum = SmsNum + 2 WHERE OperID = 'zhang'"));
    wang.SendInstruction(1, QStringLiteral("平仓"));
    ASSERT_TRUE(zhang.Take(PN_DecreaseCmsCount));
    // 0 + 2 - 1 = 1. Had the server gone on from its own 19, the result would have been 18.
    EXPECT_EQ(balance(), 1);
    // The server's memory must agree with the table after it has taken over the CRM's figure.
    EXPECT_EQ(FServer->Directory().FindUser(QStringLiteral("zhang"))->PhoneMesCount, 1);
}
