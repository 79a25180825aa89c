#include "RoomTexts.h"

#include "RoomMenuRules.h"
#include "RoomMessageContent.h"
#include "TestSupport.h"

#include <MessageHtml.h>
#include <gtest/gtest.h>

namespace {

const QString Template =
    QStringLiteral("<DIV style=\"\"line-height:100%;padding-left:10px; padding-bottom:0px;"
                   "padding-top:6px;;font-family:宋体;color:#FF0000;font-size:12pt;"
                   "text-decoration:\"\">");

TEST(RoomTexts, KickAndAssistantHintsInTheRedTemplate) {
    EXPECT_EQ(RedNoticeTemplate(), Template + "(*)</DIV>");
    EXPECT_EQ(RedHintHtml(KickedText(QStringLiteral("王老师的互动区"))),
              MakeHintHtml(Template + "您被请出了互动区【王老师的互动区】！</DIV>"));
    EXPECT_EQ(MadeAssistantOpenText("R"),
              "您已经成为互动区【R】的助理了！重新进入该互动区即可使用助理权限！");
    EXPECT_EQ(MadeAssistantClosedText("R"), "您已经成为互动区【R】的助理了！");
}

TEST(RoomTexts, PeerRoomNamesCannotAddMarkup) {
    const QString html = RedHintHtml(KickedText(QStringLiteral("<img src=x>&(*)")));
    EXPECT_TRUE(html.contains(QStringLiteral("【&lt;img src=x&gt;&amp;(*)】")));
    EXPECT_FALSE(html.contains(QStringLiteral("<img")));
}

TEST(RoomTexts, TabCaptionsShowAmpersandsLiterally) {
    EXPECT_EQ(RoomTabCaption("A&B"), "A&&B");
    EXPECT_EQ(RoomTabCaption("&&"), "&&&&");
    EXPECT_EQ(RoomTabCaption("王老师"), "王老师");
}

TEST(RoomTexts, ToolTipsShowMarkupAsText) {
    EXPECT_EQ(PlainTextToolTip(""), "");
    const QString tip = PlainTextToolTip(QStringLiteral("<img src=/etc/x.png> & 王"));
    EXPECT_FALSE(tip.contains("<img"));
    EXPECT_TRUE(tip.contains("&lt;img src=/etc/x.png&gt; &amp; 王"));
}

TEST(RoomTexts, OwnBarredIdIgnoresCaseAndNeedsTheBar) {
    EXPECT_TRUE(IsOwnBarredId("Bob|", "bob"));
    EXPECT_FALSE(IsOwnBarredId("bob", "bob"));
    EXPECT_FALSE(IsOwnBarredId("bobby|", "bob"));
    EXPECT_EQ(DeleteRoomQuestion("R1"), "确定要删除互动区[R1]吗？");
}

struct TMenuCase {
    int UserType;
    std::optional<bool> Visible;
    bool ClearDept;
    TRoomEditDialog Edit;
};

TEST(RoomMenuRules, ByUserType) {
    const TMenuCase cases[] = {
        {1, false, false, TRoomEditDialog::None},
        {2, false, false, TRoomEditDialog::Expert},
        {3, true, false, TRoomEditDialog::Administrator},
        {4, false, false, TRoomEditDialog::None},
        {99, true, true, TRoomEditDialog::Administrator},
        {0, std::nullopt, false, TRoomEditDialog::None},
        {7, std::nullopt, false, TRoomEditDialog::None},
    };
    for (const TMenuCase& c : cases) {
        const TRoomMenuRules rules = RoomMenuRulesFor(c.UserType);
        EXPECT_EQ(rules.ManageItemsVisible, c.Visible) << c.UserType;
        EXPECT_EQ(rules.ClearOwnDepartment, c.ClearDept) << c.UserType;
        EXPECT_EQ(RoomEditDialogFor(c.UserType), c.Edit) << c.UserType;
    }
}

TMessageItem Pictures(bool history) {
    TMessageItem item;
    item.Content = QStringLiteral("看[img:aa11]和[IMG:BB22]和[img:aa11][face:01.gif]");
    item.ImgData =
        QStringLiteral(R"({"imagelist":[{"filename":"aa11.jpg"},{"filename":"bb22.png"}]})");
    item.IsHistory = history;
    return item;
}

TEST(RoomMessageContent, LiveMessageWaitsForItsPicturesAndStoresTheWebAddresses) {
    const TMessageContent c =
        PrepareRoomMessage(Pictures(false), "/p/WaitImg.gif", "http://img/", "/f/");
    EXPECT_EQ(c.Display.count(MakeImageHtml("aa11", "/p/WaitImg.gif")), 2);
    EXPECT_EQ(c.Display.count(MakeImageHtml("bb22", "/p/WaitImg.gif")), 1);
    EXPECT_EQ(c.History.count(MakeImageHtml("aa11", "http://img/aa11.jpg")), 2);
    EXPECT_EQ(c.History.count(MakeImageHtml("bb22", "http://img/bb22.png")), 1);
    EXPECT_FALSE(c.History.contains("WaitImg"));
    EXPECT_TRUE(c.Display.contains("/f/01.Gif"));
}

TEST(RoomMessageContent, ReplayedMessageShowsTheWebAddressesAtOnce) {
    const TMessageContent c =
        PrepareRoomMessage(Pictures(true), "/p/WaitImg.gif", "http://img/", "/f/");
    EXPECT_EQ(c.Display, c.History);
    EXPECT_FALSE(c.Display.contains("WaitImg"));
    EXPECT_TRUE(c.Display.contains(MakeImageHtml("bb22", "http://img/bb22.png")));
}

TEST(RoomMessageContent, BrokenPictureListKeepsTheText) {
    TMessageItem item = Pictures(false);
    item.ImgData = QStringLiteral("{\"imagelist\":[{\"filename\":");
    const TMessageContent c = PrepareRoomMessage(item, "/w.gif", "http://img/", "/f/");
    EXPECT_TRUE(c.Display.contains("[img:aa11]"));
    EXPECT_TRUE(c.Display.startsWith(QStringLiteral("看")));
}

} // namespace
