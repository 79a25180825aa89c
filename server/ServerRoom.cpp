#include "ServerRoom.h"

#include "BarList.h"
#include "UserAccount.h"

#include <PlayType.h>
#include <algorithm>

bool TServerRoom::IsOwner(const TUserAccount& user) const {
    return CreateUser.compare(user.UserId, Qt::CaseInsensitive) == 0;
}

void TServerRoom::FollowMusic(int playType, const QString& bareName) {
    if (playType == PT_Stop) {
        MusicOn = false;
        return;
    }
    // Pause and resume name the piece the expert's window shows; a play
    // changes it.
    if (playType == PT_Play || (!bareName.isEmpty() && MusicFile.isEmpty()))
        MusicFile = bareName;
    MusicOn = true;
}

bool TServerRoom::IsRoomMusic(int playType, const QString& bareName) const {
    return playType != PT_Stop && MusicOn && !bareName.isEmpty() &&
           bareName.compare(MusicFile, Qt::CaseInsensitive) == 0;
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

std::vector<const TServerRoom::THistoryEntry*> TServerRoom::ReplayEntries(qint64 budget) const {
    std::vector<const THistoryEntry*> chosen;
    qint64 used = 0;
    for (auto it = FHistory.rbegin(); it != FHistory.rend(); ++it) {
        const qint64 size = it->Text.size();
        if (size > budget)
            continue; // kept before the size cap existed; never replayed
        if (used + size > budget)
            break;
        used += size;
        chosen.push_back(&*it);
    }
    std::reverse(chosen.begin(), chosen.end());
    return chosen;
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
