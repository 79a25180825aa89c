#include "RoomMemberList.h"

#include "JsonObject.h"
#include "ListMembership.h"

bool TRoomMemberList::IsAssistant(const QString& userId) const {
    return !userId.isEmpty() && IsInBarList(FAssistantList, userId);
}

TRoomMemberList::TAddResult TRoomMemberList::Add(const TMeInfo& user) {
    if (IndexOf(user.UserId) >= 0)
        return TAddResult::AlreadyListed;
    if (!IsMemberListedFor(FViewer, user.UserType, IsAssistant(user.UserId)))
        return TAddResult::Hidden;
    FRows.push_back(user);
    // A member's record never carries the client's tree node along.
    FRows.back().UserNode = nullptr;
    return TAddResult::Listed;
}

int TRoomMemberList::Remove(const QString& userId) {
    const int row = IndexOf(userId);
    if (row >= 0)
        FRows.erase(FRows.begin() + row);
    return row;
}

int TRoomMemberList::IndexOf(const QString& userId) const {
    for (int i = Count() - 1; i >= 0; --i)
        if (FRows[static_cast<size_t>(i)].UserId.compare(userId, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TRoomMemberList::FindNickName(const QString& userId) const {
    const int row = IndexOf(userId);
    return row < 0 ? userId : At(row).NickName;
}

QString TRoomMemberList::RowText(int row) const {
    return MemberRowText(At(row).UserId, At(row).NickName);
}

QString TRoomMemberList::RecipientText(int row) const {
    const TMeInfo& m = At(row);
    return ::RecipientText(m.UserType, IsAssistant(m.UserId), m.NickName);
}

std::vector<TMeInfo> TRoomMemberList::ParseUserInfoList(const QString& json) {
    std::vector<TMeInfo> members;
    if (json.trimmed().isEmpty())
        return members;
    TJsonDocument doc(json);
    if (!doc.IsObject())
        return members;
    for (const TJsonObject& o : doc.Root().Objects("userlist")) {
        if (!o.IsValid())
            continue;
        TMeInfo m;
        m.UserId = o.S("userid");
        if (m.UserId.isEmpty())
            continue; // nobody to list or to write to
        m.UserType = o.I32("usertype");
        m.Sex = o.I32("sex");
        m.NickName = o.S("username");
        members.push_back(std::move(m));
    }
    return members;
}
