#include "ServerRoom.h"

#include "BarList.h"
#include "UserAccount.h"

bool TServerRoom::IsOwner(const TUserAccount& user) const {
    return CreateUser.compare(user.UserId, Qt::CaseInsensitive) == 0;
}

bool TServerRoom::IsAssistant(const TUserAccount& user) const {
    return TBarList::Contains(AssistantList, user.UserId);
}

bool TServerRoom::IsBlocked(const TUserAccount& user) const {
    return TBarList::Contains(BackList, user.UserId);
}

bool TServerRoom::AddMember(TUserAccount* user) {
    if (!user || FMembers.contains(user))
        return false;
    FMembers.append(user);
    return true;
}

bool TServerRoom::RemoveMember(const TUserAccount* user) {
    return FMembers.removeOne(user);
}

void TServerRoom::Remember(int protocol, const TJsonWriter& message) {
    FHistory.push_back(THistoryEntry{protocol, message});
    while (FHistory.size() > static_cast<size_t>(HistoryLength))
        FHistory.pop_front();
}
