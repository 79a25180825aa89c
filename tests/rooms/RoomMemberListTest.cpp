#include <RoomMemberList.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

TMeInfo Member(const QString& id, int type, const QString& nick = {}) {
    TMeInfo m;
    m.UserId = id;
    m.UserType = type;
    m.NickName = nick.isEmpty() ? id : nick;
    return m;
}

TRoomViewer Viewer(int type, bool assistant = false) {
    TRoomViewer v;
    v.UserType = type;
    v.IsAssistant = assistant;
    return v;
}

// Member-list texts as peers send them, good and bad: a bad one gives an
// empty list and never throws.
TEST(RoomMemberListParse, GoodAndHostileTexts) {
    const struct {
        const char* Name;
        QString Json;
        QStringList Ids;
    } cases[] = {
        {"blank", QStringLiteral("  "), {}},
        {"not json", QStringLiteral("userlist"), {}},
        {"array at the top", QStringLiteral("[{\"userid\":\"a\"}]"), {}},
        {"no list", QStringLiteral("{\"users\":[]}"), {}},
        {"list is a string", QStringLiteral("{\"userlist\":\"a\"}"), {}},
        {"truncated", QStringLiteral("{\"userlist\":[{\"userid\":\"a\",\"usertype\":2}"), {}},
        {"two members",
         QStringLiteral(
             "{\"userlist\":[{\"userid\":\"a\",\"usertype\":2,\"sex\":1,\"username\":\"甲\"},"
             "{\"userid\":\"b\",\"usertype\":\"1\",\"sex\":0,\"username\":\"乙\"}]}"),
         {QStringLiteral("a"), QStringLiteral("b")}},
        {"non-object and id-less entries skipped",
         QStringLiteral("{\"userlist\":[1,\"x\",{\"usertype\":2},{\"userid\":\"c\"}]}"),
         {QStringLiteral("c")}},
        {"deep nesting", QString(5000, QLatin1Char('[')), {}},
    };
    for (const auto& c : cases) {
        QStringList ids;
        for (const TMeInfo& m : TRoomMemberList::ParseUserInfoList(c.Json))
            ids << m.UserId;
        EXPECT_EQ(ids, c.Ids) << c.Name;
    }
    const auto two = TRoomMemberList::ParseUserInfoList(QStringLiteral(
        "{\"userlist\":[{\"userid\":\"a\",\"usertype\":2,\"sex\":1,\"username\":\"甲\"}]}"));
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].UserType, 2);
    EXPECT_EQ(two[0].Sex, 1);
    EXPECT_EQ(two[0].NickName, QStringLiteral("甲"));
}

TEST(RoomMemberList, CustomerSeesStaffAndAssistantsOnly) {
    TRoomMemberList list;
    list.SetViewer(Viewer(1));
    list.SetAssistantList(QStringLiteral("|asst|"));
    EXPECT_EQ(list.Add(Member("cust", 1)), TRoomMemberList::TAddResult::Hidden);
    EXPECT_EQ(list.Add(Member("ib", 4)), TRoomMemberList::TAddResult::Hidden);
    EXPECT_EQ(list.Add(Member("ASST", 4)), TRoomMemberList::TAddResult::Listed);
    EXPECT_EQ(list.Add(Member("exp", 2)), TRoomMemberList::TAddResult::Listed);
    EXPECT_EQ(list.Add(Member("adm", 99)), TRoomMemberList::TAddResult::Listed);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_FALSE(list.ShowsCount());
    EXPECT_EQ(list.RecipientText(0), QStringLiteral("[助理]ASST"));
}

TEST(RoomMemberList, DuplicatesAnyCaseRemovalAndNames) {
    TRoomMemberList list;
    list.SetViewer(Viewer(2));
    EXPECT_EQ(list.Add(Member("Wang", 1, "小王")), TRoomMemberList::TAddResult::Listed);
    EXPECT_EQ(list.Add(Member("WANG", 1, "冒名")), TRoomMemberList::TAddResult::AlreadyListed);
    EXPECT_EQ(list.Add(Member("li", 4, "小李")), TRoomMemberList::TAddResult::Listed);
    EXPECT_EQ(list.Add(Member("zhao", 3)), TRoomMemberList::TAddResult::Listed);
    EXPECT_TRUE(list.ShowsCount());
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.FindNickName(QStringLiteral("wang")), QStringLiteral("小王"));
    EXPECT_EQ(list.FindNickName(QStringLiteral("nobody")), QStringLiteral("nobody"));
    EXPECT_EQ(list.RowText(1), QStringLiteral("小李[li]"));
    EXPECT_EQ(list.Remove(QStringLiteral("LI")), 1);
    EXPECT_EQ(list.Remove(QStringLiteral("li")), -1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(1).UserId, QStringLiteral("zhao"));
}

// The list holds copies: the record it was given may go away.
TEST(RoomMemberList, KeepsCopiesOfTheRecords) {
    TRoomMemberList list;
    list.SetViewer(Viewer(2));
    {
        auto owned = std::make_unique<TMeInfo>(Member("temp", 1, "临时"));
        owned->UserNode = reinterpret_cast<QTreeWidgetItem*>(0x1234);
        list.Add(*owned);
    }
    EXPECT_EQ(list.At(0).NickName, QStringLiteral("临时"));
    EXPECT_EQ(list.At(0).UserNode, nullptr);
}

} // namespace
