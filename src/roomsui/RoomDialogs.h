#pragma once

#include <QMessageBox>
#include <QString>

class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TZelAppClient;
class TfrmCreateRoom;
class TfrmDisConnectUser;
class TfrmUserList;
struct TRoomItem;

// Where the rest of the program opens the room administration dialogs. Each
// opener shows its dialog window-modally with open() (no nested event loop)
// and returns it, or nothing when the user may not have it. Dialogs are
// children of the given parent, so they go away with it (a room window that
// closes takes its list dialogs along).

// "新建互动区": experts (2) get their own dialog, administrators (3, 99) the
// administrators'; other types nothing. The dialog stays alive, hidden,
// after "确定" until DoCreateRoomAnswer settles it.
TfrmCreateRoom* CreateNewRoom(QWidget* parent, TZelAppClient* client, int userType);

// "编辑互动区" with a copy of the room's record (the dialog keeps no pointer
// to it).
TfrmCreateRoom* EditRoom(QWidget* parent, TZelAppClient* client, int userType,
                         const TRoomItem& room);

// "查看黑名单" and "查看助理列表" of a room window.
TfrmUserList* ShowBackList(QWidget* roomWindow, TZelAppClient* client, int roomId,
                           const QString& deptId, const QString& backList);
TfrmUserList* ShowAssistantList(QWidget* roomWindow, TZelAppClient* client, int roomId,
                                const QString& deptId, const QString& assistantList);

// "强制对方下线" of the contact directory.
TfrmDisConnectUser* ForceUserOffline(QWidget* parent, TZelAppClient* client, const QString& userId,
                                     const QString& showName);

// The create answer (OnCreateRoom), before the room goes into the room
// list. The answer is broadcast: only one whose WorkUser is this user ends
// his oldest waiting create dialog and shows "创建互动区[…]成功！"; the
// dialog also hands the password it sent to a record that came without one,
// so a later edit does not wipe it. A refusal (no record) offers the oldest
// waiting dialog again with what was typed and shows the error ("错误").
// Runs while a frame is handled: nothing here blocks.
void DoCreateRoomAnswer(TZelAppClient* client, TRoomItem* room, const QString& errorInfo,
                        QWidget* boxParent);

// A box that does not wait, through the program's message-box service
// (plain text, freed when closed): safe inside frame handlers and in dialogs
// whose owner may close meanwhile.
void OpenRoomMessageBox(QWidget* parent, const QString& title, const QString& text,
                        QMessageBox::Icon icon);

// Pieces the dialogs share: the right-aligned "确定"/"取消" row, and a length
// limit for plain text editors (which have none of their own; pasted text
// beyond it is cut, the caret kept).
QHBoxLayout* OkCancelRow(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel);
void LimitLength(QPlainTextEdit* editor, int limit);
