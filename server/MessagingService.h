#pragma once

#include <JsonObject.h>

class TRouter;
class TServerContext;
class TServerSession;

// One-to-one messages and their pictures between users who know each
// other, and SMS sent against the sender's balance. No SMS really leaves:
// the server only checks the request and charges the balance. Messages to
// users who are offline are not kept, and customers cannot write to someone
// who switched do-not-disturb on.
class TMessagingService {
public:
    static constexpr int MaxSmsRecipients = 200;

    TMessagingService(TServerContext& context, TRouter& router);

private:
    void IMMessage(TServerSession& session, const TJsonObject& m);
    void IMImageUploadEnd(TServerSession& session, const TJsonObject& m);
    void PhoneMessage(TServerSession& session, const TJsonObject& m);
    // Whether an SMS request can be carried out; on success count holds the
    // number of recipients.
    static bool CheckSms(const TJsonObject& m, int* count);

    TServerContext& FContext;
};
