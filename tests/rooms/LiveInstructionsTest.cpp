#include <LiveInstructions.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

TOrderItem Instruction(int roomId, const QString& content, const QString& hidden,
                       const QString& date = QStringLiteral("2026-12-15 14:32:05")) {
    TOrderItem item;
    item.RoomID = roomId;
    item.Content = content;
    item.HideString = hidden;
    item.CreateDate = date;
    return item;
}

TEST(LiveInstructionsTest, EachRoomKeepsItsNewestInstructionsFirst) {
    TLiveInstructions kept;
    for (int i = 1; i <= TLiveInstructions::MaxPerRoom + 2; ++i)
        kept.Add(Instruction(1, QStringLiteral("铜,进场点:%1").arg(i),
                             QStringLiteral("进场点=%1").arg(i)));
    kept.Add(Instruction(2, QStringLiteral("白糖"), QStringLiteral("交易品种代码=SR")));
    kept.Add(Instruction(2, QStringLiteral("无隐藏串"), QStringLiteral("  ")));

    const QList<TLiveInstructions::TEntry> room1 = kept.Of(1);
    ASSERT_EQ(room1.size(), TLiveInstructions::MaxPerRoom);
    EXPECT_EQ(room1.first().HideString, QStringLiteral("进场点=12"));
    EXPECT_EQ(room1.last().HideString, QStringLiteral("进场点=3"));
    ASSERT_EQ(kept.Of(2).size(), 1);
    EXPECT_EQ(kept.Of(2).first().HideString, QStringLiteral("交易品种代码=SR"));

    kept.Forget(1);
    EXPECT_TRUE(kept.Of(1).isEmpty());
    EXPECT_EQ(kept.Of(2).size(), 1);
    kept.Clear();
    EXPECT_TRUE(kept.Of(2).isEmpty());
}

TEST(LiveInstructionsTest, ALabelIsTheTimeAndTheTextWithoutMarkup) {
    const struct {
        QString Content;
        QString Date;
        QString Label;
    } cases[] = {
        {QStringLiteral("螺纹钢,合约:2410,进场点:3600,止损点:3500,多"),
         QStringLiteral("2026-12-15 14:32:05"),
         QStringLiteral("14:32:05  螺纹钢,合约:2410,进场点:3600,止损点:3500,多")},
        {QStringLiteral("<b>铜</b>&lt;急&gt;<br>进场点:68000"),
         QStringLiteral("2026-12-15 09:01:00"), QStringLiteral("09:01:00  铜<急> 进场点:68000")},
        {QString(50, QLatin1Char('x')), QString(),
         QString(39, QLatin1Char('x')) + QStringLiteral("…")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Content.toStdString());
        EXPECT_EQ(LiveInstructionLabel(Instruction(1, c.Content, QStringLiteral("x=1"), c.Date)),
                  c.Label);
    }
}

} // namespace
