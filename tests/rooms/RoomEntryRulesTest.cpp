#include "RoomEntryRules.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct TEntryCase {
    const char* Name;
    int UserType;
    bool NeedPwd;
    QString BackList;
    bool WindowOpen;
    TRoomEntryAction Expected;
};

class RoomEntryRulesTest : public testing::TestWithParam<TEntryCase> {};

TEST_P(RoomEntryRulesTest, DecidesByTypePasswordBlacklistAndOpenWindow) {
    const TEntryCase& c = GetParam();
    TRoomItem room;
    room.RoomID = 7;
    room.NeedPwd = c.NeedPwd;
    room.BackList = c.BackList;
    EXPECT_EQ(DecideRoomEntry(room, c.WindowOpen, QStringLiteral("Cust01"), c.UserType),
              c.Expected);
}

using A = TRoomEntryAction;
INSTANTIATE_TEST_SUITE_P(
    Cases, RoomEntryRulesTest,
    testing::Values(
        TEntryCase{"CustomerOpenRoom", 1, false, "", false, A::Enter},
        TEntryCase{"CustomerPasswordRoom", 1, true, "", false, A::AskPassword},
        TEntryCase{"CtaIbPasswordRoom", 4, true, "", false, A::AskPassword},
        TEntryCase{"CtaIbOpenRoom", 4, false, "|x|", false, A::Enter},
        TEntryCase{"ExpertNeverAsked", 2, true, "", false, A::Enter},
        TEntryCase{"DeptAdminNeverAsked", 3, true, "", false, A::Enter},
        TEntryCase{"SuperAdminNeverAsked", 99, true, "", false, A::Enter},
        TEntryCase{"UnknownTypeDoesNothing", 5, false, "", false, A::Nothing},
        TEntryCase{"ZeroTypeDoesNothing", 0, true, "", false, A::Nothing},
        // the blacklist is checked before the password prompt, any letter case
        TEntryCase{"BlacklistedBeforePassword", 1, true, "|a|CUST01|", false, A::Blacklisted},
        TEntryCase{"BlacklistedExpert", 2, false, "|cust01|", false, A::Blacklisted},
        TEntryCase{"PrefixIsNotMembership", 1, false, "|cust011|cust0|", false, A::Enter},
        // an open window only comes to the front, even for the blacklisted
        TEntryCase{"OpenWindowActivates", 1, true, "|cust01|", true, A::ActivateTab},
        TEntryCase{"OpenWindowAnyType", 7, false, "", true, A::ActivateTab}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
