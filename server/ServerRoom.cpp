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

void TServerRoom::Remember(int protocol, const QString& text) {
    FHistory.push_back(THistoryEntry{protocol, text});
    while (FHistory.size() > static_cast<size_t>(HistoryLength))
        FHistory.pop_front();
}

QString TServerRoom::ReplayText(const QString& text) {
    // The relayed objects are flat and closed by their last brace.
    QString replay = text.trimmed();
    if (!replay.endsWith(QLatin1Char('}')))
        return replay;
    replay.chop(1);
    if (replay.size() > 1)
        replay.append(QLatin1Char(','));
    replay.append(QLatin1String("\"Ishistory\":true}"));
    return replay;
}
