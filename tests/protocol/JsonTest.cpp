#include <JsonObject.h>
#include <JsonWriter.h>
#include <ProtocolData.h>
#include <QList>
#include <TestSupport.h>
#include <gtest/gtest.h>
#include <limits>

TEST(JsonWriter, EscapesOnlyQuoteBackslashSlashAndNul) {
    struct Case {
        QString value;
        QString expected; // the string literal as written
    };
    const QList<Case> cases = {
        {QStringLiteral("plain"), QStringLiteral("\"plain\"")},
        {QStringLiteral("a\"b"), QStringLiteral("\"a\\\"b\"")},
        {QStringLiteral("a\\b"), QStringLiteral("\"a\\\\b\"")},
        {QStringLiteral("</a>"), QStringLiteral("\"<\\/a>\"")},
        {QString(QChar(0)), QStringLiteral("\"\\u0000\"")},
        {QStringLiteral("line\nbreak\ttab\r"), QStringLiteral("\"line\nbreak\ttab\r\"")},
        {QStringLiteral("中文€"), QStringLiteral("\"中文€\"")},
        {QString(), QStringLiteral("\"\"")},
    };
    for (const Case& c : cases) {
        QString out;
        TJsonWriter::AppendQuoted(out, c.value);
        EXPECT_EQ(out, c.expected) << c.value.toStdString();
    }
}

TEST(JsonWriter, WritesMembersWithoutWhitespace) {
    TJsonWriter w;
    w.AddString("userid", QStringLiteral("张三"))
        .AddInt("roomid", 9007199254740993LL)
        .AddBool("ok", true)
        .AddBool("no", false)
        .AddInt("neg", -5);
    EXPECT_EQ(w.Text(), QStringLiteral("{\"userid\":\"张三\",\"roomid\":9007199254740993,\"ok\":"
                                       "true,\"no\":false,\"neg\":-5}"));
    EXPECT_EQ(TJsonWriter().Text(), QStringLiteral("{}"));
}

TEST(Envelope, InnerTextIsEscapedTwice) {
    TJsonWriter w;
    w.AddString("content", QStringLiteral("say \"hi\" a/b 中"));
    const QString inner = w.Text();
    EXPECT_EQ(inner, QStringLiteral("{\"content\":\"say \\\"hi\\\" a\\/b 中\"}"));
    const QString frame = MakeProtocolData(10006, inner);
    EXPECT_EQ(frame, QStringLiteral("{\"protocol\":10006,\"data\":\"{\\\"content\\\":\\\"say "
                                    "\\\\\\\"hi\\\\\\\" a\\\\\\/b 中\\\"}\",\"version\":27}"));

    int protocol = 0, version = 0;
    QString data;
    ASSERT_TRUE(ResolveProtocolData(frame, protocol, data, version));
    EXPECT_EQ(protocol, 10006);
    EXPECT_EQ(version, 27);
    EXPECT_EQ(data, inner);
    TJsonDocument doc(data);
    EXPECT_EQ(doc.Root().S("content"), QStringLiteral("say \"hi\" a/b 中"));
}

TEST(Envelope, EmptyMessageObject) {
    EXPECT_EQ(MakeProtocolData(10000, QStringLiteral("{}")),
              QStringLiteral("{\"protocol\":10000,\"data\":\"{}\",\"version\":27}"));
}

