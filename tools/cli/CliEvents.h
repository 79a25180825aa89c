#pragma once

#include <QJsonObject>
#include <functional>

class TZelAppClient;

// Assigns every event of the client object to a writer of one JSON object per
// event: {"event":"OnRecMes","roomid":7,...}. The login event carries the
// user's public fields only, never passwords or token secrets.
class TCliEvents {
public:
    using TWriter = std::function<void(const QJsonObject& line)>;

    TCliEvents(TZelAppClient& client, TWriter writer);

    // Extra handling for the events that end or start a session.
    std::function<void(int errorid)> AfterLogin;
    // closedByServer: the server ended the link (rather than a failed
    // connection or a silent one).
    std::function<void(bool closedByServer)> AfterConnectionLost;

private:
    void Wire();
    void Write(const char* event, QJsonObject fields);

    TZelAppClient& FClient;
    TWriter FWriter;
};
