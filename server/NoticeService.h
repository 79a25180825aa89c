#pragma once

#include <JsonObject.h>

class TRouter;
class TServerContext;
class TServerSession;

// Notices (10008): a room notice from the room's staff to its members, a
// department notice from a department administrator to his department, a
// system hint from a super administrator to everybody online. The latest
// department and system notices also go into later login answers.
class TNoticeService {
public:
    enum TNoticeType { RoomNotice = 2, DeptNotice = 3, RoomNoticeToo = 4, SystemHint = 99 };
    static constexpr int MaxNoticeLength = 8000;

    TNoticeService(TServerContext& context, TRouter& router);

private:
    void Notice(TServerSession& session, const TJsonObject& m);

    TServerContext& FContext;
};