TEST(Envelope, ResolveCases) {
    struct Case {
        const char* name;
        QString frame;
        bool ok;
        int protocol;
        QString data;
    };
    const QList<Case> cases = {
        {"members in any order",
         QStringLiteral("{\"version\":3,\"data\":\"{}\",\"protocol\":10001}"), true, 10001,
         QStringLiteral("{}")},
        {"text after the value ignored",
         QStringLiteral("{\"protocol\":10000,\"data\":\"\"} trailing {garbage"), true, 10000,
         QString()},
        {"missing protocol reads 0", QStringLiteral("{\"data\":\"x\"}"), true, 0,
         QStringLiteral("x")},
        {"data as object gives its text", QStringLiteral("{\"protocol\":1,\"data\":{\"a\":\"/\"}}"),
         true, 1, QStringLiteral("{\"a\":\"\\/\"}")},
        {"protocol as string", QStringLiteral("{\"protocol\":\"10006\"}"), true, 10006, QString()},
        {"not JSON", QStringLiteral("hello"), false, 0, QString()},
        {"empty", QString(), false, 0, QString()},
        {"array, not an object", QStringLiteral("[1,2]"), false, 0, QString()},
        {"unterminated", QStringLiteral("{\"protocol\":1"), false, 0, QString()},
    };
    for (const Case& c : cases) {
        int protocol = -1, version = -1;
        QString data = QStringLiteral("unset");
        const bool ok = ResolveProtocolData(c.frame, protocol, data, version);
        EXPECT_EQ(ok, c.ok) << c.name;
        if (ok) {
            EXPECT_EQ(protocol, c.protocol) << c.name;
            EXPECT_EQ(data, c.data) << c.name;
        }
    }
}

TEST(JsonGetters, ConversionTable) {
    TJsonDocument doc(QStringLiteral(
        "{\"s\":\"12\",\"sneg\":\"-7\",\"sbad\":\"12x\",\"sempty\":\"\",\"i\":42,\"neg\":-3,"
        "\"d\":2.5,\"d2\":3.5,\"d3\":-2.7,\"big\":1e300,\"t\":true,\"f\":false,\"n\":null,"
        "\"o\":{\"a\":[1,\"x\"]},\"a\":[],\"zero\":0,\"dz\":0.0,\"strfalse\":\"false\"}"));
    ASSERT_TRUE(doc.IsObject());
    const TJsonObject o = doc.Root();

    struct StrCase {
        const char* key;
        QString expected;
    };
    for (const StrCase& c :
         std::initializer_list<StrCase>{{"s", QStringLiteral("12")},
                                        {"i", QStringLiteral("42")},
                                        {"neg", QStringLiteral("-3")},
                                        {"d", QStringLiteral("2.5")},
                                        {"t", QStringLiteral("true")},
                                        {"f", QStringLiteral("false")},
                                        {"n", QString()},
                                        {"missing", QString()},
                                        {"o", QStringLiteral("{\"a\":[1,\"x\"]}")},
                                        {"a", QStringLiteral("[]")}}) {
        EXPECT_EQ(o.S(QLatin1StringView(c.key)), c.expected) << c.key;
    }

    struct IntCase {
        const char* key;
        qint64 expected;
    };
    for (const IntCase& c :
         std::initializer_list<IntCase>{{"s", 12},
                                        {"sneg", -7},
                                        {"sbad", 0},
                                        {"sempty", 0},
                                        {"i", 42},
                                        {"neg", -3},
                                        {"d", 2},
                                        {"d2", 4},
                                        {"d3", -3},
                                        {"big", std::numeric_limits<qint64>::max()},
                                        {"t", 1},
                                        {"f", 0},
                                        {"n", 0},
                                        {"o", 0},
                                        {"missing", 0}}) {
        EXPECT_EQ(o.I(QLatin1StringView(c.key)), c.expected) << c.key;
    }

    struct BoolCase {
        const char* key;
        bool expected;
    };
    for (const BoolCase& c : std::initializer_list<BoolCase>{{"t", true},
                                                             {"f", false},
                                                             {"i", true},
                                                             {"zero", false},
                                                             {"dz", false},
                                                             {"d", true},
                                                             {"s", true},
                                                             {"sempty", false},
                                                             {"strfalse", true},
                                                             {"n", false},
                                                             {"missing", false},
                                                             {"o", true}}) {
        EXPECT_EQ(o.B(QLatin1StringView(c.key)), c.expected) << c.key;
    }
}

TEST(JsonGetters, LastOfDuplicateKeysWinsAndKeysAreCaseSensitive) {
    TJsonDocument doc(QStringLiteral("{\"Ishistory\":true,\"k\":1,\"k\":2}"));
    EXPECT_EQ(doc.Root().I("k"), 2);
    EXPECT_TRUE(doc.Root().B("Ishistory"));
    EXPECT_FALSE(doc.Root().B("ishistory"));
}

