#include "RoomDialogs.h"

#include "frmAdminCreateRoom.h"
#include "frmCreateRoom.h"
#include "frmDisConnectUser.h"
#include "frmUserList.h"

#include <MessageBoxService.h>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <RoomAdminRules.h>
#include <RoomItem.h>
#include <ZelAppClient.h>

namespace {
// Create dialogs that sent their command, oldest first. The server answers
// one connection's commands in order, so the oldest is the one answered.
QList<QPointer<TfrmCreateRoom>>& WaitingCreates() {
    static QList<QPointer<TfrmCreateRoom>> waiting;
    return waiting;
}

TfrmCreateRoom* TakeOldestWaiting(TZelAppClient* client) {
    auto& waiting = WaitingCreates();
    for (auto it = waiting.begin(); it != waiting.end();) {
        TfrmCreateRoom* d = it->data();
        if (!d || !d->WaitingForAnswer()) {
            it = waiting.erase(it);
            continue;
        }
        if (&d->Client() == client) {
            waiting.erase(it);
            return d;
        }
        ++it;
    }
    return nullptr;
}

void TrackWhenSent(TfrmCreateRoom* dialog) {
    QObject::connect(dialog, &TfrmCreateRoom::CreateSent, dialog,
                     [dialog] { WaitingCreates().append(dialog); });
}
} // namespace

QHBoxLayout* OkCancelRow(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    ok = new QPushButton(QStringLiteral("确定"), dialog);
    cancel = new QPushButton(QStringLiteral("取消"), dialog);
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void LimitLength(QPlainTextEdit* editor, int limit) {
    QObject::connect(editor, &QPlainTextEdit::textChanged, editor, [editor, limit] {
        const QString text = editor->toPlainText();
        if (text.size() <= limit)
            return;
        const int pos = std::min(editor->textCursor().position(), limit);
        editor->setPlainText(text.left(limit));
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(pos);
        editor->setTextCursor(cursor);
    });
}

void OpenRoomMessageBox(QWidget* parent, const QString& title, const QString& text,
                        QMessageBox::Icon icon) {
    TMessageBoxService::Open(parent, TMessageBoxRequest{title, text, icon});
}

namespace {
// The room dialog of a user type, not yet prepared; nothing for types that
// have none.
TfrmCreateRoom* NewRoomDialog(TRoomDialogKind kind, TZelAppClient& client, QWidget* parent) {
    switch (kind) {
    case TRoomDialogKind::Expert:
        return new TfrmCreateRoom(client, parent);
    case TRoomDialogKind::Admin:
        return new TfrmAdminCreateRoom(client, parent);
    case TRoomDialogKind::None:
        break;
    }
    return nullptr;
}

TfrmCreateRoom* Opened(TfrmCreateRoom* dialog) {
    dialog->open();
    dialog->EdtName->setFocus();
    return dialog;
}
} // namespace

TfrmCreateRoom* CreateNewRoom(QWidget* parent, TZelAppClient* client, int userType) {
    TfrmCreateRoom* dialog =
        client ? NewRoomDialog(RoomDialogKindFor(userType), *client, parent) : nullptr;
    if (!dialog)
        return nullptr;
    if (auto* admin = qobject_cast<TfrmAdminCreateRoom*>(dialog))
        admin->PrepareAdminCreate(client->MeInfo.NickName, userType, client->MeInfo.Deptid);
    else
        dialog->PrepareCreate(client->MeInfo.NickName);
    TrackWhenSent(dialog);
    return Opened(dialog);
}

TfrmCreateRoom* EditRoom(QWidget* parent, TZelAppClient* client, int userType,
                         const TRoomItem& room) {
    TfrmCreateRoom* dialog =
        client ? NewRoomDialog(RoomDialogKindFor(userType), *client, parent) : nullptr;
    if (!dialog)
        return nullptr;
    if (auto* admin = qobject_cast<TfrmAdminCreateRoom*>(dialog))
        admin->PrepareAdminEdit(room.RoomName, room.RoomPwd, room.NeedPwd, room.Mark, room.RoomID,
                                room.Deptid, room.CreateUser);
    else
        dialog->PrepareEdit(room.CreateUser, room.RoomName, room.RoomPwd, room.NeedPwd, room.RoomID,
                            room.Mark);
    return Opened(dialog);
}

namespace {
TfrmUserList* ShowList(QWidget* roomWindow, TZelAppClient* client, TfrmUserList::TListKind kind,
                       int roomId, const QString& deptId, const QString& list) {
    if (!client)
        return nullptr;
    auto* dialog = new TfrmUserList(*client, kind, roomWindow);
    dialog->Prepare(roomId, deptId, list);
    dialog->open();
    return dialog;
}
} // namespace

TfrmUserList* ShowBackList(QWidget* roomWindow, TZelAppClient* client, int roomId,
                           const QString& deptId, const QString& backList) {
    return ShowList(roomWindow, client, TfrmUserList::BackList, roomId, deptId, backList);
}

TfrmUserList* ShowAssistantList(QWidget* roomWindow, TZelAppClient* client, int roomId,
                                const QString& deptId, const QString& assistantList) {
    return ShowList(roomWindow, client, TfrmUserList::AssistantList, roomId, deptId, assistantList);
}

TfrmDisConnectUser* ForceUserOffline(QWidget* parent, TZelAppClient* client, const QString& userId,
                                     const QString& showName) {
    if (!client)
        return nullptr;
    auto* dialog = new TfrmDisConnectUser(*client, parent);
    dialog->Prepare(userId, showName);
    dialog->open();
    return dialog;
}

void DoCreateRoomAnswer(TZelAppClient* client, TRoomItem* room, const QString& errorInfo,
                        QWidget* boxParent) {
    if (!client)
        return;
    if (room) {
        if (!IsOwnCreateAnswer(room->WorkUser, client->MeInfo.UserId))
            return;
        if (TfrmCreateRoom* dialog = TakeOldestWaiting(client)) {
            if (room->NeedPwd && room->RoomPwd.isEmpty())
                room->RoomPwd = dialog->EdtPwd->text().trimmed();
            dialog->Finish();
        }
        OpenRoomMessageBox(boxParent, QStringLiteral("提示"), CreateRoomSuccessText(room->RoomName),
                           QMessageBox::Information);
        return;
    }
    QWidget* parent = boxParent;
    if (TfrmCreateRoom* dialog = TakeOldestWaiting(client)) {
        dialog->OfferAgain();
        parent = dialog;
    }
    OpenRoomMessageBox(parent, QStringLiteral("错误"), errorInfo, QMessageBox::Critical);
}
