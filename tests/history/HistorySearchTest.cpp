/*
 * Checks the search over stored messages, from turning HTML into plain text to opening the page
 * that holds a hit. Search runs THistorySearch::Run on the store's connection and Found reduces
 * the result to texts, newest first, so a test can save rows and compare that list. The index in
 * the user's file has to follow inserts, deletes and edits; old rows that lack one are indexed in
 * the background, which the tests await with WaitUntil. ExpectIndexSound then checks the index
 * itself. THistorySearcher runs a search on its own connection and announces the answer by signal.
 */
#include "HistorySearch.h"

#include "HistoryFixture.h"
#include "HistoryPager.h"
#include "HistoryPlainText.h"
#include "HistorySearchIndex.h"
#include "HistorySearcher.h"

#include <QSignalSpy>
#include <algorithm>
#include <functional>

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs);

namespace {

// What a hit shows: its plain text.
QStringList Texts(const THistorySearchResult& result) {
    QStringList texts;
    for (const THistoryHit& hit : result.Hits)
        texts << hit.Text;
    return texts;
}

} // namespace

class HistorySearchTest : public HistoryFixture {
protected:
    // Runs in the calling thread and returns when the search is done. An error fails the test
    // here, with the query in the message, so callers need to look only at the hits.
    THistorySearchResult Search(const QString& query) {
        QSqlDatabase db = FStore->GetAdoCon();
        THistorySearchResult result = THistorySearch::Run(db, query);
        EXPECT_TRUE(result.Error.isEmpty())
            << query.toStdString() << ": " << result.Error.toStdString();
        return result;
    }
    QStringList Found(const QString& query) { return Texts(Search(query)); }

    // FTS5's own check that the index agrees with itself.
    void ExpectIndexSound() {
        QSqlQuery query(FStore->GetAdoCon());
        for (int t = 0; t < THistorySearchIndex::TableCount; ++t) {
            // FTS5 takes commands as an insert into a column named after the table itself, which
            // is why the name stands twice. A damaged index makes the statement fail.
            const QString index = THistorySearchIndex::IndexTable(t);
            EXPECT_TRUE(query.exec(
                QStringLiteral("INSERT INTO %1 (%1) VALUES ('integrity-check')").arg(index)))
                << index.toStdString() << ": " << query.lastError().text().toStdString();
        }
    }

