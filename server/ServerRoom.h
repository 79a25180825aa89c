#pragma once

#include <JsonWriter.h>
#include <QList>
#include <QString>
#include <deque>
#include <vector>

struct TUserAccount;

// One interaction room: its record (from the data file or created at run
// time), the members present now, in the order they entered, and the last
// public messages and instructions, replayed to whoever enters.
class TServerRoom {
public:
    static constexpr int HistoryLength = 50;
    // The replay to an entrant stays well inside what one connection may
    // have waiting (8 MiB), whatever the history holds.
    static constexpr qint64 ReplayBudgetChars = 256 * 1024;

    int RoomID = 0;
    QString RoomName;
    QString Deptid;
    QString CreateUser; // user ID of the expert who owns the room
    QString RoomPwd;    // empty: no password
    QString Mark;
    QString Notice;
    QString AssistantList; // bar list
    QString BackList;      // bar list
    QString CreateTime;    // "yyyy-MM-dd hh:mm:ss"
    quint32 SVBeginTime = 0;
    quint32 SVEndTime = 0;

    // The room's background music as its commands left it: the bare file
    // name, and whether it plays or stands paused (not stopped).
    QString MusicFile;
    bool MusicOn = false;
    // A music command of the room (play, pause, resume, stop).
    void FollowMusic(int playType, const QString& bareName);
    // Whether a player state an expert sends a newcomer is this room's
    // music: his one player serves all his rooms, and may be playing
    // another room's piece.
    bool IsRoomMusic(int playType, const QString& bareName) const;

    bool NeedPwd() const { return !RoomPwd.isEmpty(); }
    bool IsOwner(const TUserAccount& user) const;
    bool IsAssistant(const TUserAccount& user) const;
    bool IsBlocked(const TUserAccount& user) const;

    // Members present.
    const QList<TUserAccount*>& Members() const { return FMembers; }
    bool HasMember(const TUserAccount* user) const { return FMembers.contains(user); }
    // Returns false when the user was already present.
    bool AddMember(TUserAccount* user);
    // Returns false when the user was not present.
    bool RemoveMember(const TUserAccount* user);
    int UserCount() const { return static_cast<int>(FMembers.size()); }

    // One entry of the replay: the message number and its object's text as
    // sent.
    struct THistoryEntry {
        int Protocol = 0;
        QString Text;
    };
    void Remember(int protocol, const QString& text);
    // The object's text marked as a replay: "Ishistory" true.
    static QString ReplayText(const QString& text);
    const std::deque<THistoryEntry>& History() const { return FHistory; }
    // The newest entries that fit in budget characters together, oldest
    // first as they are sent; an entry too big on its own is left out.
    std::vector<const THistoryEntry*> ReplayEntries(qint64 budget = ReplayBudgetChars) const;

private:
    QList<TUserAccount*> FMembers;
    std::deque<THistoryEntry> FHistory;
};
