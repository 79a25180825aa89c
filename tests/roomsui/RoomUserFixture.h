#pragma once

// One signed-in user of a real lumora-server with his room list page, wired
// the way the main window wires it: room notices into ChatRoomAddInfo, a
// drop into DoEventOnDisConnect, a new login into Connect.

#include "TestSupport.h"

#include <DataManage.h>
#include <HintInfoItem.h>
#include <QMessageBox>
#include <QTextEdit>
#include <RoomListModel.h>
#include <ZelAppClient.h>
#include <frmChat.h>
#include <frmChatMain.h>
#include <memory>

inline const QString DemoPassword = QStringLiteral("demo123");

// One signed-in user with his room list page.
struct TRoomUser {
    TZelAppClient Client;
    std::unique_ptr<TDataManage> History;
    std::unique_ptr<TfrmChatMain> Page;
    int LastLogin = -1;

    TRoomUser(const QString& userId, quint16 port) {
        Client.SetServerAddress(QStringLiteral("127.0.0.1"), port);
        Client.MeInfo.UserId = userId;
        Client.MeInfo.UserPwd = DemoPassword;
        Client.OnLogin = [this](TZelAppClient*, int errorId) {
            LastLogin = errorId;
            // the main window signs on again after every login
            if (errorId == 0 && Page)
                Client.Connect();
        };
        Client.OnRecNotice = [this](TZelAppClient*, int roomId, int type, const QString& html) {
            if (Page && (type == 2 || type == 4)) {
                THintInfoItem item;
                item.RoomID = roomId;
                item.Content = html;
                Page->ChatRoomAddInfo(IT_Notice, item);
            }
        };
        Client.OnDisConnect = [this](TZelAppClient*) {
            if (Page)
                Page->DoEventOnDisConnect();
        };
    }
    ~TRoomUser() {
        Page.reset();
        Client.OnDisConnect = nullptr;
    }

    bool Login() {
        LastLogin = -1;
        Client.Login();
        return WaitUntil([&] { return LastLogin >= 0; }, 10000) && LastLogin == 0;
    }
    // Opens the page (it signs on) and waits for the room list (one frame:
    // the user's department's rooms, or all of them for the super
    // administrator).
    bool OpenPage() {
        History = std::make_unique<TDataManage>();
        History->SetUserID(Client.MeInfo.UserId);
        Page = std::make_unique<TfrmChatMain>(&Client, History.get());
        Page->resize(1200, 800);
        Page->show();
        return WaitUntil([&] { return Page->RoomList()->Count() > 0; }, 10000);
    }
    // Enters without a prompt and waits until the window is usable.
    TfrmChat* Enter(int roomId) {
        if (!Page->SelectRoom(roomId))
            return nullptr;
        Page->EnterSelectedRoom();
        TfrmChat* chat = Page->FindRoomForm(roomId);
        if (!chat || !WaitUntil([&] { return chat->MessageEditor()->isEnabled(); }, 10000))
            return nullptr;
        return chat;
    }
    TfrmChat* Room(int roomId) const { return Page->FindRoomForm(roomId); }
    QStringList Boxes() const {
        QStringList out;
        for (QMessageBox* box : Page->findChildren<QMessageBox*>())
            if (box->isVisible())
                out << box->windowTitle() + u'|' + box->text();
        return out;
    }
    void CloseBoxes() {
        for (QMessageBox* box : Page->findChildren<QMessageBox*>())
            box->close();
    }
};
