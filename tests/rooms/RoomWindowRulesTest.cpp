#include <RoomWindowRules.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

// One row per kind of viewer: what the room window shows him.
struct TLayoutCase {
    const char* Name;
    TRoomViewer Viewer;
    bool Composer, UserList, NoticeComposer, Expert, Disclaimer, Compact, MesWeibo, CmdWeibo,
        CmdWeiboChecked, Music, Strip, RealTrade, MusicReady, UserMenu;
};

TRoomViewer V(int type, bool assistant = false, bool ibTeach = false, bool m80 = false,
              bool m90 = false, bool token = false, bool course = false) {
    TRoomViewer v;
    v.UserType = type;
    v.IsAssistant = assistant;
    v.IBTeach = ibTeach;
    v.HasRealTrade = m80;
    v.HasMicroblog = m90;
    v.HasWeiboToken = token;
    v.CourseRunning = course;
    return v;
}

const TLayoutCase kLayoutCases[] = {
    // name                 viewer                                   cmp  list notc expt disc cmpct
    // mwb  cwb  chk  mus  strp rt   rdy  menu
    {"Customer", V(1), false, false, false, true, true, true, false, false, false, false, false,
     false, false, false},
    {"CustomerWith80And90", V(1, false, false, true, true), false, false, false, true, true, true,
     true, true, false, false, false, true, false, false},
    {"CustomerInCourse", V(1, false, false, false, false, false, true), false, false, false, true,
     true, true, false, false, false, false, true, false, false, false},
    {"Expert", V(2), true, true, true, false, false, false, true, true, false, false, false, false,
     true, true},
    {"ExpertWithToken", V(2, false, false, false, false, true), true, true, true, false, false,
     false, true, true, true, false, false, false, true, true},
    {"ExpertInCourse", V(2, false, false, false, false, false, true), true, true, true, false,
     false, false, true, true, false, true, true, false, true, true},
    {"DeptAdmin", V(3), true, true, true, false, false, false, true, true, false, false, false,
     false, false, true},
    {"DeptAdminInCourse", V(3, false, false, false, false, false, true), true, true, true, false,
     false, false, true, true, false, false, true, false, false, true},
    {"SuperAdmin", V(99, false, false, true), true, true, true, false, false, false, true, true,
     false, false, false, true, false, true},
    {"Assistant", V(4, true), true, true, true, false, false, false, false, false, false, false,
     false, false, false, true},
    {"AssistantTeaching", V(4, true, true), true, true, true, false, false, false, true, true,
     false, false, false, false, false, true},
    {"IbNotAssistant", V(4), false, false, false, true, false, true, false, false, false, false,
     false, false, false, false},
    {"IbTeachingNotAssistant", V(4, false, true), false, false, false, true, false, true, true,
     true, false, false, false, false, false, false},
    // Module "90" alone does not give a non-teaching CTA-IB user the boxes.
    {"IbWith90", V(4, false, false, false, true), false, false, false, true, false, true, false,
     false, false, false, false, false, false, false},
    // A type this program does not know gets the least rights.
    {"UnknownType", V(7), false, false, false, true, true, true, false, false, false, false, false,
     false, false, false},
};

class RoomWindowLayoutTest : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(RoomWindowLayoutTest, ShowsWhatTheViewerMayUse) {
    const TLayoutCase& c = GetParam();
    const TRoomWindowLayout l = RoomWindowLayout(c.Viewer);
    EXPECT_EQ(l.InstructionComposer, c.Composer);
    EXPECT_EQ(l.UserList, c.UserList);
    EXPECT_EQ(l.NoticeComposer, c.NoticeComposer);
    EXPECT_EQ(l.ExpertProfile, c.Expert);
    EXPECT_EQ(l.Disclaimer, c.Disclaimer);
    EXPECT_EQ(l.CompactRight, c.Compact);
    EXPECT_EQ(l.MesWeibo, c.MesWeibo);
    EXPECT_EQ(l.CmdWeibo, c.CmdWeibo);
    EXPECT_EQ(l.CmdWeiboChecked, c.CmdWeiboChecked);
    EXPECT_EQ(l.MusicButton, c.Music);
    EXPECT_EQ(l.TeachStrip, c.Strip);
    EXPECT_EQ(l.RealTrade, c.RealTrade);
    EXPECT_EQ(l.MusicReadyAtStart, c.MusicReady);
    EXPECT_EQ(l.UserMenu, c.UserMenu);
}

