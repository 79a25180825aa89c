#pragma once

#include <JsonObject.h>
#include <functional>
#include <unordered_map>

class TServerSession;

// Routes a message to the handler of its protocol number. Handlers get the
// connection it came from and its parsed object.
class TRouter {
public:
    using THandler = std::function<void(TServerSession& session, const TJsonObject& message)>;

    // Handlers for logged-in connections only, or for every connection.
    enum class TAccess { LoggedIn, Anyone };

    void Add(int protocol, TAccess access, THandler handler);
    // Returns false when no handler takes the number, or the connection may
    // not use it yet.
    bool Route(int protocol, TServerSession& session, const TJsonObject& message) const;
    bool Knows(int protocol) const { return FRoutes.count(protocol) != 0; }

private:
    struct TRoute {
        TAccess Access;
        THandler Handler;
    };
    std::unordered_map<int, TRoute> FRoutes;
};
