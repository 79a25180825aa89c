/*
 * Keeps the map from account key to its current connection. Bind replaces an entry and hands back
 * the one it displaced, and Unbind removes an entry only for the connection that still holds it.
 */
#include "OnlineUsers.h"

#include "UserAccount.h"

TServerSession* TOnlineUsers::SessionOf(const TUserAccount& user) const {
    const auto it = FSessions.find(user.Key());
    return it == FSessions.end() ? nullptr : it->second;
}

std::vector<TServerSession*> TOnlineUsers::Sessions() const {
    std::vector<TServerSession*> sessions;
    sessions.reserve(FSessions.size());
    for (const auto& [key, session] : FSessions)
        sessions.push_back(session);
    return sessions;
}

TServerSession* TOnlineUsers::Bind(const TUserAccount& user, TServerSession* session) {
    TServerSession*& slot = FSessions[user.Key()];
    // A new account's slot starts as null, and binding the same connection again also yields null,
    // so a caller never mistakes its own connection for a displaced one.
    TServerSession* previous = slot == session ? nullptr : slot;
    slot = session;
    return previous;
}

void TOnlineUsers::Unbind(const TUserAccount& user, const TServerSession* session) {
    const auto it = FSessions.find(user.Key());
    if (it != FSessions.end() && it->second == session)
        FSessions.erase(it);
}
