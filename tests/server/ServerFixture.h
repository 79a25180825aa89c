#pragma once

#include "ProbeClient.h"
#include "RawPeer.h"

#include <CentralServer.h>
#include <PathInfo.h>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Accounts and rooms of the server tests:
//   D1: wang (expert, owns rooms 1 and 2), zhang and li (customers),
//       asst (CTA-IB agent, assistant of room 1), blocked (customer, on room 1's
//       black list), boss (department administrator), barred (disabled)
//   D2: chen (expert, owns room 3), far (customer)
//   HQ: root (super administrator)
// Room 2 needs the password "vip".
inline QByteArray ServerTestData() {
    return QByteArrayLiteral(R"({
  "service": {
    "Quotation": "http://q/", "Research": "http://r/", "Knowledge": "http://k/", "Activities": "http://a/",
    "ftphost": "127.0.0.1", "ftpport": 2121, "ftpuser": "ftp-user", "ftppwd": "ftp-secret", "ftprootdir": "/up",
    "imagewebroot": "http://img/", "filewebroot": "http://files/", "friendlistwebroot": "http://heads/",
    "systemnotice": "系统公告", "deptnotices": {"D1": "一部公告"}
  },
  "users": [
    {"userid": "wang", "password": "w-pw", "nickname": "王老师", "usertype": 2, "sex": 0, "deptid": "D1",
     "deptname": "一部", "phonenum": "13800000001", "enummodule": "2,8", "phonemescount": 100},
    {"userid": "zhang", "password": "z-pw", "nickname": "张三", "usertype": 1, "sex": 1, "deptid": "D1",
     "deptname": "一部", "phonenum": "13900000001", "enummodule": "8", "phonemescount": 20},
    {"userid": "li", "password": "l-pw", "nickname": "李四", "usertype": 1, "deptid": "D1", "phonemescount": 1},
    {"userid": "asst", "password": "a-pw", "nickname": "小助理", "usertype": 4, "deptid": "D1"},
    {"userid": "blocked", "password": "b-pw", "nickname": "捣乱者", "usertype": 1, "deptid": "D1"},
    {"userid": "boss", "password": "boss-pw", "nickname": "赵经理", "usertype": 3, "deptid": "D1"},
    {"userid": "barred", "password": "x-pw", "usertype": 1, "deptid": "D1", "disabled": true},
    {"userid": "chen", "password": "c-pw", "nickname": "陈老师", "usertype": 2, "deptid": "D2"},
    {"userid": "far", "password": "f-pw", "nickname": "远方", "usertype": 1, "deptid": "D2"},
    {"userid": "root", "password": "r-pw", "nickname": "系统管理员", "usertype": 99, "deptid": "HQ"}
  ],
  "rooms": [
    {"roomid": 1, "roomname": "王老师的互动区", "deptid": "D1", "createuser": "wang",
     "assistantlist": "|asst|", "backlist": "|blocked|", "notice": "欢迎", "createtime": "2024-01-01 09:00:00"},
    {"roomid": 2, "roomname": "VIP区", "deptid": "D1", "createuser": "wang", "roompwd": "vip"},
    {"roomid": 3, "roomname": "陈老师的互动区", "deptid": "D2", "createuser": "chen"}
  ]
})");
}

// A server on a free loopback port with the test data, and the option file
// that points every client at it.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set QT_LOGGING_RULES to see the server's log lines.
        QLoggingCategory::setFilterRules(
            QStringLiteral("lumora.server.info=false\nlumora.protocol.info=false"));
        ASSERT_TRUE(FDir.isValid());
        PathInfo().SetDataDir(FDir.path());
        PathInfo().SetProgramDir(FDir.path());
        QString error;
        ASSERT_TRUE(FServer.Directory().LoadJson(ServerTestData(), &error)) << error.toStdString();
        FServer.SetLimits(Limits());
        ASSERT_TRUE(FServer.Listen(QHostAddress::LocalHost, 0))
            << FServer.ErrorString().toStdString();
        QFile ini(PathInfo().ConfigFile());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Server]\r\nHost=127.0.0.1\r\nPort=%1\r\n")
                      .arg(FServer.Port())
                      .toLatin1());
    }

    void TearDown() override {
        FClients.clear();
        FPeers.clear();
        PathInfo().SetDataDir(QString());
        PathInfo().SetProgramDir(QString());
    }

    virtual TSessionLimits Limits() const { return TSessionLimits{}; }

    // A real client for the account; not yet logged in.
    TProbeClient& Client(const QString& userId, const QString& password) {
        FClients.push_back(std::make_unique<TProbeClient>(userId, password));
        return *FClients.back();
    }
    // A real client, logged in (the test stops when that fails).
    TProbeClient& LoggedIn(const QString& userId, const QString& password) {
        TProbeClient& client = Client(userId, password);
        EXPECT_EQ(client.Login(), 0) << "login of " << userId.toStdString();
        return client;
    }
    // A client that has signed on and entered the room.
    TProbeClient& InRoom(const QString& userId, const QString& password, int roomId,
                         const QString& roomPassword = QString()) {
        TProbeClient& client = LoggedIn(userId, password);
        EXPECT_TRUE(client.SignOn());
        EXPECT_TRUE(client.Enter(roomId, roomPassword))
            << userId.toStdString() << " entering " << roomId;
        return client;
    }

    // A raw connection for frames the client object cannot send.
    TRawPeer& Peer() {
        FPeers.push_back(std::make_unique<TRawPeer>(FServer.Port()));
        EXPECT_TRUE(FPeers.back()->WaitConnected());
        return *FPeers.back();
    }
    TRawPeer& PeerLoggedIn(const QString& userId, const QString& password) {
        TRawPeer& peer = Peer();
        EXPECT_EQ(peer.Login(userId, password), 0) << "login of " << userId.toStdString();
        return peer;
    }

    QTemporaryDir FDir;
    TCentralServer FServer;
    std::vector<std::unique_ptr<TProbeClient>> FClients;
    std::vector<std::unique_ptr<TRawPeer>> FPeers;
};
