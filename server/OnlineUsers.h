#pragma once

#include <QString>
#include <map>
#include <vector>

class TServerSession;
struct TUserAccount;

// Which account is logged in on which connection: at most one connection
// per account.
class TOnlineUsers {
public:
    // The connection of an account, or none.
    TServerSession* SessionOf(const TUserAccount& user) const;
    bool IsOnline(const TUserAccount& user) const { return SessionOf(user) != nullptr; }
    // Every connection with a logged-in account.
    std::vector<TServerSession*> Sessions() const;
    int Count() const { return static_cast<int>(FSessions.size()); }

    // Returns the connection the account was logged in on before, if any.
    TServerSession* Bind(const TUserAccount& user, TServerSession* session);
    // Forgets the account only while it is still bound to this connection.
    void Unbind(const TUserAccount& user, const TServerSession* session);

private:
    std::map<QString, TServerSession*> FSessions; // by account key
};
