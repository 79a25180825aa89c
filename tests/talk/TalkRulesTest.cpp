// The talk rules without windows: the send checks in their order, the
// picture list of a message, and where a received message goes.

#include <MessageHtml.h>
#include <QFile>
#include <QTemporaryDir>
#include <TalkReceive.h>
#include <TalkSend.h>
#include <gtest/gtest.h>

namespace {

const QString OfflineText =
    QStringLiteral("该用户不在线不能对其发送即时消息，请选择发送短信功能！");
const QString NoDisturbText = QStringLiteral("该用户设置了免打扰功能,暂时无法对其发送消息！");

TEST(TalkSendChecks, RunInOrderForEverySenderType) {
    struct Case {
        const char* Text;
        bool HasRecord;
        bool Online;
        bool NoDisturb;
        int SenderType;
        TTalkRefusal Expected;
    };
    const Case cases[] = {
        // blank text first, whatever else is wrong
        {"", false, false, true, 1, TTalkRefusal::Empty},
        {"  \n\t ", true, true, false, 2, TTalkRefusal::Empty},
        // then the contact's presence; a record that is gone reads offline
        {"hi", false, false, false, 2, TTalkRefusal::NoContact},
        {"hi", true, false, true, 1, TTalkRefusal::Offline},
        {"hi", true, false, false, 99, TTalkRefusal::Offline},
        // do-not-disturb stops customers only
        {"hi", true, true, true, 1, TTalkRefusal::NoDisturb},
        {"hi", true, true, true, 2, TTalkRefusal::None},
        {"hi", true, true, true, 3, TTalkRefusal::None},
        {"hi", true, true, true, 4, TTalkRefusal::None},
        {"hi", true, true, true, 99, TTalkRefusal::None},
        {"hi", true, true, false, 1, TTalkRefusal::None},
    };
    for (const Case& c : cases) {
        TMeInfo contact;
        contact.IsOnline = c.Online;
        contact.NoDisturb = c.NoDisturb;
        EXPECT_EQ(CheckTalkSend(QString::fromUtf8(c.Text), c.HasRecord ? &contact : nullptr,
                                c.SenderType),
                  c.Expected)
            << c.Text << " record " << c.HasRecord << " online " << c.Online << " quiet "
            << c.NoDisturb << " type " << c.SenderType;
    }
    EXPECT_EQ(TalkRefusalText(TTalkRefusal::Offline), OfflineText);
    EXPECT_EQ(TalkRefusalText(TTalkRefusal::NoContact), OfflineText);
    EXPECT_EQ(TalkRefusalText(TTalkRefusal::NoDisturb), NoDisturbText);
    EXPECT_TRUE(TalkRefusalText(TTalkRefusal::Empty).isEmpty());
}

class TalkPictures : public ::testing::Test {
protected:
    TImageItem Picture(const QString& name, const QByteArray& bytes) {
        QFile f(FDir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const auto item = MakeImageItem(f.fileName());
        EXPECT_TRUE(item.has_value());
        return item.value_or(TImageItem{});
    }
    QTemporaryDir FDir;
};

TEST_F(TalkPictures, OnlyPicturesWhoseFileExistsAndTagRemainsAreListedEachOnce) {
    const TImageItem a = Picture(QStringLiteral("a.PNG"), "alpha");
    const TImageItem b = Picture(QStringLiteral("b.jpg"), "beta");
    const TImageItem gone = Picture(QStringLiteral("c.gif"), "gamma");
    // The digest is of the content, lower-case hexadecimal.
    EXPECT_EQ(a.Md5, QStringLiteral("2c1743a391305fbf367df8e4f069f9f9"));
    ASSERT_TRUE(QFile::remove(gone.ImgFile));

    const struct {
        const char* Name;
        std::vector<TImageItem> Inserted;
        QString Text;
        std::vector<QString> Expected;
    } cases[] = {
        {"both kept", {a, b}, ImgTag(a.Md5) + ImgTag(b.Md5), {a.Md5 + ".PNG", b.Md5 + ".jpg"}},
        {"one tag deleted", {a, b}, QStringLiteral("x") + ImgTag(b.Md5), {b.Md5 + ".jpg"}},
        {"same picture twice", {a, a}, ImgTag(a.Md5) + ImgTag(a.Md5), {a.Md5 + ".PNG"}},
        {"tag in upper case", {a}, ImgTag(a.Md5).toUpper(), {a.Md5 + ".PNG"}},
        {"file vanished", {gone, a}, ImgTag(gone.Md5) + ImgTag(a.Md5), {a.Md5 + ".PNG"}},
        {"all tags deleted", {a, b}, QStringLiteral("text only"), {}},
    };
    for (const auto& c : cases) {
        TTalkPictureList list;
        for (const TImageItem& i : c.Inserted)
            list.Add(i);
        std::vector<QString> names;
        for (const TTalkUpload& u : list.UploadsFor(c.Text))
            names.push_back(u.SaveName);
        EXPECT_EQ(names, c.Expected) << c.Name;
    }
}

TEST_F(TalkPictures, TheMessageCarriesTheListAndTheTypedTextAsHtml) {
    const TImageItem a = Picture(QStringLiteral("a.png"), "alpha");
    TTalkPictureList list;
    list.Add(a);
    list.Add(a);
    TTalkDraft d;
    d.From.UserId = QStringLiteral("customer01");
    d.From.UserType = 1;
    d.ToUserID = QStringLiteral("expert01");
    d.ToDeptid = QStringLiteral("0001");
    d.Text = QStringLiteral("  看 <b>http://x.cn/a\n") + ImgTag(a.Md5) + QStringLiteral("  ");
    const TTalkOutcome out = BuildTalkMessage(d, list);
    EXPECT_EQ(out.Item.FromUser, QStringLiteral("customer01"));
    EXPECT_EQ(out.Item.FromUserType, 1);
    EXPECT_EQ(out.Item.ToUser, QStringLiteral("expert01"));
    EXPECT_EQ(out.Item.Deptid, QStringLiteral("0001"));
    EXPECT_EQ(out.Item.Content, TextToHtml(d.Text.trimmed(), true));
    EXPECT_FALSE(out.Item.Content.contains(QStringLiteral("<b>")));
    EXPECT_EQ(out.Item.FontString, FontToJson(TFontDescriptor{}));
    EXPECT_EQ(out.Item.ImgData, QStringLiteral("{\"imagelist\":[{\"filename\":\"") + a.Md5 +
                                    QStringLiteral(".png\"}]}"));
    ASSERT_EQ(out.Uploads.size(), 1u);
    EXPECT_EQ(out.Uploads[0].LocalFile, a.ImgFile);

    TTalkPictureList none;
    EXPECT_EQ(BuildTalkMessage(d, none).Item.ImgData, QStringLiteral("{\"imagelist\":[]}"));
    EXPECT_FALSE(MakeImageItem(FDir.filePath(QStringLiteral("missing.png"))).has_value());
}

TEST(TalkReceiving, TheWindowAndTheSoundFollowWhoWrote) {
    const struct {
        const char* From;
        const char* To;
        bool SoundOn;
        const char* Party;
        bool Sound;
    } cases[] = {
        {"expert01", "customer01", true, "expert01", true},
        {"expert01", "customer01", false, "expert01", false},
        {"customer01", "expert01", true, "expert01", false}, // the echo
        {"CUSTOMER01", "expert01", true, "expert01", false}, // IDs ignore case
        {"admin", "customer01", true, "admin", true},        // not a contact
    };
    for (const auto& c : cases) {
        TMessageItem m;
        m.FromUser = QString::fromUtf8(c.From);
        m.ToUser = QString::fromUtf8(c.To);
        EXPECT_EQ(TalkPartyOf(m, QStringLiteral("customer01")), QString::fromUtf8(c.Party))
            << c.From;
        EXPECT_EQ(PlaysTalkSound(m, QStringLiteral("customer01"), c.SoundOn), c.Sound) << c.From;
    }
}

TEST(TalkReceiving, AMalformedFontFallsBackToTheDefaultAndAGoodOneIsKept) {
    const QString good = QStringLiteral("{\"name\":\"黑体\",\"size\":14,\"color\":255}");
    EXPECT_EQ(UsableFontText(good), good);
    for (const char* bad : {"", "   ", "{", "[1]", "\"text\"", "null"})
        EXPECT_EQ(UsableFontText(QString::fromUtf8(bad)), FontToJson(TFontDescriptor{})) << bad;

    TMessageItem m;
    m.Content = QStringLiteral("a[face:07.gif]b[IMG:abc]");
    m.ImgData = QStringLiteral("{\"imagelist\":[{\"filename\":\"abc.jpg\"}]}");
    m.FontString = QStringLiteral("{oops");
    const TTalkReceived r =
        PrepareTalkMessage(m, QStringLiteral("/p/WaitImg.gif"),
                           QStringLiteral("http://img.example/"), QStringLiteral("/p/face/"));
    EXPECT_EQ(r.FontString, FontToJson(TFontDescriptor{}));
    EXPECT_TRUE(r.Content.Display.contains(QStringLiteral("/p/WaitImg.gif")));
    EXPECT_TRUE(r.Content.History.contains(QStringLiteral("http://img.example/abc.jpg")));
    EXPECT_FALSE(r.Content.History.contains(QStringLiteral("[IMG:abc]")));
    EXPECT_TRUE(r.Content.History.contains(QStringLiteral("07.Gif"), Qt::CaseInsensitive));
}

} // namespace