    // Rows written by an older program: no search index in the file.
    void WriteOldRows(int count) {
        // The store lets go of the file first, so the rows are written without its help.
        FStore.reset();
        {
            // The inner scope destroys db and its query before removeDatabase is called. Qt
            // requires this: a connection must not be removed while objects still use it.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old.rows");
            db.setDatabaseName(PathInfo().GetUserDataFile("u"));
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            // One transaction covers all rows; committing thousands of them one by one would be
            // very slow.
            ASSERT_TRUE(db.transaction());
            ASSERT_TRUE(query.prepare("INSERT INTO T_RoomMessages (FromUser, ToUser, CreateTime, "
                                      "Content, RoomID, DeptID) VALUES ('a', '', ?, ?, 1, 'd1')"));
            for (int i = 0; i < count; ++i) {
                query.addBindValue(Time(i % 3600));
                // Holds an entity and tags on purpose. Row 0 can be found as "旧消息0号 存档" only if
                // the background build turns the HTML into plain text, as happens for a live
                // message.
                query.addBindValue(QStringLiteral("旧消息%1号&nbsp;<b>存档</b>").arg(i));
                ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
            }
            ASSERT_TRUE(db.commit());
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase("old.rows");
        FStore = std::make_unique<TDataManage>();
        FStore->SetUserID("u");
    }
};

// Both strings are UTF-8 and are converted with fromUtf8 before they are compared.
struct TPlainCase {
    const char* Html;
    const char* Text;
};

TEST(HistoryPlainTextTest, MarkupGoesWordsStay) {
    // Line breaks, paragraphs, pictures and &nbsp; count as white space, and a run of it shrinks
    // to one space with the ends trimmed. Comments leave no space, so x and y join to xy. A <
    // before a space or digit is plain text, and a > inside a quoted attribute does not end the
    // tag. Numeric references that name no character, such as 0 or a lone surrogate, become
    // U+FFFD, while an unknown name stays as typed. An unclosed tag or script swallows the rest.
    const TPlainCase cases[] = {
        {"你好&nbsp;<br>\n世界", "你好 世界"},
        {"a&lt;b&gt; &amp;&amp; &quot;q&quot; &#39;s&#39; &#x4E2D;&#25991;",
         "a<b> && \"q\" 's' 中文"},
        {"<font face=\"宋体\" color=\"#FF0000\">红字</font>", "红字"},
        {"看<img src=\"http://img.example.cn/up/a.png\" id=\"a\">图", "看 图"},
        {"<p>一</p><p>二</p>", "一 二"},
        {"x<script>var s = '<b>';</script>y<style>p{}</style>z", "x y z"},
        {"x<!-- <b>hidden</b> -->y", "xy"},
        {"<a title='a>b' href=\"http://x\">link</a>", "link"},
        {"1 < 2 and 3 <4", "1 < 2 and 3 <4"},
        {"&unknown; &#0; &#xD800; & alone", "&unknown; \uFFFD \uFFFD & alone"},
        {"smile 😀 &#x1F600;", "smile 😀 😀"},
        {"  lots   of\t\tspace  ", "lots of space"},
        {"cut <b unfinished", "cut"},
        {"<SCRIPT>x</SCRIPT>upper", "upper"},
        {"<script>never closed", ""},
        {"", ""},
    };
    for (const TPlainCase& c : cases)
        EXPECT_EQ(HistoryPlainText(QString::fromUtf8(c.Html)), QString::fromUtf8(c.Text)) << c.Html;
}

TEST_F(HistorySearchTest, EveryKindOfMessageIsFoundByItsText) {
    FStore->SaveRoomMessage(Message("a", "", Time(1), "公共：螺纹钢走强"));
    FStore->SaveRoomMessage(Message("u", "t", Time(2), "一对一：螺纹钢怎么看"));
    FStore->SaveRoomOrder(Order("t", Time(3), "指令：买入螺纹钢 rb2605"));
    FStore->SaveIMMessage(Message("c", "u", Time(4), "私聊：螺纹钢止损", 0, ""));
    FStore->SaveIMMessage(Message("c", "u", Time(5), "无关的消息", 0, ""));

    const THistorySearchResult result = Search("螺纹钢");
    // Hits of all kinds are merged by time, so the private message at time 4 leads. The row at
    // time 5 is newer still but lacks the word.
    EXPECT_EQ(Texts(result), (QStringList{"私聊：螺纹钢止损", "指令：买入螺纹钢 rb2605",
                                          "一对一：螺纹钢怎么看", "公共：螺纹钢走强"}));
    // Public and one-to-one messages are saved through the same call, so a hit's type has to be
    // worked out from the row, not just from where it is stored.
    QList<THistoryType> types;
    for (const THistoryHit& hit : result.Hits)
        types << hit.Type;
    EXPECT_EQ(types, (QList<THistoryType>{HT_ImMes, HT_ZhiLin, HT_AloneMes, HT_PubMes}));
    EXPECT_FALSE(result.IndexIncomplete);
    EXPECT_FALSE(result.ShortQuery);
    EXPECT_FALSE(result.Truncated);
}

struct TWordCase {
    const char* Query;
    // Plain texts, newest first.
    QStringList Expected;
};

TEST_F(HistorySearchTest, ChineseWordsOfAnyLengthAndMixedLatin) {
    const QStringList stored = {
        "今天螺纹钢主力合约在3850附近遇到阻力", // 0
        "短线建议逢高轻仓试空，止损3880",       // 1
        "MACD金叉，rb2605多单继续持有",         // 2
        "止损",                                 // 3: the whole message two characters
        "<b>止</b>损 is not a word here",       // 4: split by markup? no: one word
        "Hello World from 上海",                // 5
    };
    // The list index serves as the time, so expected hits run from high index to low: 止损 gives
    // rows 4, 3 and 1.
    for (int i = 0; i < stored.size(); ++i)
        FStore->SaveRoomMessage(Message("a", "", Time(i), stored[i]));
    // Two characters must work as well as longer queries, even against a message that is only two
    // characters long. Latin letters match in either case, so macd finds MACD. A query has to
    // occur as one unbroken piece: "3850附近遇到阻力了" finds nothing because of its one extra character
    // at the end.
    const TWordCase cases[] = {
        {"止损", {"止损 is not a word here", "止损", "短线建议逢高轻仓试空，止损3880"}},
        {"螺纹", {"今天螺纹钢主力合约在3850附近遇到阻力"}},
        {"螺纹钢", {"今天螺纹钢主力合约在3850附近遇到阻力"}},
        {"主力合约在385", {"今天螺纹钢主力合约在3850附近遇到阻力"}},
        {"逢高轻仓试空", {"短线建议逢高轻仓试空，止损3880"}},
        {"macd金叉", {"MACD金叉，rb2605多单继续持有"}},
        {"RB2605多单", {"MACD金叉，rb2605多单继续持有"}},
        {"world from 上", {"Hello World from 上海"}},
        {"上海", {"Hello World from 上海"}},
        {"钢铁", {}},
        {"3850附近遇到阻力了", {}},
    };
    for (const TWordCase& c : cases)
        EXPECT_EQ(Found(QString::fromUtf8(c.Query)), c.Expected) << c.Query;
}

TEST_F(HistorySearchTest, QuerySyntaxAndSqlCharactersAreLiteralText) {
    // The rows hold characters and words that mean something to FTS5, LIKE or SQL, and the last
    // row holds none. A query read as syntax would give itself away by an extra hit, a missing one
    // or an error.
    const QStringList stored = {
        "他说\"买入\"了",                 // 0
        "a*b 通配",                       // 1
        "x NEAR y 近似",                  // 2
        "it's 单引号",                    // 3
        "涨幅100%达成",                   // 4
        "下划线 a_b",                     // 5
        "反斜杠 c:\\path",                // 6
        "OR AND NOT 关键字",              // 7
        "(括号) ^caret -minus col:value", // 8
        "plain text without any of them", // 9
    };
    for (int i = 0; i < stored.size(); ++i)
        FStore->SaveIMMessage(Message("c", "u", Time(i), stored[i], 0, ""));
    // As a LIKE wildcard a lone % would match every row; taken literally it occurs only in row 4.
    // "*)" finds nothing although both characters are stored, because no row has them side by
    // side.
    const struct {
        const char* Query;
        // Indexes into stored; an empty list means that no row contains the query as literal text.
        QList<int> Rows;
    } cases[] = {
        {"\"", {0}},     {"\"买入\"", {0}}, {"*", {1}},      {"a*b", {1}},
        {"NEAR", {2}},   {"x NEAR y", {2}}, {"'", {3}},      {"it's", {3}},
        {"%", {4}},      {"100%", {4}},     {"_", {5}},      {"a_b", {5}},
        {"\\", {6}},     {"c:\\path", {6}}, {"OR", {7}},     {"OR AND NOT", {7}},
        {"(括号)", {8}}, {"^caret", {8}},   {"-minus", {8}}, {"col:value", {8}},
        {"\"\"\"", {}},  {"%%%", {}},       {"*)", {}},      {"'; DROP TABLE T_ImMessages; --", {}},
    };
    for (const auto& c : cases) {
        QStringList expected;
        for (int row : c.Rows)
            expected << stored[row];
        EXPECT_EQ(Found(QString::fromUtf8(c.Query)), expected) << c.Query;
    }
    // The query with DROP TABLE was handled as text only, so all ten rows are still there.
    EXPECT_EQ(Rows("u", "SELECT count(*) FROM T_ImMessages"), (QList<QVariantList>{{10}}));
}

TEST_F(HistorySearchTest, MarkupAndPictureAddressesAreNotSearchedEscapedTextIs) {
    FStore->SaveRoomMessage(
        Message("a", "", Time(1), "看图<img src=\"http://img.example.cn/up/chart.png\" id=\"p\">"));
    FStore->SaveRoomMessage(Message("a", "", Time(2), "<b>粗体</b>&nbsp;&nbsp;文字"));
    FStore->SaveRoomMessage(Message("a", "", Time(3), "typed &lt;b&gt; literally"));

    // This and the next word occur in the stored HTML, but only inside the picture's address,
    // which is no part of the text.
    EXPECT_EQ(Found("img.example"), QStringList{});
    EXPECT_EQ(Found("chart"), QStringList{});
    EXPECT_EQ(Found("看图"), QStringList{"看图"});
    // Row 2 has <b> as markup and row 3 has it as escaped text. Only what the reader sees counts,
    // so row 3 alone is found.
    EXPECT_EQ(Found("<b>"), QStringList{"typed <b> literally"});
    // The two &nbsp; became one space in the plain text, so a query with a single space fits.
    EXPECT_EQ(Found("粗体 文字"), QStringList{"粗体 文字"});
    EXPECT_EQ(Found("src"), QStringList{});
    // Short queries look through the stored HTML but count only the text.
    EXPECT_EQ(Found("im"), QStringList{});
    // The stored HTML of row 2 contains <b but its text does not, while row 3 stores it as &lt;b
    // and must still be found. Comparing the query with the raw HTML alone would get both rows
    // wrong.
    EXPECT_EQ(Found("<b"), QStringList{"typed <b> literally"});
}

TEST_F(HistorySearchTest, IndexFollowsInsertsDeletesAndClears) {
    for (int i = 1; i <= 3; ++i) {
        FStore->SaveRoomMessage(Message("a", "", Time(i), QStringLiteral("公共行情%1").arg(i)));
        FStore->SaveRoomMessage(
            Message("u", "t", Time(10 + i), QStringLiteral("一对一行情%1").arg(i)));
        FStore->SaveRoomOrder(Order("t", Time(20 + i), QStringLiteral("指令行情%1").arg(i)));
        FStore->SaveIMMessage(
            Message("c", "u", Time(30 + i), QStringLiteral("私聊行情%1").arg(i), 0, ""));
    }
    // Three rounds of four kinds, and 行情 is in every text.
    EXPECT_EQ(Search("行情").Hits.size(), 12);

    // Clearing the room's one-to-one exchange drops it from the search and
    // leaves the rest.
    THistoryPager pager(*FStore);
    THistoryFilter alone;
    alone.HistoryType = HT_AloneMes;
    alone.RoomID = 1;
    alone.DeptID = "d1";
    alone.FromUser = "u";
    pager.SetFilter(alone);
    ASSERT_TRUE(pager.Clear());
    EXPECT_EQ(Found("一对一行情"), QStringList{});
    EXPECT_EQ(Found("公共行情"), (QStringList{"公共行情3", "公共行情2", "公共行情1"}));

    THistoryFilter orders;
    orders.HistoryType = HT_ZhiLin;
    orders.RoomID = 1;
    orders.DeptID = "d1";
    pager.SetFilter(orders);
    ASSERT_TRUE(pager.Clear());
    EXPECT_EQ(Found("指令行情"), QStringList{});

    // A single delete and an edit through SQL.
    QSqlQuery query(FStore->GetAdoCon());
    // Plain SQL goes past the store's own methods, so this delete and the update after it show
    // that the index follows the tables themselves.
    ASSERT_TRUE(query.exec("DELETE FROM T_ImMessages WHERE Content = '私聊行情2'"));
    ASSERT_TRUE(query.exec(
        "UPDATE T_RoomMessages SET Content = '改写后的内容' WHERE Content = '公共行情1'"));
    query.finish();
    EXPECT_EQ(Found("私聊行情"), (QStringList{"私聊行情3", "私聊行情1"}));
    // The old words of 公共行情1 have to leave the index as the new ones enter, or the rewritten row
    // would still turn up here.
    EXPECT_EQ(Found("公共行情"), (QStringList{"公共行情3", "公共行情2"}));
    EXPECT_EQ(Found("改写后"), QStringList{"改写后的内容"});

    // A new row may take the ID of a deleted one: it is found, once.
    FStore->SaveRoomOrder(Order("t", Time(40), "指令行情新"));
    EXPECT_EQ(Found("指令行情"), QStringList{"指令行情新"});
    ExpectIndexSound();
}

TEST_F(HistorySearchTest, NewestHitsFirstAndAtMostTheLimit) {
    // Saves thirty rows more than a search returns. Multiplying by 7 modulo the row count gives
    // every time exactly once, provided 7 does not divide that count, so the newest time is
    // MaxHits + 29. Keep this in mind when changing MaxHits or the 30.
    for (int i = 0; i < THistorySearch::MaxHits + 30; ++i) {
        // Alternate kinds, with times not in insertion order within a kind.
        const int t = (i * 7) % (THistorySearch::MaxHits + 30);
        if (i % 2)
            FStore->SaveRoomMessage(Message("a", "", Time(t), QStringLiteral("关键词 %1").arg(t)));
        else
            FStore->SaveIMMessage(
                Message("c", "u", Time(t), QStringLiteral("关键词 %1").arg(t), 0, ""));
    }
    const THistorySearchResult result = Search("关键词");
    ASSERT_EQ(result.Hits.size(), THistorySearch::MaxHits);
    EXPECT_TRUE(result.Truncated);
    for (int i = 1; i < result.Hits.size(); ++i)
        EXPECT_GE(result.Hits[i - 1].CreateTime, result.Hits[i].CreateTime) << i;
    // The limit must keep the newest rows of both kinds taken together; cutting before sorting
    // could lose the latest one.
    EXPECT_EQ(result.Hits.first().CreateTime, Time(THistorySearch::MaxHits + 29));

    // Only numbers that begin with 1 match, too few to reach the limit.
    EXPECT_FALSE(Search("关键词 1").Truncated);
}

TEST_F(HistorySearchTest, BlankQueriesFindNothing) {
    // The stored text contains a space, so a blank query taken literally would find it.
    FStore->SaveRoomMessage(Message("a", "", Time(1), "a b"));
    for (const QString& query : {QString(), QString(" "), QString("\t\n"), QString(QChar(0))})
        EXPECT_EQ(Search(query).Hits.size(), 0) << query.toStdString();
    // Control characters are dropped and the ends trimmed, which gives abc. The literal is split
    // before the c because \x07c would be read as one hex escape.
    EXPECT_EQ(THistorySearch::Normalized(QStringLiteral(" \x01 ab\x07" "c ")), "ab" + QString("c"));
}

TEST_F(HistorySearchTest, OldFileGetsItsIndexOnceInTheBackgroundWithoutLosingLiveMessages) {
    const int old = 3000;
    // A fatal assertion inside the helper leaves only the helper; this wrapper stops the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(WriteOldRows(old));
    // Opening does not wait for the index; live messages keep arriving.
    FStore->SaveRoomMessage(Message("a", "", Time(1), "开盘前的第一条"));
    EXPECT_TRUE(FStore->SearchIndexBuilding());
    // A live message can be found at once while old rows still wait, and IndexIncomplete tells the
    // caller that hits may be missing.
    const THistorySearchResult early = Search("第一条");
    EXPECT_EQ(Texts(early), QStringList{"开盘前的第一条"});
    EXPECT_TRUE(early.IndexIncomplete);
    int live = 0;
    // Saving goes on while the build runs, so both work on the same file at the same time. The cap
    // of 2000 keeps the loop finite, and processEvents lets events queued for this thread be
    // handled.
    while (FStore->SearchIndexBuilding() && live < 2000) {
        FStore->SaveRoomMessage(
            Message("a", "", Time(2), QStringLiteral("盘中直播%1条").arg(++live)));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(WaitUntil([&] { return !FStore->SearchIndexBuilding(); }, 60000));
    // Counts the 3000 old rows and none of the live ones, which did not need the background build.
    EXPECT_EQ(FStore->SearchRowsBackfilled(), old);
    // An empty log shows that neither the saves nor the build reported a failure while they
    // overlapped.
    EXPECT_TRUE(Logged().isEmpty()) << Logged().join('\n').toStdString();
    EXPECT_EQ(Rows("u", "SELECT count(*) FROM T_RoomMessages"),
              (QList<QVariantList>{{old + 1 + live}}));

    const THistorySearchResult all = Search("旧消息");
    // Being cut at the limit is not the same as an incomplete index: more rows match than come
    // back, yet the flag below is off.
    EXPECT_EQ(all.Hits.size(), THistorySearch::MaxHits);
    EXPECT_FALSE(all.IndexIncomplete);
    // The checks from here take the first and last old rows and the last live one, so a build that
    // stopped short at either end would show.
    EXPECT_EQ(Found("旧消息0号 存档"), QStringList{"旧消息0号 存档"});
    EXPECT_EQ(Found(QStringLiteral("旧消息%1号").arg(old - 1)),
              QStringList{QStringLiteral("旧消息%1号 存档").arg(old - 1)});
    EXPECT_EQ(Found(QStringLiteral("盘中直播%1条").arg(live)),
              QStringList{QStringLiteral("盘中直播%1条").arg(live)});
    ExpectIndexSound();

    // The next start finds the index complete and builds nothing.
    FStore.reset();
    Login("u");
    EXPECT_EQ(Found("旧消息1234号"), QStringList{"旧消息1234号 存档"});
    // Asked after a search on purpose: by then the file is open, so false means that no build was
    // needed, not that none had started yet.
    EXPECT_FALSE(FStore->SearchIndexBuilding());
    EXPECT_EQ(FStore->SearchRowsBackfilled(), 0);
}

TEST_F(HistorySearchTest, InterruptedBuildIsCompletedByTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(WriteOldRows(2000));
    FStore->GetAdoCon();
    // Waits for some progress, so the stop comes after the build has begun and the next start
    // finds a partly filled index to go on from.
    ASSERT_TRUE(WaitUntil([&] { return FStore->SearchRowsBackfilled() > 0; }, 10000));
    const qint64 first = FStore->SearchRowsBackfilled();
    FStore.reset(); // the program ends while building
    Login("u");
    FStore->GetAdoCon();
    ASSERT_TRUE(WaitUntil([&] { return !FStore->SearchIndexBuilding(); }, 60000));
    // Together the two runs indexed every old row, none twice.
    EXPECT_EQ(first + FStore->SearchRowsBackfilled(), 2000);
    // The newest and the oldest of the old rows, since a build resumed at the wrong place could
    // miss one end.
    EXPECT_EQ(Found("旧消息1999号"), QStringList{"旧消息1999号 存档"});
    EXPECT_EQ(Found("旧消息0号"), QStringList{"旧消息0号 存档"});
    ExpectIndexSound();
}

TEST_F(HistorySearchTest, IndexOfAnotherVersionIsBuiltAgain) {
    for (int i = 0; i < 5; ++i)
        FStore->SaveRoomMessage(Message("a", "", Time(i), QStringLiteral("版本测试%1").arg(i)));
    EXPECT_EQ(Search("版本测试").Hits.size(), 5);
    QSqlQuery query(FStore->GetAdoCon());
    // One higher is already a different version; the index counts as usable only when the version
    // matches.
    ASSERT_TRUE(query.exec("UPDATE T_SearchIndex SET Version = Version + 1"));
    query.finish();
    FStore.reset();
    Login("u");
    FStore->GetAdoCon();
    ASSERT_TRUE(WaitUntil([&] { return !FStore->SearchIndexBuilding(); }, 10000));
    // These rows were indexed when they were saved. Counting all five as backfilled shows that the
    // index was built anew, and the five hits below show that no row was entered twice.
    EXPECT_EQ(FStore->SearchRowsBackfilled(), 5);
    EXPECT_EQ(Search("版本测试").Hits.size(), 5);
    ExpectIndexSound();
}

TEST(HistoryHighlightTest, TextIsEscapedAndMatchesMarked) {
    const QString mark = "<span style=\"background-color:#ffe066;font-weight:bold\">";
    // The search word is matched against the plain text and the pieces are escaped around it, so
    // img is marked right after the escaped < and the spans are the only real tags in the output.
    EXPECT_EQ(THistorySearch::HighlightHtml("<img src=x onerror=alert(1)> & \"q\" 'a' img", "img"),
              "&lt;" + mark +
                  "img</span> src=x onerror=alert(1)&gt; &amp; &quot;q&quot; &#39;a&#39; " + mark +
                  "img</span>");
    // Matching ignores case but the text keeps its own capitals. One span covers the escaped <b>
    // and the word together.
    EXPECT_EQ(THistorySearch::HighlightHtml("Say <b>HELLO</b>", "<b>hello"),
              "Say " + mark + "&lt;b&gt;HELLO</span>&lt;/b&gt;");
    EXPECT_EQ(THistorySearch::HighlightHtml("无匹配 <i>", "xyz"), "无匹配 &lt;i&gt;");
    // Long texts are cut around the first match.
    const QString text = QString(100, u'前') + "目标" + QString(100, u'后');
    // With 5 as the last argument, 5 characters stay before the match and 10 after it, and an
    // ellipsis marks each cut end.
    EXPECT_EQ(THistorySearch::HighlightHtml(text, "目标", 5),
              "…" + QString(5, u'前') + mark + "目标</span>" + QString(10, u'后') + "…");
}

TEST_F(HistorySearchTest, HitOpensTheConversationAndPageThatHoldIt) {
    // The characters around the number make each text unique to search for: 第1条 is not part of
    // 第11条.
    for (int i = 1; i <= 25; ++i)
        FStore->SaveRoomMessage(
            Message("a", "", Time(i), QStringLiteral("公共第%1条").arg(i), 7, "D7"));
    // Odd messages come from c and even ones from u, so the hits 1 and 12 test both directions of
    // the same conversation.
    for (int i = 1; i <= 12; ++i)
        FStore->SaveIMMessage(Message(i % 2 ? "c" : "u", i % 2 ? "u" : "c", Time(i),
                                      QStringLiteral("私聊第%1条").arg(i), 0, ""));
    FStore->SaveRoomMessage(Message("x", "u", Time(30), "对我说的悄悄话", 7, "D7"));
    FStore->SaveRoomMessage(Message("x", "y", Time(31), "别人之间的悄悄话", 7, "D7"));
    FStore->SaveRoomOrder(Order("t", Time(32), "老师的指令", 7, "D7"));
    // Pages count from the newest row. Of the 25 public messages 16 to 25 are on page 1, 15 is on
    // page 2 and 3 on page 3; of the 12 private ones, 1 and 2 are left for page 2.
    const struct {
        const char* Query;
        THistoryType Type;
        int Page;
        const char* FromUser;
        const char* ToUser;
    } cases[] = {
        {"公共第25条", HT_PubMes, 1, "", ""},  {"公共第16条", HT_PubMes, 1, "", ""},
        {"公共第15条", HT_PubMes, 2, "", ""},  {"公共第3条", HT_PubMes, 3, "", ""},
        {"私聊第1条", HT_ImMes, 2, "u", "c"},  {"私聊第12条", HT_ImMes, 1, "u", "c"},
        {"对我说的", HT_AloneMes, 1, "u", ""}, {"别人之间", HT_AloneMes, 1, "x", ""},
        {"老师的指令", HT_ZhiLin, 1, "t", ""},
    };
    for (const auto& c : cases) {
        const THistorySearchResult result = Search(QString::fromUtf8(c.Query));
        ASSERT_EQ(result.Hits.size(), 1) << c.Query;
        const THistoryHit& hit = result.Hits.first();
        // The family is worked out as u sees it. A conversation has u as FromUser and the contact
        // as ToUser, whoever wrote the message. A one-to-one message in a room gives u if u took
        // part and otherwise its sender, x here. Public messages name no user.
        const THistoryFilter family = THistorySearch::FamilyOf(hit, "u");
        EXPECT_EQ(family.HistoryType, c.Type) << c.Query;
        EXPECT_EQ(family.FromUser, c.FromUser) << c.Query;
        EXPECT_EQ(family.ToUser, c.ToUser) << c.Query;
        THistoryPager pager(*FStore);
        pager.SetFilter(family);
        ASSERT_TRUE(pager.Refresh());
        const int page = pager.PageOf(hit.ID);
        EXPECT_EQ(page, c.Page) << c.Query;
        // The page number alone could be right by chance, so the page is loaded and searched for
        // the row's ID.
        QList<THistoryRow> rows;
        ASSERT_TRUE(pager.LoadPage(page, rows));
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const THistoryRow& row) {
            return row.ID == hit.ID;
        })) << c.Query;
    }
    // A row of another family is on no page of this one.
    THistoryPager pager(*FStore);
    THistoryFilter other;
    other.HistoryType = HT_PubMes;
    other.RoomID = 8;
    other.DeptID = "D7";
    pager.SetFilter(other);
    ASSERT_TRUE(pager.Refresh());
    // 0 stands for no page, since real pages start at 1.
    EXPECT_EQ(pager.PageOf(Search("公共第3条").Hits.first().ID), 0);
}

