#include <JsonObject.h>
#include <MessageHtml.h>
#include <QFile>
#include <QTemporaryDir>
#include <RoomWindowSend.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

TRoomMessageDraft Draft(const QString& text) {
    TRoomMessageDraft d;
    d.RoomID = 7;
    d.Deptid = QStringLiteral("d1");
    d.From = {QStringLiteral("Zhang"), 4, true};
    d.Text = text;
    return d;
}

TEST(RoomSendMessage, RefusalsComeBeforeAnythingIsBuilt) {
    const struct {
        const char* Name;
        QString Text;
        std::optional<TRoomRecipient> To;
        TRoomSendRefusal Expected;
    } cases[] = {
        {"empty", QString(), std::nullopt, TRoomSendRefusal::EmptyText},
        {"blanks", QStringLiteral(" \n\t "), std::nullopt, TRoomSendRefusal::EmptyText},
        {"to self, other case", QStringLiteral("hi"), TRoomRecipient{QStringLiteral("ZHANG"), 4},
         TRoomSendRefusal::ToSelf},
        {"to someone", QStringLiteral("hi"), TRoomRecipient{QStringLiteral("li"), 2},
         TRoomSendRefusal::None},
        {"to everybody", QStringLiteral("hi"), std::nullopt, TRoomSendRefusal::None},
    };
    for (const auto& c : cases) {
        TRoomMessageDraft d = Draft(c.Text);
        d.To = c.To;
        const TRoomMessageOutcome out = BuildRoomMessage(d);
        EXPECT_EQ(out.Refusal, c.Expected) << c.Name;
        if (c.Expected != TRoomSendRefusal::None) {
            EXPECT_TRUE(out.Item.Content.isEmpty()) << c.Name;
        }
    }
    EXPECT_EQ(RefusalText(TRoomSendRefusal::ToSelf), QStringLiteral("不能给自己发消息！"));
}

TEST(RoomSendMessage, FieldsOfAOneToOneMessage) {
    TRoomMessageDraft d = Draft(QStringLiteral("  a<b http://x.cn/ \n"));
    d.To = TRoomRecipient{QStringLiteral("li"), 2};
    d.Font.Name = QStringLiteral("黑体");
    d.Font.Color = 0x0000FF;
    const TMessageItem m = BuildRoomMessage(d).Item;
    EXPECT_EQ(m.RoomID, 7);
    EXPECT_EQ(m.Deptid, QStringLiteral("d1"));
    EXPECT_EQ(m.FromUser, QStringLiteral("Zhang"));
    EXPECT_EQ(m.FromUserType, 4);
    EXPECT_TRUE(m.FromUserIBTeach);
    EXPECT_EQ(m.Content, TextToHtml(QStringLiteral("a<b http://x.cn/"), true));
    EXPECT_EQ(m.FontString, FontToJson(d.Font));
    EXPECT_TRUE(m.IsAlone);
    EXPECT_EQ(m.ToUser, QStringLiteral("li"));
    EXPECT_EQ(m.TouserType, 2);
    EXPECT_EQ(m.ImgData, QStringLiteral("{\"imagelist\":[]}"));
}

// Only pictures whose file still exists and whose tag is still in the text
// travel and are uploaded.
TEST(RoomSendMessage, PictureListFollowsTheText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto makeFile = [&](const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return f.fileName();
    };
    const QString kept = makeFile(QStringLiteral("a.PNG"));
    const QString untagged = makeFile(QStringLiteral("b.gif"));
    const QString gone = dir.filePath(QStringLiteral("c.jpg"));
    const QString md5a = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    const QString md5b = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    const QString md5c = QStringLiteral("cccccccccccccccccccccccccccccccc");
    TRoomMessageDraft d = Draft(QStringLiteral("look ") + ImgTag(md5a).toUpper() + ImgTag(md5c));
    d.Pictures.Add({md5a, kept});
    d.Pictures.Add({md5b, untagged});
    d.Pictures.Add({md5c, gone});
    const TRoomMessageOutcome out = BuildRoomMessage(d);
    ASSERT_EQ(out.Uploads.size(), 1u);
    EXPECT_EQ(out.Uploads[0].LocalFile, kept);
    EXPECT_EQ(out.Uploads[0].SaveName, md5a + QStringLiteral(".PNG"));
    TJsonDocument doc(out.Item.ImgData);
    ASSERT_TRUE(doc.IsObject());
    const auto list = doc.Root().Objects("imagelist");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].S("filename"), md5a + QStringLiteral(".PNG"));
    // The tags of the left-out pictures stay in the text.
    EXPECT_TRUE(out.Item.Content.contains(md5c));
}

TEST(RoomSendOrderAndNotice, EmptyRefusedHiddenStringCarried) {
    TFontDescriptor font;
    font.Bold = true;
    EXPECT_FALSE(BuildRoomOrder(3, QStringLiteral("d"), QStringLiteral("  \n"), font, {}));
    const auto composed = BuildRoomOrder(3, QStringLiteral("d"), QStringLiteral(" 买入 IF "), font,
                                         QStringLiteral("IF|1|3500"));
    ASSERT_TRUE(composed);
    EXPECT_EQ(composed->RoomID, 3);
    EXPECT_EQ(composed->Deptid, QStringLiteral("d"));
    EXPECT_EQ(composed->Content, TextToHtml(QStringLiteral("买入 IF"), true));
    EXPECT_EQ(composed->HideString, QStringLiteral("IF|1|3500"));
    EXPECT_EQ(composed->FontString, FontToJson(font));
    EXPECT_TRUE(BuildRoomOrder(3, {}, QStringLiteral("x"), font, {})->HideString.isEmpty());

    EXPECT_FALSE(BuildRoomNotice(QStringLiteral(" \r\n"), font));
    // The notice keeps its leading blanks.
    EXPECT_EQ(*BuildRoomNotice(QStringLiteral("  明日休市"), font),
              MakeRoomNoticeHtml(QStringLiteral("  明日休市"), font));
}

TEST(RoomSendMicroblog, Texts) {
    const TMicroblogTexts m =
        MessageMicroblogTexts(QStringLiteral("小王"), QStringLiteral("http://w.cn"),
                              QStringLiteral("wang"), QStringLiteral(" 好 "));
    EXPECT_EQ(m.Official, QStringLiteral("#盘中寄语#【小王】http://w.cn/hudong.asp?pid=wang 好"));
    EXPECT_EQ(m.Teacher, QStringLiteral("#盘中寄语#【朗川】http://w.cn/hudong.asp?pid=wang 好"));
    EXPECT_EQ(MessageMicroblogTexts(QStringLiteral("小王"), QString(), QStringLiteral("wang"),
                                    QStringLiteral(" 好 "))
                  .Official,
              QStringLiteral("#盘中寄语#【小王】好"));
    const TMicroblogTexts i = InstructionMicroblogTexts(QStringLiteral("李"), QStringLiteral("买"));
    EXPECT_EQ(i.Official, QStringLiteral("#交易实验室#【李】买"));
    EXPECT_EQ(i.Teacher, QStringLiteral("#交易实验室#【朗川】买"));
}

} // namespace
