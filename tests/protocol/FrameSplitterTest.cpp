#include <FrameSplitter.h>
#include <QList>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

struct TCollect {
    QList<QByteArray> frames;
    QList<qint64> dropped;
    void Attach(TFrameSplitter& s) {
        s.SetFrameHandler([this](QByteArrayView f) { frames.append(f.toByteArray()); });
        s.SetOversizeHandler([this](qint64 n) { dropped.append(n); });
    }
};

QByteArray Bytes(const char* s, size_t n) {
    return QByteArray(s, static_cast<qsizetype>(n));
}

} // namespace

TEST(FrameSplitter, EverySplitPointOfSeveralFramesGivesTheSameFrames) {
    // Three frames, one of them empty, one with GBK bytes of a Chinese text.
    const QByteArray stream = Bytes("AB\0\0\xd6\xd0\xce\xc4xyz\0tail", 16);
    for (qsizetype first = 0; first <= stream.size(); ++first) {
        for (qsizetype second = first; second <= stream.size(); ++second) {
            TFrameSplitter s;
            TCollect c;
            c.Attach(s);
            s.Feed(QByteArrayView(stream).first(first));
            s.Feed(QByteArrayView(stream).sliced(first, second - first));
            s.Feed(QByteArrayView(stream).sliced(second));
            ASSERT_EQ(c.frames.size(), 3) << first << "/" << second;
            EXPECT_EQ(c.frames[0], QByteArray("AB"));
            EXPECT_EQ(c.frames[1], QByteArray());
            EXPECT_EQ(c.frames[2], Bytes("\xd6\xd0\xce\xc4xyz", 7));
            EXPECT_EQ(s.BufferedBytes(), 4); // "tail" waits for its 0 byte
        }
    }
}

TEST(FrameSplitter, ABZeroCZeroGivesABThenC) {
    TFrameSplitter s;
    TCollect c;
    c.Attach(s);
    for (char ch : Bytes("AB\0C\0", 5))
        s.Feed(QByteArrayView(&ch, 1));
    ASSERT_EQ(c.frames.size(), 2);
    EXPECT_EQ(c.frames[0], "AB");
    EXPECT_EQ(c.frames[1], "C");
}

TEST(FrameSplitter, OversizedFrameIsDroppedAndTheNextOneArrives) {
    struct Case {
        const char* name;
        QList<QByteArray> chunks;
    };
    const QByteArray big(40, 'x');
    const QList<Case> cases = {
        {"one chunk", {big + QByteArray(1, '\0') + "ok" + QByteArray(1, '\0')}},
        {"grows over chunks",
         {big.left(10), big.mid(10, 10), big.mid(20), QByteArray(1, '\0'), "ok",
          QByteArray(1, '\0')}},
        {"end in the middle of a chunk",
         {big.left(30), big.mid(30) + QByteArray(1, '\0') + "o", "k" + QByteArray(1, '\0')}},
    };
    for (const Case& tc : cases) {
        TFrameSplitter s(16);
        TCollect c;
        c.Attach(s);
        for (const QByteArray& chunk : tc.chunks) {
            s.Feed(chunk);
            EXPECT_LE(s.BufferedBytes(), 16) << tc.name;
        }
        ASSERT_EQ(c.frames.size(), 1) << tc.name;
        EXPECT_EQ(c.frames[0], "ok") << tc.name;
        ASSERT_EQ(c.dropped.size(), 1) << tc.name;
        EXPECT_EQ(c.dropped[0], 40) << tc.name;
    }
}

TEST(FrameSplitter, FrameOfExactlyTheCapPasses) {
    TFrameSplitter s(16);
    TCollect c;
    c.Attach(s);
    s.Feed(QByteArray(8, 'a'));
    s.Feed(QByteArray(8, 'b') + QByteArray(1, '\0'));
    ASSERT_EQ(c.frames.size(), 1);
    EXPECT_EQ(c.frames[0].size(), 16);
    EXPECT_TRUE(c.dropped.isEmpty());
}

TEST(FrameSplitter, ResetForgetsAPartialFrame) {
    TFrameSplitter s;
    TCollect c;
    c.Attach(s);
    s.Feed("stale");
    s.Reset();
    s.Feed(Bytes("new\0", 4));
    ASSERT_EQ(c.frames.size(), 1);
    EXPECT_EQ(c.frames[0], "new");
}