TEST_F(HistorySearchTest, SearcherAnswersOnTheGuiThreadOnlyTheNewestRequest) {
    FStore->SaveRoomMessage(Message("a", "", Time(1), "第一个问题"));
    FStore->SaveRoomMessage(Message("a", "", Time(2), "第二个问题"));
    FStore->GetAdoCon(); // commits for the searcher's own connection
    THistorySearcher searcher;
    // Has to exist before the first search, or an early answer would go unrecorded.
    QSignalSpy found(&searcher, &THistorySearcher::Found);
    searcher.Search(FStore->DatabaseFile(), "第一个");
    // Replaces the request just made, so this is the only one that may be answered.
    searcher.Search(FStore->DatabaseFile(), "第二个");
    EXPECT_TRUE(searcher.IsBusy());
    ASSERT_TRUE(WaitUntil([&] { return !searcher.IsBusy(); }, 10000));
    // Gives a late answer to the first request the chance to arrive before the signals are
    // counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(found.size(), 1);
    const auto result = found.first().first().value<THistorySearchResult>();
    EXPECT_EQ(result.Query, "第二个");
    EXPECT_EQ(Texts(result), QStringList{"第二个问题"});

    // With no file to open the searcher still answers, with Error filled in, so a caller waiting
    // for Found is not left hanging.
    searcher.Search(QString(), "第一个");
    ASSERT_TRUE(WaitUntil([&] { return !searcher.IsBusy(); }, 10000));
    ASSERT_EQ(found.size(), 2);
    EXPECT_FALSE(found.last().first().value<THistorySearchResult>().Error.isEmpty());
}
