#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The room administration dialogs' decisions, free of widgets: which dialog
// a user gets, the presets, the input checks in the order the user meets
// them, the commands' arguments, and the list dialogs' encoding.

// Which room dialog a user type opens: experts their own, department and
// super administrators the administrators' one, everybody else none.
enum class TRoomDialogKind { None, Expert, Admin };
TRoomDialogKind RoomDialogKindFor(int userType);

enum class TRoomDialogMode { Create, Edit };

// Limits of the room dialogs' fields, in characters.
struct TRoomFieldLimits {
    static constexpr int Name = 30;
    static constexpr int Password = 16;
    static constexpr int Mark = 200;
    static constexpr int ExpertUser = 16;
    static constexpr int Dept = 16;
    static constexpr int Reason = 100; // the force-off reason
};

// Presets of a new room for a creator's nickname.
QString NewRoomNamePreset(const QString& nickName);
QString NewRoomMarkPreset(const QString& nickName);
// The first notice of every created room: a red welcome line.
QString RoomWelcomeNotice();

// What a room dialog holds when "确定" is pressed, untrimmed.
struct TRoomInput {
    QString Name;
    QString Password;
    QString ExpertUser; // administrators' dialog only
    QString Dept;       // administrators' dialog only
    QString Mark;
};

// The field a failed check puts the focus on.
enum class TRoomField { None, Name, Password, ExpertUser, Dept, Mark };

struct TRoomInputCheck {
    bool Ok = true;
    QString Message; // title "提示", information icon
    TRoomField Focus = TRoomField::None;
};

// The checks of "确定", first failure wins: name, then (administrators'
// create only) expert user name and department, then description.
TRoomInputCheck CheckRoomInput(TRoomDialogKind kind, TRoomDialogMode mode, const TRoomInput& in);

// The password of a room being edited. A room record may need a password
// without carrying it (a record from a create answer of a server that does
// not send it); sending the empty field would then wipe the password
// unnoticed. Until the user touches the field, the password given is what
// goes out; an unknown password must be typed again (or cleared on
// purpose: editing the field to empty removes it).
class TEditedRoomPassword {
public:
    TEditedRoomPassword() = default;
    TEditedRoomPassword(const QString& given, bool needPwd) : FGiven(given), FNeedPwd(needPwd) {}

    // The room needs a password that the dialog was not given.
    bool Unknown() const { return FNeedPwd && FGiven.trimmed().isEmpty(); }
    // What the field starts with.
    QString Initial() const { return FGiven; }
    // The password to send for the field's text; nothing when it cannot be
    // known (the field was never edited and the password is unknown).
    std::optional<QString> ToSend(const QString& fieldText, bool edited) const;
    static QString RetypeMessage() {
        return QStringLiteral("该互动区的密码未知，请重新输入互动区密码！");
    }

private:
    QString FGiven;
    bool FNeedPwd = false;
};

// Arguments of CreateRoom, in the command's order.
struct TCreateRoomArgs {
    QString RoomName, RoomPwd, RoomMark, RoomNotice, UserID, DeptID;
    bool operator==(const TCreateRoomArgs&) const = default;
};
// The expert creates for himself in his department; administrators for the
// expert and department they typed.
TCreateRoomArgs MakeCreateRoomArgs(TRoomDialogKind kind, const TRoomInput& in,
                                   const QString& ownUserId, const QString& ownDeptId);

// Arguments of EditRoom, in the command's order.
struct TEditRoomArgs {
    int RoomID = 0;
    QString RoomName, RoomPwd, RoomMark, DeptID, CreateUser;
    bool operator==(const TEditRoomArgs&) const = default;
};
// The expert's edit goes out in his own department, the administrators' in
// the room's (read-only) department; the owner is always the room's.
TEditRoomArgs MakeEditRoomArgs(TRoomDialogKind kind, int roomId, const TRoomInput& in,
                               const QString& password, const QString& ownDeptId,
                               const QString& createUser);

// --- the blacklist and assistant list dialogs ------------------------------

// The entries a list dialog shows: the bar list split at "|" and blanks,
// every non-blank entry in order.
QStringList BarListEntries(const QString& barList);

struct TListEntry {
    QString UserId;
    bool Checked = true;
};
// The list text to send: "|" then every checked entry followed by "|".
// Nothing when the dialog showed no entry at all (an empty list is never
// sent); "|" when every entry was unticked (the list becomes empty).
std::optional<QString> EncodeCheckedList(const QList<TListEntry>& entries);

// --- forcing a user off --------------------------------------------------

// The hint line with the display name in place of "%s".
QString DisConnectHint(const QString& showName);
// Empty when the reason may go out; otherwise the message to show.
QString CheckDisConnectReason(const QString& reason);

// --- the create answer -----------------------------------------------------

// A create answer is broadcast; only the operator's own answer concerns his
// pending dialog and his success message.
bool IsOwnCreateAnswer(const QString& workUser, const QString& ownUserId);
QString CreateRoomSuccessText(const QString& roomName);
