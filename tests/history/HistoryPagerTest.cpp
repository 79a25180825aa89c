/*
 * Checks how a filtered history is counted, cut into pages of ten, read and cleared. The tests
 * save rows through the shared FStore, then point a THistoryPager at one family with SetFilter and
 * call Refresh, which takes the count that page numbers and LoadPage work from. Page 1 holds the
 * newest rows, while the rows inside a page run oldest first. Pages and All wrap that sequence and
 * build a fresh pager on each call, so they see the store as it is at that moment.
 */
#include "HistoryPager.h"

#include "HistoryFixture.h"

#include <QSet>

namespace {

// The users stay empty by default because only the one-to-one and conversation families pick rows
// by user; a public or instruction filter needs just room and department.
THistoryFilter Filter(THistoryType type, int room, const QString& dept, const QString& from = {},
                      const QString& to = {}) {
    THistoryFilter f;
    f.HistoryType = type;
    f.RoomID = room;
    f.DeptID = dept;
    f.FromUser = from;
    f.ToUser = to;
    return f;
}

} // namespace

class HistoryPagerTest : public HistoryFixture {
protected:
    // Every row of the filter's family, page by page, oldest first within a page.
    QList<QStringList> Pages(const THistoryFilter& filter) {
        THistoryPager pager(*FStore);
        pager.SetFilter(filter);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with
        // a result cannot do.
        EXPECT_TRUE(pager.Refresh()) << pager.LastError().toStdString();
        QList<QStringList> pages;
        // Page numbers start at 1. An empty family has a PageCount of 0, so the loop does not run
        // and the result is an empty list, not a list holding one empty page.
        for (int page = 1; page <= pager.PageCount(); ++page) {
            QList<THistoryRow> rows;
            EXPECT_TRUE(pager.LoadPage(page, rows)) << pager.LastError().toStdString();
            QStringList contents;
            for (const THistoryRow& row : rows)
                contents << row.Content;
            pages << contents;
        }
        return pages;
    }
    // Drops page order and repeats, so it answers only which rows belong to a family. Where order
    // matters, compare Pages instead.
    QSet<QString> All(const THistoryFilter& filter) {
        QSet<QString> all;
        for (const QStringList& page : Pages(filter))
            for (const QString& content : page)
                all << content;
        return all;
    }
};

