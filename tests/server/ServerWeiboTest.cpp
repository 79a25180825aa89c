// Which login answers carry the microblog application's key and the
// official account's token pair: the official account posts in the
// service's name, so its pair goes only to those allowed to post there.

#include "RawPeer.h"

#include <CentralServer.h>
#include <JsonWriter.h>
#include <PathInfo.h>
#include <Permissions.h>
#include <ProtocolNumbers.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <UserAccount.h>
#include <gtest/gtest.h>

namespace {

// These four must stay equal to the "service" values in WeiboTestData. They all differ, so an
// answer with two members swapped fails the comparison.
const QString AppKey = QStringLiteral("app-key-1");
const QString AppSecret = QStringLiteral("app-secret-2");
const QString OfficialToken = QStringLiteral("official-token-3");
const QString OfficialSecret = QStringLiteral("official-secret-4");

// Every account's password is "pw".
QByteArray WeiboTestData() {
    // The user ids are repeated in the table of the login test, so both must change together.
    // "cust90blank" has blanks around its 90, while "cust" has 190, 900 and 9 but no entry that is
    // exactly 90.
    return QByteArrayLiteral(R"({
  "service": {
    "systemappkey": "app-key-1", "systemappsecret": "app-secret-2",
    "systemoauth_token": "official-token-3", "systemoauth_token_secret": "official-secret-4"
  },
  "users": [
    {"userid": "cust90", "password": "pw", "usertype": 1, "deptid": "D1", "enummodule": "8,90"},
    {"userid": "cust90blank", "password": "pw", "usertype": 1, "deptid": "D1", "enummodule": "8, 90 ,89"},
    {"userid": "cust", "password": "pw", "usertype": 1, "deptid": "D1", "enummodule": "8,190,900,9"},
    {"userid": "custnone", "password": "pw", "usertype": 1, "deptid": "D1"},
    {"userid": "expert", "password": "pw", "usertype": 2, "deptid": "D1", "enummodule": "8"},
    {"userid": "admin3", "password": "pw", "usertype": 3, "deptid": "D1"},
    {"userid": "admin99", "password": "pw", "usertype": 99, "deptid": "HQ"},
    {"userid": "ibteach", "password": "pw", "usertype": 4, "deptid": "D1", "ibteach": true},
    {"userid": "ib90", "password": "pw", "usertype": 4, "deptid": "D1", "enummodule": "90"},
    {"userid": "ib", "password": "pw", "usertype": 4, "deptid": "D1", "enummodule": "8"}
  ]
})");
}

class ServerWeiboTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The filter rules apply to the whole process and are not put back by TearDown.
        QLoggingCategory::setFilterRules(
            QStringLiteral("lumora.server.info=false\nlumora.protocol.info=false"));
        ASSERT_TRUE(FDir.isValid());
        PathInfo().SetDataDir(FDir.path());
        PathInfo().SetProgramDir(FDir.path());
        QString error;
        ASSERT_TRUE(FServer.Directory().LoadJson(WeiboTestData(), &error)) << error.toStdString();
        // Port 0 lets the system pick a free port, which LoginAnswer then asks the server for.
        ASSERT_TRUE(FServer.Listen(QHostAddress::LocalHost, 0))
            << FServer.ErrorString().toStdString();
    }
    void TearDown() override {
        // The paths set through PathInfo() would otherwise outlast the test and point a later one
        // at a directory that FDir has already removed.
        PathInfo().SetDataDir(QString());
        PathInfo().SetProgramDir(QString());
    }

    // The login answer's object; empty when the login failed.
    QJsonObject LoginAnswer(const QString& userId) {
        // The peer is local, so each call logs in over a connection of its own.
        TRawPeer peer(FServer.Port());
        // ASSERT cannot be used in a function that returns a value, so a failed connection is
        // recorded here and the code goes on.
        EXPECT_TRUE(peer.WaitConnected());
        TJsonWriter login;
        login.AddString("userid", userId).AddString("userpwd", QStringLiteral("pw"));
        peer.Send(PN_Login, login);
        const std::optional<QString> answer = peer.Take(PN_Login);
        if (!answer)
            return {};
        // Text that is not valid JSON also ends up as an empty object, since fromJson then returns
        // a null document.
        return QJsonDocument::fromJson(answer->toUtf8()).object();
    }

    // Members are destroyed in reverse order, so declaring FDir before FServer keeps the directory
    // in place until the server is gone.
    QTemporaryDir FDir;
    TCentralServer FServer;
};

