#pragma once

#include "MeInfo.h"
#include "RoomWindowRules.h"

#include <QString>
#include <vector>

// The members a room window lists, in the order they were listed, each a
// copy of the record received: nothing here points into the client's lists,
// which a drop or a new sign-on frees while the window lives. The window's
// user list and recipient box mirror these rows one to one.
class TRoomMemberList {
public:
    // The viewer decides who is listed; the assistant list decides roles.
    void SetViewer(const TRoomViewer& viewer) { FViewer = viewer; }
    const TRoomViewer& Viewer() const { return FViewer; }
    void SetAssistantList(const QString& barList) { FAssistantList = barList; }
    bool IsAssistant(const QString& userId) const;

    enum class TAddResult { Listed, Hidden, AlreadyListed };
    TAddResult Add(const TMeInfo& user);
    // Index of the removed row, -1 when the user was not listed.
    int Remove(const QString& userId);
    void Clear() { FRows.clear(); }

    // Row of a user ID (any case), searching from the end; -1 when absent.
    int IndexOf(const QString& userId) const;
    int Count() const { return static_cast<int>(FRows.size()); }
    const TMeInfo& At(int row) const { return FRows.at(static_cast<size_t>(row)); }
    QString FindNickName(const QString& userId) const;

    QString RowText(int row) const;
    QString RecipientText(int row) const;
    // Whether the user list's caption counts rows after a change.
    bool ShowsCount() const { return FViewer.IsRoomManager(); }

    // The members of a member-list text ({"userlist":[{"userid","usertype",
    // "sex","username"},...]}). Blank or damaged text from a peer gives an
    // empty list; it never throws.
    static std::vector<TMeInfo> ParseUserInfoList(const QString& json);

private:
    TRoomViewer FViewer;
    QString FAssistantList;
    std::vector<TMeInfo> FRows;
};