TEST(JsonGetters, ArrayOfObjects) {
    TJsonDocument doc(QStringLiteral("{\"list\":[{\"id\":1},7,{\"id\":3}],\"notarray\":\"[]\"}"));
    bool present = false;
    const auto items = doc.Root().Objects("list", &present);
    ASSERT_TRUE(present);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].I("id"), 1);
    EXPECT_FALSE(items[1].IsValid());
    EXPECT_EQ(items[1].I("id"), 0);
    EXPECT_EQ(items[2].I("id"), 3);
    doc.Root().Objects("notarray", &present);
    EXPECT_FALSE(present);
    doc.Root().Objects("missing", &present);
    EXPECT_FALSE(present);
}

TEST(JsonDocument, DeepNestingIsRefusedNotRecursed) {
    const int depth = 100000;
    const QString deep = QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
    TJsonDocument doc;
    EXPECT_FALSE(doc.Parse(deep));
    EXPECT_FALSE(doc.Parse(QStringLiteral("{\"a\":") + deep + QLatin1Char('}')));
    const QString ok = QString(TJsonDocument::MaxDepth, QLatin1Char('[')) +
                       QString(TJsonDocument::MaxDepth, QLatin1Char(']'));
    EXPECT_TRUE(doc.Parse(ok));
}

TEST(JsonDocument, ReusedDocumentForgetsThePreviousText) {
    TJsonDocument doc;
    ASSERT_TRUE(doc.Parse(QStringLiteral("{\"a\":\"first value that is long enough\"}")));
    ASSERT_TRUE(doc.Parse(QStringLiteral("{\"b\":2}")));
    EXPECT_FALSE(doc.Root().Has("a"));
    EXPECT_EQ(doc.Root().I("b"), 2);
    EXPECT_FALSE(doc.Parse(QStringLiteral("{")));
    EXPECT_FALSE(doc.Root().IsValid());
}

TEST(JsonDocument, EscapesAndNulInsideStrings) {
    TJsonDocument doc(QStringLiteral("{\"a\":\"x\\u0000y\\u4e2d\\/\\n\"}"));
    const QString s = doc.Root().S("a");
    EXPECT_EQ(s.size(), 6);
    EXPECT_EQ(s, QString(QStringLiteral("x") + QChar(0) + QStringLiteral("y中/\n")));
}

// What the wire's own writer produces (line feeds, tabs and carriage returns
// left raw) must read back, inside plain and envelope-escaped strings alike,
// while the same characters between values stay white space.
TEST(JsonDocument, ReadsRawControlCharactersTheWritersLeave) {
    struct Case {
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("{\"a\":\"one\ntwo\"}"), QStringLiteral("one\ntwo")},
        {QStringLiteral("{\"a\":\"tab\there\rcr\"}"), QStringLiteral("tab\there\rcr")},
        {QStringLiteral("{\n\t\"a\" :\r\n\"x\\\"\ny\"\n}"), QStringLiteral("x\"\ny")},
        {QStringLiteral("{\"a\":\"back\\\\\n\"}"), QStringLiteral("back\\\n")},
        {QString(QStringLiteral("{\"a\":\"")) + QChar(0x1f) + QStringLiteral("\"}"), QString(QChar(0x1f))},
    };
    for (const Case& c : cases) {
        TJsonDocument doc;
        ASSERT_TRUE(doc.Parse(c.text)) << c.text.toStdString() << ": " << doc.Error().toStdString();
        EXPECT_EQ(doc.Root().S("a"), c.expected);
    }
    TJsonWriter writer;
    writer.AddString("content", QStringLiteral("第一行\n第二行\r\n\t完"));
    TJsonDocument round(writer.Text());
    EXPECT_EQ(round.Root().S("content"), QStringLiteral("第一行\n第二行\r\n\t完"));
}