TEST_F(ServerWeiboTest, OnlyThoseAllowedToPostReceiveTheMicroblogValues) {
    struct Case {
        const char* user;
        bool appKey;   // systemappkey / systemappsecret
        bool official; // systemoauth_token / systemoauth_token_secret
    };
    // Customers need module 90 for either pair, whereas the expert gets both with module 8 alone.
    // The type 4 accounts separate the two rights: "ibteach" has both through its flag, "ib90"
    // gets the application key but not the official token, and "ib" gets neither.
    const Case cases[] = {
        {"cust90", true, true},     {"cust90blank", true, true}, {"cust", false, false},
        {"custnone", false, false}, {"expert", true, true},      {"admin3", true, true},
        {"admin99", true, true},    {"ibteach", true, true},     {"ib90", true, false},
        {"ib", false, false},
    };
    const char* keys[] = {"systemappkey", "systemappsecret", "systemoauth_token",
                          "systemoauth_token_secret"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        const QJsonObject answer = LoginAnswer(QString::fromLatin1(c.user));
        // The default of -1 matters: toInt() without it gives 0 for a missing errorid, and a login
        // that got no answer would pass as a success.
        ASSERT_EQ(answer.value(QLatin1String("errorid")).toInt(-1), 0);
        // The wire keeps the same members for everybody, empty or not.
        for (const char* key : keys)
            EXPECT_TRUE(answer.contains(QLatin1String(key))) << key;
        // A missing member would also read as an empty string here, and Qt treats null and empty
        // strings as equal. The contains() checks above are what tell the two apart.
        const auto value = [&](const char* key) {
            return answer.value(QLatin1String(key)).toString();
        };
        EXPECT_EQ(value("systemappkey"), c.appKey ? AppKey : QString());
        EXPECT_EQ(value("systemappsecret"), c.appKey ? AppSecret : QString());
        EXPECT_EQ(value("systemoauth_token"), c.official ? OfficialToken : QString());
        EXPECT_EQ(value("systemoauth_token_secret"), c.official ? OfficialSecret : QString());
    }
}

TEST_F(ServerWeiboTest, AnAccountChangedWhileRunningIsJudgedAtItsNextLogin) {
    // The pointer leads to the server's own account record, so setting the flag below takes effect
    // without reloading the directory.
    TUserAccount* ib = FServer.Directory().FindUser(QStringLiteral("ib"));
    ASSERT_NE(ib, nullptr);
    // This first login shows that the token is withheld before the change, so the second result
    // can only come from the flag.
    EXPECT_TRUE(LoginAnswer(QStringLiteral("ib"))
                    .value(QLatin1String("systemoauth_token"))
                    .toString()
                    .isEmpty());
    ib->IBTeach = true;
    EXPECT_EQ(
        LoginAnswer(QStringLiteral("ib")).value(QLatin1String("systemoauth_token")).toString(),
        OfficialToken);
}

TEST(MicroblogPermissionTest, TheModuleIsMatchedAsAWholeEntry) {
    struct Case {
        const char* modules;
        bool holds;
    };
    // Commas and blanks both separate entries, so "8 90" holds. "190,900" contains the digits 90
    // only inside longer entries, and "9,0" would match only if the separators were stripped.
    const Case cases[] = {
        {"90", true},   {"8,90", true},     {"90,8", true}, {" 90 ", true},
        {"8 90", true}, {"190,900", false}, {"9,0", false}, {"", false},
    };
    for (const Case& c : cases) {
        TUserAccount customer;
        // The three checks are expected to agree because the account is a customer. For other
        // types they may differ, as "ib90" in the login table shows.
        customer.UserType = TPermissions::Customer;
        customer.EnumModule = QString::fromLatin1(c.modules);
        EXPECT_EQ(TPermissions::HasMicroblogModule(customer), c.holds) << c.modules;
        EXPECT_EQ(TPermissions::MayPostOfficially(customer), c.holds) << c.modules;
        EXPECT_EQ(TPermissions::MayPostToMicroblog(customer), c.holds) << c.modules;
    }
}

} // namespace
