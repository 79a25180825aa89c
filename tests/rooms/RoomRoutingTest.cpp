#include "RoomRouting.h"

#include "TestSupport.h"

#include <FontDescriptor.h>
#include <MessageHtml.h>
#include <gtest/gtest.h>

namespace {

const QString Font = FontToJson(TFontDescriptor{});

TBaseInfoItem Item(const QString& from, int fromType, const QString& nick,
                   const QString& to = QString()) {
    TBaseInfoItem item;
    item.RoomID = 1;
    item.FromUser = from;
    item.FromUserType = fromType;
    item.FromNickName = nick;
    item.ToUser = to;
    item.Content = QStringLiteral("hi");
    item.FontString = Font;
    item.CreateDate = QStringLiteral("2024-03-01 10:00:00");
    return item;
}

struct THeaderCase {
    const char* Name;
    int ViewerType;
    QString ViewerId;
    QString From;
    int FromType;
    TInfoType Type;
    QString Expected;
};

class RoomHeaderNameTest : public testing::TestWithParam<THeaderCase> {};

TEST_P(RoomHeaderNameTest, ByViewerAndSender) {
    const THeaderCase& c = GetParam();
    const TBaseInfoItem item = Item(c.From, c.FromType, QStringLiteral("小王"), "bob");
    const TRoomViewer viewer{c.ViewerId, c.ViewerType, true};
    EXPECT_EQ(RoomHeaderName(c.Type, item, viewer, QStringLiteral("鲍勃")), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoomHeaderNameTest,
    testing::Values(
        THeaderCase{"PublicShowsNickname", 1, "me", "wang", 1, IT_PubMes, "小王"},
        THeaderCase{"PublicFromAdminShowsNickname", 1, "me", "wang", 3, IT_PubMes, "小王"},
        THeaderCase{"AloneCustomerToCustomer", 1, "me", "wang", 1, IT_AloneMes, "小王"},
        THeaderCase{"AloneFromDeptAdmin", 1, "me", "wang", 3, IT_AloneMes, "管理员"},
        THeaderCase{"AloneFromSuperAdmin", 2, "me", "wang", 99, IT_AloneMes, "系统"},
        THeaderCase{"AloneOwnSeenBySender", 1, "WANG", "wang", 1, IT_AloneMes, "我对鲍勃说"},
        // the own-message rule wins over the sender's type
        THeaderCase{"AloneOwnFromExpert", 2, "wang", "Wang", 2, IT_AloneMes, "我对鲍勃说"},
        THeaderCase{"AloneSeenByDeptAdmin", 3, "me", "wang", 1, IT_AloneMes, "小王对鲍勃说"},
        THeaderCase{"AloneSeenBySuperAdmin", 99, "me", "wang", 3, IT_AloneMes, "小王对鲍勃说"},
        THeaderCase{"AdminsOwnAlone", 3, "wang", "wang", 3, IT_AloneMes, "小王对鲍勃说"},
        THeaderCase{"InstructionHasNoName", 1, "me", "wang", 2, IT_ZhiLin, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TRouteCase {
    const char* Name;
    TInfoType Type;
    QString From;
    bool History;
    bool SoundOn;
    TRoomPane Pane;
    TRoomSound Sound;
    bool Highlight;
};

class RoomRouteTest : public testing::TestWithParam<TRouteCase> {};

TEST_P(RoomRouteTest, PaneSoundAndHighlight) {
    const TRouteCase& c = GetParam();
    TBaseInfoItem item = Item(c.From, 1, QStringLiteral("小王"));
    item.IsHistory = c.History;
    const TRoomRoute route =
        RouteRoomItem(c.Type, item, TRoomViewer{"me", 1, c.SoundOn}, "bob", "expert01");
    EXPECT_EQ(route.Pane, c.Pane);
    EXPECT_EQ(route.Sound, c.Sound);
    EXPECT_EQ(route.Highlight, c.Highlight);
    EXPECT_EQ(route.ReplacePane, c.Type == IT_Notice);
}

using P = TRoomPane;
using S = TRoomSound;
INSTANTIATE_TEST_SUITE_P(
    Cases, RoomRouteTest,
    testing::Values(
        TRouteCase{"Public", IT_PubMes, "wang", false, true, P::Public, S::PubMes, true},
        TRouteCase{"Alone", IT_AloneMes, "wang", false, true, P::Alone, S::RoomMes, true},
        TRouteCase{"Instruction", IT_ZhiLin, "wang", false, true, P::Instruction, S::CmdMes, true},
        TRouteCase{"SoundOff", IT_PubMes, "wang", false, false, P::Public, S::None, true},
        // replayed items are silent but still highlight the tab
        TRouteCase{"HistorySilent", IT_AloneMes, "wang", true, true, P::Alone, S::None, true},
        TRouteCase{"OwnMessageQuiet", IT_PubMes, "ME", false, true, P::Public, S::None, false},
        TRouteCase{"OwnInstructionQuiet", IT_ZhiLin, "me", false, true, P::Instruction, S::None,
                   false},
        TRouteCase{"NoticeReplaces", IT_Notice, "wang", false, true, P::Notice, S::None, false},
        TRouteCase{"LoginInPublic", IT_UserLogin, "wang", false, true, P::Public, S::None, false},
        TRouteCase{"LogoutWritesNothing", IT_UserLogout, "wang", false, true, P::None, S::None,
                   false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(RoomRouteFragments, MessageBlockUsesTheHeaderNameAndFont) {
    TBaseInfoItem item = Item("wang", 2, QStringLiteral("王老师"), "bob");
    const TRoomRoute route = RouteRoomItem(IT_AloneMes, item, {"me", 3, true}, "鲍勃", "wang");
    EXPECT_EQ(route.Html, MakeMessageHtml(2, false, QStringLiteral("王老师对鲍勃说"),
                                          item.CreateDate, item.Content, Font));
}

TEST(RoomRouteFragments, NoticeIsTheContentUnchanged) {
    TBaseInfoItem item = Item("wang", 2, "x");
    item.Content = QStringLiteral("<DIV>公告 &amp; 通知</DIV>");
    EXPECT_EQ(RouteRoomItem(IT_Notice, item, {"me", 1, true}, "", "wang").Html, item.Content);
}

TEST(RoomRouteFragments, ArrivalLineEscapesThePeersName) {
    const TBaseInfoItem item = Item("eve", 1, QStringLiteral("<b>夏娃</b>"));
    const QString html = RouteRoomItem(IT_UserLogin, item, {"me", 1, true}, "", "wang").Html;
    EXPECT_EQ(html, MakeSystemMessageHtml(QStringLiteral("【系统消息】"),
                                          QStringLiteral("&lt;b&gt;夏娃&lt;/b&gt;进来了！"
                                                         "大家热烈欢迎他的到来吧！")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
}

TEST(RoomRouteFragments, BadFontKeepsTheMessageInTheDefaultFont) {
    for (const QString& font : {QString(), QStringLiteral("{broken"), QStringLiteral("[1,2]")}) {
        TBaseInfoItem item = Item("wang", 1, QStringLiteral("小王"));
        item.FontString = font;
        TRoomRoute route;
        ASSERT_NO_THROW(route = RouteRoomItem(IT_PubMes, item, {"me", 1, true}, "", "e"));
        EXPECT_EQ(route.Html, MakeMessageHtml(1, false, QStringLiteral("小王"), item.CreateDate,
                                              item.Content, Font))
            << font.toStdString();
    }
}

struct TOnlineCase {
    const char* Name;
    TInfoType Type;
    QString From;
    int FromType;
    std::optional<bool> Expected;
};

class RoomExpertOnlineTest : public testing::TestWithParam<TOnlineCase> {};

TEST_P(RoomExpertOnlineTest, OnlyTheRoomsOwnExpertChangesIt) {
    const TOnlineCase& c = GetParam();
    const TBaseInfoItem item = Item(c.From, c.FromType, "n");
    EXPECT_EQ(RouteRoomItem(c.Type, item, {"me", 1, true}, "", "Expert01").ExpertOnline,
              c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoomExpertOnlineTest,
    testing::Values(TOnlineCase{"OwnerArrives", IT_UserLogin, "expert01", 2, true},
                    TOnlineCase{"OwnerLeaves", IT_UserLogout, "EXPERT01", 2, false},
                    TOnlineCase{"VisitingExpertArrives", IT_UserLogin, "expert02", 2, std::nullopt},
                    TOnlineCase{"VisitingExpertLeaves", IT_UserLogout, "expert02", 2, std::nullopt},
                    TOnlineCase{"CustomerLeaves", IT_UserLogout, "expert01", 1, std::nullopt},
                    TOnlineCase{"MessageFromOwner", IT_PubMes, "expert01", 2, std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