INSTANTIATE_TEST_SUITE_P(ByViewer, RoomWindowLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Whom a viewer's member list and recipient box show.
TEST(RoomMemberRules, ListingByViewerAndMember) {
    struct TMember {
        int Type;
        bool Assistant;
    };
    const TMember members[] = {{1, false}, {2, false}, {3, false},
                               {4, true},  {4, false}, {99, false}};
    struct TCase {
        TRoomViewer Viewer;
        bool Listed[6]; // in the order of members
    };
    const TCase cases[] = {
        {V(1), {false, true, true, true, false, true}},
        {V(4), {false, true, true, true, false, true}},
        {V(4, false, true), {false, true, true, true, false, true}},
        {V(4, true), {true, true, true, true, true, true}},
        {V(2), {true, true, true, true, true, true}},
        {V(3), {true, true, true, true, true, true}},
        {V(99), {true, true, true, true, true, true}},
    };
    for (const TCase& c : cases)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(IsMemberListedFor(c.Viewer, members[i].Type, members[i].Assistant),
                      c.Listed[i])
                << "viewer type " << c.Viewer.UserType << " assistant " << c.Viewer.IsAssistant
                << ", member " << i;
}

TEST(RoomMemberRules, RecipientAndRowTexts) {
    const struct {
        int Type;
        bool Assistant;
        const char16_t* Expected;
    } cases[] = {{1, false, u"[客户]小王"},       {2, false, u"[专家]小王"},
                 {3, false, u"[部门管理员]小王"}, {4, true, u"[助理]小王"},
                 {4, false, u"[IB]小王"},         {99, false, u"[系统管理员]小王"}};
    for (const auto& c : cases)
        EXPECT_EQ(RecipientText(c.Type, c.Assistant, QStringLiteral("小王")),
                  QString::fromUtf16(c.Expected));
    EXPECT_EQ(MemberRowText(QStringLiteral("wang"), QStringLiteral("小王")),
              QStringLiteral("小王[wang]"));
    EXPECT_EQ(MemberCountCaption(3), QStringLiteral("在线用户(3)"));
    EXPECT_EQ(ExpertStateText(QStringLiteral("李老师"), true),
              QStringLiteral("【李老师】 专家状态：在线   "));
    EXPECT_EQ(ExpertStateText(QStringLiteral("李老师"), false),
              QStringLiteral("【李老师】 专家状态：离线   "));
}

// The user pop-up menu: an empty optional means "keeps its visibility".
TEST(RoomUserMenu, ItemsBySelectionAndViewer) {
    using O = std::optional<bool>;
    const O keep;
    const TSelectedMember customer{QStringLiteral("cust"), 1, false};
    const TSelectedMember ib{QStringLiteral("ib"), 4, false};
    const TSelectedMember assistant{QStringLiteral("asst"), 4, true};
    const TSelectedMember expert{QStringLiteral("exp"), 2, false};
    const TSelectedMember self{QStringLiteral("ME"), 4, false};
    struct TCase {
        const char* Name;
        TRoomViewer Viewer;
        std::optional<TSelectedMember> Selected;
        bool Opens;
        O SetAssistant, Kick, BackList, AssistantList;
    };
    const TCase cases[] = {
        {"customer gets none", V(1), customer, false, keep, keep, keep, keep},
        {"plain IB gets none", V(4), customer, false, keep, keep, keep, keep},
        {"expert, no row", V(2), std::nullopt, true, false, false, true, keep},
        {"assistant, no row", V(4, true), std::nullopt, true, false, false, true, false},
        {"expert on customer", V(2), customer, true, false, true, true, true},
        {"expert on IB", V(2), ib, true, true, true, true, true},
        {"expert on assistant", V(2), assistant, true, false, true, true, true},
        {"expert on expert", V(2), expert, true, false, false, true, true},
        {"admin on himself", V(3), self, true, false, false, true, true},
        {"assistant on IB", V(4, true), ib, true, true, true, keep, keep},
        {"super admin on IB", V(99), ib, true, true, true, true, true},
    };
    for (const TCase& c : cases) {
        const TUserMenuState s = UserMenuState(c.Viewer, QStringLiteral("me"), c.Selected);
        EXPECT_EQ(s.Opens, c.Opens) << c.Name;
        if (!c.Opens)
            continue;
        EXPECT_EQ(s.SetAssistant, c.SetAssistant) << c.Name;
        EXPECT_EQ(s.Kick, c.Kick) << c.Name;
        EXPECT_EQ(s.ViewBackList, c.BackList) << c.Name;
        EXPECT_EQ(s.ViewAssistant, c.AssistantList) << c.Name;
    }
}

// One argument: the seven fields joined by "|".
TEST(RoomTeachPlugin, OneArgumentOfSevenFields) {
    EXPECT_EQ(TeachPluginArgument(QStringLiteral("10.0.0.5"), QStringLiteral("li"),
                                  QStringLiteral("李 老师"), 2, 77, 88),
              QStringLiteral("10.0.0.5|6789|li|李 老师|-1|77|88"));
    for (int type : {1, 3, 4, 99})
        EXPECT_EQ(TeachPluginArgument({}, {}, {}, type, 0, 0), QStringLiteral("|6789|||0|0|0"));
}

TEST(RoomWindowTexts, GuideAndCaptions) {
    const QString guide = RoomGuideHtml();
    EXPECT_TRUE(guide.startsWith(
        QStringLiteral("<DIV style=\"padding:10px;font-size:12px;color:#003399\"><span "
                       "style=\"font-size:14px;color:#FF0000\">【互动区使用指南】</span><br/><br/>"
                       "【公共互动区】共同分享交易经验，探讨交易话题，提高交易水平。<br/>")));
    EXPECT_EQ(guide.count(QStringLiteral("<br/>")), 8);
    EXPECT_TRUE(guide.contains(QStringLiteral("保存即可。<br/></DIV>")));
    EXPECT_EQ(InputGroupCaption(QStringLiteral("2026-12-15"), QStringLiteral("星期二")),
              QStringLiteral("消息内容------当前日期:2026-12-15  星期二"));
    EXPECT_EQ(InstructionGroupCaption(QStringLiteral("2026-12-15"), QStringLiteral("星期二")),
              QStringLiteral("交易实验室------当前日期:2026-12-15  星期二"));
}

// The page server setting first, else the FTP host of the login answer; the
// creator's ID is one path segment.
TEST(RoomWindowTexts, ExpertPageAddress) {
    const struct {
        const char* Server;
        const char* FtpHost;
        const char* User;
        const char* Expected;
    } cases[] = {
        {"", "pic.example.cn", "li", "Http://pic.example.cn/expert/li.html"},
        {"", "h", "../a/b?c#d", "Http://h/expert/..%2Fa%2Fb%3Fc%23d.html"},
        {"http://127.0.0.1:8822", "pic.example.cn", "li", "http://127.0.0.1:8822/expert/li.html"},
        {" http://web.example.cn/site// ", "", "li", "http://web.example.cn/site/expert/li.html"},
        {"", "", "li", ""},
        {"", "pic.example.cn", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpertPageAddress(QString::fromUtf8(c.Server), QString::fromUtf8(c.FtpHost),
                                    QString::fromUtf8(c.User)),
                  QString::fromUtf8(c.Expected))
            << c.Server << " " << c.FtpHost << " " << c.User;
}

} // namespace
