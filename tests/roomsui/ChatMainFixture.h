#pragma once

// A room list page on a real client object: frames the server would send go
// in through the client's dispatcher, frames the page sends are collected
// from the client's frame sink. History goes to a real SQLite file.

#include "TestSupport.h"

#include <DataManage.h>
#include <JsonObject.h>
#include <PathInfo.h>
#include <ProtocolData.h>
#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <ZelAppClient.h>
#include <frmChat.h>
#include <frmChatMain.h>
#include <frmHintNotice.h>
#include <gtest/gtest.h>
#include <memory>

struct TSentFrame {
    int Protocol = 0;
    QString Data;
    // One key of the message object as text.
    QString S(const char* key) const {
        TJsonDocument doc(Data);
        return doc.Root().S(QLatin1StringView(key));
    }
    qint64 I(const char* key) const {
        TJsonDocument doc(Data);
        return doc.Root().I(QLatin1StringView(key));
    }
};

class ChatMainFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        PathInfo().SetProgramDir(FDir.path());
        PathInfo().SetDataDir(FDir.path());
        TfrmHintNotice::SetIntervals(1, 60000);
        FClient = std::make_unique<TZelAppClient>();
        FClient->SetFrameSink([this](const QString& frame) {
            TSentFrame sent;
            int version = 0;
            if (ResolveProtocolData(frame, sent.Protocol, sent.Data, version))
                FSent.push_back(sent);
        });
        SignIn(QStringLiteral("cust01"), 1);
    }

    void TearDown() override {
        FPage.reset();
        FHistory.reset();
        FClient.reset();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmHintNotice*>(w))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TfrmHintNotice::SetIntervals(0, 0);
        PathInfo().SetProgramDir(QString());
        PathInfo().SetDataDir(QString());
    }

    void SignIn(const QString& userId, int userType) {
        FClient->MeInfo.UserId = userId;
        FClient->MeInfo.NickName = QStringLiteral("我自己");
        FClient->MeInfo.UserType = userType;
        FClient->MeInfo.Deptid = QStringLiteral("0001");
    }

    // The page, shown, after a positive sign-on answer and the given rooms.
    TfrmChatMain& Page(const QJsonArray& rooms = DefaultRooms()) {
        FHistory = std::make_unique<TDataManage>();
        FHistory->SetUserID(FClient->MeInfo.UserId);
        FPage = std::make_unique<TfrmChatMain>(FClient.get(), FHistory.get());
        FPage->resize(1200, 800);
        FPage->show();
        Receive(10001, QJsonObject{{"ok", true}});
        Receive(10009, QJsonObject{{"roomlist", rooms}});
        return *FPage;
    }

    static QJsonObject RoomJson(int id, const QString& name, const QString& owner, bool needPwd,
                                const QString& backList = QString()) {
        return QJsonObject{{"roomid", id},
                           {"roomname", name},
                           {"usercount", 3},
                           {"createtime", "2024-03-01 09:00:00"},
                           {"createuser", owner},
                           {"nickname", "王老师"},
                           {"needpwd", needPwd},
                           {"roommark", "描述"},
                           {"roomdeptid", "0001"},
                           {"backlist", backList},
                           {"assistantlist", "|ib01|"},
                           {"isonline", false},
                           {"svbegintime", 0},
                           {"svendtime", 0}};
    }
    static QJsonArray DefaultRooms() {
        return QJsonArray{RoomJson(1, "王老师的互动区", "expert01", false),
                          RoomJson(2, "VIP&会员", "expert02", true),
                          RoomJson(3, "黑名单房间", "expert01", false, "|x|CUST01|")};
    }

    void Receive(int protocol, const QJsonObject& data) {
        FClient->DoReceiveData(
            nullptr, MakeProtocolData(protocol, QString::fromUtf8(QJsonDocument(data).toJson(
                                                    QJsonDocument::Compact))));
    }

    // The entry answer for a member.
    void Entered(int roomId, const QString& userId, const QString& nick, int userType,
                 const QString& owner = QStringLiteral("expert01"), int count = 4) {
        Receive(10005, QJsonObject{{"ok", true},
                                   {"userid", userId},
                                   {"username", nick},
                                   {"usertype", userType},
                                   {"sex", 0},
                                   {"roomid", roomId},
                                   {"roomdeptid", "0001"},
                                   {"createuser", owner},
                                   {"assistantlist", "|ib01|"},
                                   {"backlist", ""},
                                   {"notice", "<DIV>欢迎光临</DIV>"},
                                   {"isonline", false},
                                   {"usercount", count},
                                   {"info", ""}});
    }

    // Enters a room as the signed-in user and completes the entry.
    TfrmChat* EnterAndJoin(int roomId) {
        EXPECT_TRUE(FPage->SelectRoom(roomId));
        FPage->EnterSelectedRoom();
        Entered(roomId, FClient->MeInfo.UserId, FClient->MeInfo.NickName, FClient->MeInfo.UserType);
        return FPage->FindRoomForm(roomId);
    }

    void Message(int roomId, const QString& from, int fromType, const QString& nick,
                 const QString& content, bool alone = false, const QString& to = QString(),
                 bool history = false, const QString& font = DefaultFont(),
                 const QString& imgData = QString()) {
        QJsonObject d{{"roomid", roomId},
                      {"deptid", "0001"},
                      {"fromuser", from},
                      {"touser", to},
                      {"fromusertype", fromType},
                      {"fromnickname", nick},
                      {"createdate", "2024-03-01 10:00:00"},
                      {"content", content},
                      {"font", font},
                      {"imgdata", imgData},
                      {"isalone", alone}};
        if (history)
            d.insert("Ishistory", true);
        Receive(10006, d);
    }
    static QString DefaultFont() {
        return QStringLiteral(
            R"({"name":"宋体","size":12,"color":0,"bold":false,"italic":false,"underline":false})");
    }

    std::vector<TSentFrame> Sent(int protocol) const {
        std::vector<TSentFrame> out;
        for (const TSentFrame& f : FSent)
            if (f.Protocol == protocol)
                out.push_back(f);
        return out;
    }

    // Visible boxes of the page.
    QList<QMessageBox*> Boxes() const {
        QList<QMessageBox*> out;
        for (QMessageBox* box : FPage->findChildren<QMessageBox*>())
            if (box->isVisible())
                out << box;
        return out;
    }
    QStringList BoxTexts() const {
        QStringList out;
        for (QMessageBox* box : Boxes())
            out << box->windowTitle() + u'|' + box->text();
        return out;
    }

    int RowCount(const QString& table) {
        QSqlQuery q(FHistory->GetAdoCon());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table));
        return q.next() ? q.value(0).toInt() : -1;
    }
    QString LastContent(const QString& table) {
        QSqlQuery q(FHistory->GetAdoCon());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT Content FROM ") + table +
                           QStringLiteral(" ORDER BY ID DESC LIMIT 1")));
        return q.next() ? q.value(0).toString() : QString();
    }

    QTemporaryDir FDir;
    std::unique_ptr<TZelAppClient> FClient;
    std::unique_ptr<TDataManage> FHistory;
    std::unique_ptr<TfrmChatMain> FPage;
    std::vector<TSentFrame> FSent;
};
