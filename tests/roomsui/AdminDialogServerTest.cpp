// The room dialogs of two administrators against a real lumora-server: rooms
// created at the same time, each operator told only of his own, and an edit
// that must not lose the password of a room just created.

#include "ServerProcess.h"

#include <PathInfo.h>
#include <QApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <RoomDialogs.h>
#include <RoomItem.h>
#include <TestSupport.h>
#include <ZelAppClient.h>
#include <frmAdminCreateRoom.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// One signed-on user with his own window and what his client was told.
struct TOperator {
    TZelAppClient Client;
    QWidget Window;
    std::vector<std::unique_ptr<TRoomItem>> Created; // every create answer's record
    QString EditedPwd;                               // the last edit answer's password
    bool Edited = false;
    int LoginError = -1;
    bool SignedOn = false;

    TOperator(quint16 port, const QString& id) {
        Client.SetServerAddress(QStringLiteral("127.0.0.1"), port);
        Client.MeInfo.UserId = id;
        Client.MeInfo.UserPwd = QStringLiteral("demo123");
        Client.OnLogin = [this](TZelAppClient*, int error) { LoginError = error; };
        Client.OnConnect = [this](TZelAppClient*, bool ok) { SignedOn = ok; };
        Client.OnAddRoomItem = [](TZelAppClient*, std::unique_ptr<TRoomItem>) {};
        // Wired as the main window does: the dialogs first, then the list.
        Client.OnCreateRoom = [this](TZelAppClient* c, std::unique_ptr<TRoomItem> room,
                                     const QString& error) {
            DoCreateRoomAnswer(c, room.get(), error, &Window);
            if (room)
                Created.push_back(std::move(room));
        };
        Client.OnEditRoom = [this](TZelAppClient*, const TRoomItem* room, const QString&) {
            Edited = room != nullptr;
            if (room)
                EditedPwd = room->RoomPwd;
        };
    }
    bool Start() {
        Client.Login();
        if (!WaitUntil([&] { return LoginError == 0; }, 10000))
            return false;
        Client.Connect();
        return WaitUntil([&] { return SignedOn; }, 10000);
    }
    // The texts of the message boxes shown over his window.
    QStringList Boxes() const {
        QApplication::processEvents();
        QStringList texts;
        for (QMessageBox* box : Window.findChildren<QMessageBox*>())
            if (box->isVisible())
                texts << box->text();
        return texts;
    }
    const TRoomItem* Room(const QString& name) const {
        for (const auto& r : Created)
            if (r->RoomName == name)
                return r.get();
        return nullptr;
    }
};

class AdminDialogServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.protocol.info=false"));
        ASSERT_TRUE(FDir.isValid());
        PathInfo().SetDataDir(FDir.path());
        PathInfo().SetProgramDir(FDir.path());
        QString error;
        FServer = TServerProcess::StartDemo(FDir.path(), &error);
        ASSERT_TRUE(FServer) << error.toStdString();
    }
    void TearDown() override {
        if (HasFailure() && FServer)
            std::cerr << "server log:\n" << FServer->Log().toStdString();
        FOperators.clear();
        FServer.reset();
        PathInfo().SetDataDir(QString());
        PathInfo().SetProgramDir(QString());
    }
    TOperator& Operator(const QString& id, int userType, const QString& dept) {
        FOperators.push_back(std::make_unique<TOperator>(FServer->Port(), id));
        TOperator& op = *FOperators.back();
        EXPECT_TRUE(op.Start()) << id.toStdString();
        // The dialogs read the user's type and department as signed on.
        EXPECT_EQ(op.Client.MeInfo.UserType, userType);
        op.Client.MeInfo.Deptid = dept;
        return op;
    }

    QTemporaryDir FDir;
    std::unique_ptr<TServerProcess> FServer;
    std::vector<std::unique_ptr<TOperator>> FOperators;
};

TEST_F(AdminDialogServerTest, TwoAdministratorsCreateAtOnceEachToldOfHisOwn) {
    TOperator& manager = Operator(QStringLiteral("manager01"), 3, QStringLiteral("0001"));
    TOperator& admin = Operator(QStringLiteral("admin"), 99, QString());

    QPointer<TfrmCreateRoom> m = CreateNewRoom(&manager.Window, &manager.Client, 3);
    QPointer<TfrmCreateRoom> a = CreateNewRoom(&admin.Window, &admin.Client, 99);
    auto* md = qobject_cast<TfrmAdminCreateRoom*>(m.data());
    auto* ad = qobject_cast<TfrmAdminCreateRoom*>(a.data());
    ASSERT_TRUE(md && ad);
    md->EdtName->setText(QStringLiteral("经理的房间"));
    md->EdtPwd->setText(QStringLiteral("mpw1"));
    md->EdtCreateUserName->setText(QStringLiteral("expert01"));
    ad->EdtName->setText(QStringLiteral("总部的房间"));
    ad->EdtCreateUserName->setText(QStringLiteral("expert02"));
    ad->EdtDeptId->setText(QStringLiteral("0001"));
    md->BtnOk->click();
    ad->BtnOk->click();

    // Both rooms reach both administrators; each dialog ends with its own.
    ASSERT_TRUE(
        WaitUntil([&] { return manager.Created.size() == 2 && admin.Created.size() == 2; }, 10000));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m.isNull());
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(manager.Boxes(), QStringList{QStringLiteral("创建互动区[经理的房间]成功！")});
    EXPECT_EQ(admin.Boxes(), QStringList{QStringLiteral("创建互动区[总部的房间]成功！")});

    // The operator's record keeps the password he chose; the server's
    // answer is read first, so a server that sends it wins.
    const TRoomItem* room = manager.Room(QStringLiteral("经理的房间"));
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->NeedPwd);
    EXPECT_EQ(room->RoomPwd, QStringLiteral("mpw1"));
    // Another administrator of the room is given it by the server.
    const TRoomItem* seen = admin.Room(QStringLiteral("经理的房间"));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->RoomPwd, QStringLiteral("mpw1"));

    // Editing the new room at once, name only: the password survives.
    QPointer<TfrmCreateRoom> edit = EditRoom(&manager.Window, &manager.Client, 3, *room);
    ASSERT_FALSE(edit.isNull());
    edit->EdtName->setText(QStringLiteral("经理的新房间"));
    edit->BtnOk->click();
    ASSERT_TRUE(WaitUntil([&] { return manager.Edited; }, 10000)) << FServer->Log().toStdString();
    EXPECT_EQ(manager.EditedPwd, QStringLiteral("mpw1"));
}

TEST_F(AdminDialogServerTest, RefusedCreateComesBackWithTheServersReason) {
    TOperator& manager = Operator(QStringLiteral("manager01"), 3, QStringLiteral("0001"));
    QPointer<TfrmCreateRoom> d = CreateNewRoom(&manager.Window, &manager.Client, 3);
    auto* admin = qobject_cast<TfrmAdminCreateRoom*>(d.data());
    ASSERT_NE(admin, nullptr);
    admin->EdtCreateUserName->setText(QStringLiteral("customer01")); // not an expert
    admin->BtnOk->click();
    ASSERT_TRUE(WaitUntil([&] { return !d.isNull() && d->isVisible(); }, 10000));
    EXPECT_EQ(admin->EdtCreateUserName->text(), QStringLiteral("customer01"));
    QStringList errors;
    for (QMessageBox* box : d->findChildren<QMessageBox*>())
        if (box->isVisible() && box->windowTitle() == QStringLiteral("错误"))
            errors << box->text();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors.first().isEmpty());
    EXPECT_TRUE(manager.Created.empty());
}

} // namespace