// Both functions are static and need no store, so this runs without the fixture. The division by
// ten rounds up: 10 rows still fit one page, 11 need a second and 25 give 3. No rows means no
// pages, not one blank page.
TEST(HistoryPagerArithmetic, PagesAndCountText) {
    struct {
        int Count;
        int Pages;
        const char* Text;
    } cases[] = {
        {0, 0, "共有0条数据."},
        {1, 1, "共有1条数据."},
        {9, 1, "共有9条数据."},
        {10, 1, "共有10条数据."},
        {11, 2, "共有11条数据."},
        {25, 3, "共有25条数据."},
        {100000, 10000, "共有100000条数据."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(THistoryPager::PageCountFor(c.Count), c.Pages) << c.Count;
        EXPECT_EQ(THistoryPager::CountTextFor(c.Count), QString::fromUtf8(c.Text)) << c.Count;
    }
}

TEST_F(HistoryPagerTest, TwentyFiveRowsMakeThreePagesNewestPageFirstOldestFirstWithin) {
    // The 25 rows are split from the newest end into 10, 10 and 5: page 1 is 16 to 25, page 2 is 6
    // to 15, and the short page comes last with 1 to 5.
    for (int i = 1; i <= 25; ++i)
        FStore->SaveRoomMessage(Message("a", "", Time(i), QString::number(i)));
    THistoryPager pager(*FStore);
    pager.SetFilter(Filter(HT_PubMes, 1, "d1"));
    ASSERT_TRUE(pager.Refresh());
    EXPECT_EQ(pager.DataCount(), 25);
    EXPECT_EQ(pager.PageCount(), 3);
    EXPECT_EQ(pager.PageNames(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(pager.CountText(), "共有25条数据.");

    EXPECT_EQ(Pages(Filter(HT_PubMes, 1, "d1")),
              (QList<QStringList>{{"16", "17", "18", "19", "20", "21", "22", "23", "24", "25"},
                                  {"6", "7", "8", "9", "10", "11", "12", "13", "14", "15"},
                                  {"1", "2", "3", "4", "5"}}));

    QList<THistoryRow> rows;
    // Page 3 begins with row 1, the oldest, so the values expected in its other fields are known.
    ASSERT_TRUE(pager.LoadPage(3, rows));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].FromNickName, "nick-a");
    EXPECT_EQ(rows[0].CreateTime, Time(1));
    EXPECT_EQ(rows[0].Font, QStringLiteral(R"({"name":"宋体","size":9})"));
    for (int outside : {0, 4, -1}) {
        // A leftover row goes in first, so the check proves that LoadPage empties the list itself.
        // A page outside 1 to 3 counts as empty, not as an error.
        rows << THistoryRow{};
        EXPECT_TRUE(pager.LoadPage(outside, rows));
        EXPECT_TRUE(rows.isEmpty()) << outside;
    }
}

// Rows arrive out of time order (a slow link, a clock) and many share a
// second: the order is by time, then by arrival.
TEST_F(HistoryPagerTest, EqualTimesKeepArrivalOrderAcrossPages) {
    // In order the rows run #2, #12 (time 3), then #0, #1, #3, #4, #5, #7 to #11, #13, #14 (time
    // 5), then #6 (time 9). The newest ten start at #4, so the page cut falls inside the run of
    // equal times; without a fixed tie-break a row could show up on both pages or on neither.
    const int times[] = {5, 5, 3, 5, 5, 5, 9, 5, 5, 5, 5, 5, 3, 5, 5};
    for (int i = 0; i < 15; ++i)
        FStore->SaveRoomMessage(Message("a", "", Time(times[i]), QString("#%1").arg(i)));
    EXPECT_EQ(Pages(Filter(HT_PubMes, 1, "d1")),
              (QList<QStringList>{{"#4", "#5", "#7", "#8", "#9", "#10", "#11", "#13", "#14", "#6"},
                                  {"#2", "#12", "#0", "#1", "#3"}}));
}

TEST_F(HistoryPagerTest, EmptyAndExactlyTenRows) {
    // Nothing is saved yet. An empty family refreshes successfully, because zero rows are a result
    // and not a failure.
    EXPECT_EQ(Pages(Filter(HT_ZhiLin, 1, "d1")), QList<QStringList>{});
    THistoryPager pager(*FStore);
    pager.SetFilter(Filter(HT_ZhiLin, 1, "d1"));
    ASSERT_TRUE(pager.Refresh());
    EXPECT_EQ(pager.PageNames(), QStringList{});
    EXPECT_EQ(pager.CountText(), "共有0条数据.");

    // Ten rows fill one page exactly and must not open an empty second one.
    for (int i = 0; i < 10; ++i)
        FStore->SaveRoomOrder(Order("t", Time(i), QString::number(i)));
    EXPECT_EQ(Pages(Filter(HT_ZhiLin, 1, "d1")),
              (QList<QStringList>{{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}}));
}

// One history with every kind of neighbour; each family must show exactly
// its own rows.
TEST_F(HistoryPagerTest, FamiliesNeverMix) {
    // One clock for all the rows below, raised before each save, so no two rows share a time.
    int t = 0;
    // An empty receiver makes a room message public; a named receiver makes it one-to-one.
    auto room = [&](const char* from, const char* to, const char* content, int roomId = 1,
                    const char* dept = "d1") {
        FStore->SaveRoomMessage(Message(from, to, Time(++t), content, roomId, dept));
    };
    room("a", "", "pub");
    room("u", "", "pub-own");
    room("a", "", "pub-room2", 2);
    room("a", "", "pub-deptB", 1, "d2");
    room("u", "t", "alone-to-t");
    room("t", "u", "alone-from-t");
    room("t", "U", "alone-from-t-upper");
    room("v", "t", "others-alone");
    room("t", "v", "others-alone-back");
    room("u", "t", "alone-room2", 2);
    FStore->SaveRoomOrder(Order("t", Time(++t), "order"));
    FStore->SaveRoomOrder(Order("someone-else", Time(++t), "order-other-sender"));
    FStore->SaveRoomOrder(Order("t", Time(++t), "order-room2", 2));
    FStore->SaveRoomOrder(Order("t", Time(++t), "order-deptB", 1, "d2"));
    auto im = [&](const char* from, const char* to, const char* content) {
        FStore->SaveIMMessage(Message(from, to, Time(++t), content, 0, ""));
    };
    im("u", "c", "im-to-c");
    im("c", "u", "im-from-c");
    im("C", "u", "im-from-C");
    im("u", "d", "im-to-d");
    im("v", "c", "im-others");
    im("u", "u", "im-self");

    // The expected sets also fix the matching rules. Department D2 finds d2, and U and C count as
    // u and c. A one-to-one filter takes what the user sent and what he received, and an
    // instruction filter ignores its FromUser. A one-to-one filter without a user, or a
    // conversation without a contact, matches nothing rather than everything.
    struct {
        const char* Name;
        THistoryFilter Filter;
        QSet<QString> Expected;
    } cases[] = {
        {"public", Filter(HT_PubMes, 1, "d1"), {"pub", "pub-own"}},
        {"public other room", Filter(HT_PubMes, 2, "d1"), {"pub-room2"}},
        {"public other department", Filter(HT_PubMes, 1, "D2"), {"pub-deptB"}},
        {"one-to-one in room",
         Filter(HT_AloneMes, 1, "d1", "u"),
         {"alone-to-t", "alone-from-t", "alone-from-t-upper"}},
        {"one-to-one in room, other user",
         Filter(HT_AloneMes, 1, "d1", "v"),
         {"others-alone", "others-alone-back"}},
        {"one-to-one in room, no user", Filter(HT_AloneMes, 1, "d1"), {}},
        {"instructions, whoever sent them",
         Filter(HT_ZhiLin, 1, "d1", "t"),
         {"order", "order-other-sender"}},
        {"instructions other room", Filter(HT_ZhiLin, 2, "d1"), {"order-room2"}},
        {"conversation", Filter(HT_ImMes, 0, "", "u", "c"), {"im-to-c", "im-from-c", "im-from-C"}},
        {"conversation other contact", Filter(HT_ImMes, 0, "", "u", "d"), {"im-to-d"}},
        {"notes to oneself once", Filter(HT_ImMes, 0, "", "u", "u"), {"im-self"}},
        {"conversation, no contact", Filter(HT_ImMes, 0, "", "u", ""), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(All(c.Filter), c.Expected) << c.Name;
}

TEST_F(HistoryPagerTest, ConversationMergesBothDirectionsInTimeOrder) {
    // Every third message comes from c and the rest from u, so each page mixes both directions.
    // Listing one direction after the other would put 3, 6, 9 and so on out of place.
    for (int i = 1; i <= 23; ++i)
        FStore->SaveIMMessage(i % 3 ? Message("u", "c", Time(i), QString::number(i), 0, "")
                                    : Message("c", "u", Time(i), QString::number(i), 0, ""));
    EXPECT_EQ(Pages(Filter(HT_ImMes, 0, "", "u", "c")),
              (QList<QStringList>{{"14", "15", "16", "17", "18", "19", "20", "21", "22", "23"},
                                  {"4", "5", "6", "7", "8", "9", "10", "11", "12", "13"},
                                  {"1", "2", "3"}}));
}

TEST_F(HistoryPagerTest, ClearingOneFamilyLeavesTheOthers) {
    int t = 0;
    FStore->SaveRoomMessage(Message("a", "", Time(++t), "pub"));
    FStore->SaveRoomMessage(Message("u", "t", Time(++t), "alone"));
    FStore->SaveRoomMessage(Message("t", "u", Time(++t), "alone-back"));
    FStore->SaveRoomMessage(Message("v", "t", Time(++t), "others-alone"));
    FStore->SaveRoomMessage(Message("u", "t", Time(++t), "alone-room2", 2));
    FStore->SaveRoomOrder(Order("t", Time(++t), "order"));
    FStore->SaveIMMessage(Message("u", "c", Time(++t), "im-c", 0, ""));
    FStore->SaveIMMessage(Message("c", "u", Time(++t), "im-c-back", 0, ""));
    FStore->SaveIMMessage(Message("u", "d", Time(++t), "im-d", 0, ""));

    THistoryPager pager(*FStore);
    pager.SetFilter(Filter(HT_AloneMes, 1, "d1", "u"));
    // Clear acts on the filter that is set, needs no Refresh before it, and brings the count and
    // its text to zero itself.
    ASSERT_TRUE(pager.Clear()) << pager.LastError().toStdString();
    EXPECT_EQ(pager.DataCount(), 0);
    EXPECT_EQ(pager.CountText(), "共有0条数据.");
    // Public and one-to-one messages share one table, so the delete has to tell them apart by
    // receiver, user and room. Only alone and alone-back may go.
    EXPECT_EQ(All(Filter(HT_PubMes, 1, "d1")), QSet<QString>{"pub"});
    EXPECT_EQ(All(Filter(HT_AloneMes, 1, "d1", "v")), QSet<QString>{"others-alone"});
    EXPECT_EQ(All(Filter(HT_AloneMes, 2, "d1", "u")), QSet<QString>{"alone-room2"});

    pager.SetFilter(Filter(HT_ImMes, 0, "", "u", "c"));
    ASSERT_TRUE(pager.Clear());
    EXPECT_EQ(All(Filter(HT_ImMes, 0, "", "u", "d")), QSet<QString>{"im-d"});
    EXPECT_EQ(All(Filter(HT_ZhiLin, 1, "d1")), QSet<QString>{"order"});

    pager.SetFilter(Filter(HT_ZhiLin, 1, "d1"));
    ASSERT_TRUE(pager.Clear());
    // Counting the raw tables also catches rows that none of the filters above would show. The
    // three left in T_RoomMessages are pub, others-alone and alone-room2.
    EXPECT_EQ(Rows("u", "SELECT count(*) FROM T_OrderHistory"), (QList<QVariantList>{{0}}));
    EXPECT_EQ(Rows("u", "SELECT count(*) FROM T_RoomMessages"), (QList<QVariantList>{{3}}));
}

TEST_F(HistoryPagerTest, PagesHoldStillWhileNewItemsArrive) {
    for (int i = 1; i <= 12; ++i)
        FStore->SaveRoomMessage(Message("a", "", Time(i), QString::number(i)));
    THistoryPager pager(*FStore);
    pager.SetFilter(Filter(HT_PubMes, 1, "d1"));
    ASSERT_TRUE(pager.Refresh());
    // Arrives after the pager counted 12 rows. If pages were simply cut from the newest row, page
    // 1 would become 4 to 13 and row 3 would slip to page 2, shifting the rows under the reader.
    FStore->SaveRoomMessage(Message("a", "", Time(13), "13"));

    QList<THistoryRow> rows;
    ASSERT_TRUE(pager.LoadPage(1, rows));
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows.front().Content, "3");
    EXPECT_EQ(rows.back().Content, "12");
    ASSERT_TRUE(pager.LoadPage(2, rows));
    EXPECT_EQ(rows.size(), 2);

    // Only a new Refresh lets row 13 in, and page 1 then ends with it.
    ASSERT_TRUE(pager.Refresh());
    EXPECT_EQ(pager.DataCount(), 13);
    ASSERT_TRUE(pager.LoadPage(1, rows));
    EXPECT_EQ(rows.back().Content, "13");
}

TEST_F(HistoryPagerTest, DatabaseErrorsAreReportedNotCrashed) {
    FStore->SaveRoomMessage(Message("a", "", Time(1), "x"));
    THistoryPager pager(*FStore);
    pager.SetFilter(Filter(HT_PubMes, 1, "d1"));
    // Succeeds on the intact file, so the failure further down can only come from the damage done
    // in between.
    ASSERT_TRUE(pager.Refresh());

    // The user's file is replaced by garbage under a fresh store.
    FStore.reset();
    const QString file = PathInfo().GetUserDataFile("u");
    // The write-ahead log and shared-memory files go too, so that SQLite cannot bring back pages
    // of the old database from them. The first pager was built on the store just destroyed and
    // must not be used from here on.
    QFile::remove(file + "-wal");
    QFile::remove(file + "-shm");
    QFile::remove(file);
    // These 4096 bytes do not begin with the SQLite header, so the file is refused as a database
    // once it is read.
    ASSERT_TRUE(WriteBytes(file, QByteArray(4096, '\x7f')));
    FStore = std::make_unique<TDataManage>();
    FStore->SetUserID("u");
    THistoryPager broken(*FStore);
    broken.SetFilter(Filter(HT_PubMes, 1, "d1"));
    // The failure has to come back as false with a text in LastError and a count of 0, which
    // leaves the caller with an empty history. Clear must fail as well instead of reporting
    // success.
    EXPECT_FALSE(broken.Refresh());
    EXPECT_FALSE(broken.LastError().isEmpty());
    EXPECT_EQ(broken.DataCount(), 0);
    EXPECT_FALSE(broken.Clear());
    EXPECT_TRUE(LogHas("DataCount: ")) << Logged().join('\n').toStdString();
}

// Another viewer cleared the family after this one counted it.
TEST_F(HistoryPagerTest, PagesOfAClearedFamilyComeBackEmpty) {
    for (int i = 1; i <= 15; ++i)
        FStore->SaveRoomMessage(Message("a", "", Time(i), QString::number(i)));
    THistoryPager first(*FStore);
    first.SetFilter(Filter(HT_PubMes, 1, "d1"));
    ASSERT_TRUE(first.Refresh());
    THistoryPager second(*FStore);
    second.SetFilter(Filter(HT_PubMes, 1, "d1"));
    ASSERT_TRUE(second.Clear());

    // The first pager still works from 15 rows and two pages. Rows that have vanished since are no
    // database error, so LoadPage succeeds and hands back an empty list.
    for (int page : {1, 2}) {
        QList<THistoryRow> rows;
        EXPECT_TRUE(first.LoadPage(page, rows)) << first.LastError().toStdString();
        EXPECT_TRUE(rows.isEmpty()) << page;
    }
}
