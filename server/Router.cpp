#include "Router.h"

#include "ServerSession.h"

void TRouter::Add(int protocol, TAccess access, THandler handler) {
    FRoutes[protocol] = TRoute{access, std::move(handler)};
}

bool TRouter::Route(int protocol, TServerSession& session, const TJsonObject& message) const {
    const auto it = FRoutes.find(protocol);
    if (it == FRoutes.end())
        return false;
    if (it->second.Access == TAccess::LoggedIn && !session.User())
        return false;
    it->second.Handler(session, message);
    return true;
}
