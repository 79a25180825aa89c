/*
 * Checks expert profiles, who may see them, and the relations that tie experts to their followers,
 * on SQLite and PostgreSQL. Each test starts from the same users and profiles in two departments;
 * TExpertStore changes profiles, TExpertQuery builds the lists for a signed-in user, and
 * TExpertRelations handles ticks and message subscriptions. Relations are often inserted with
 * plain SQL and compared as one sorted list of texts, so an unwanted change to another pair shows
 * up too. The last tests need no database: they cover photo names, the generated link page and the
 * settings.
 */
#include "ExpertStore.h"

#include "CrmSettings.h"
#include "CrmTestDatabase.h"
#include "CustomerRecord.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

// Two departments: experts e1, e2 (D001, e1 with a profile), e9 (D002, with
// a profile); customers c1, c2 and CTA-IB agent i1 of D001, customer c9 of D002.
class ExpertStoreTest : public TCrmEngineFixture {
protected:
    // Users go in before profiles, and only after the base class has supplied a working database.
    void SetUp() override {
        TCrmEngineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each entry is id, name, type and department. e3 is an expert user without a profile,
        // which the choice list and the relation tests need, and a1 is neither expert nor
        // follower, so it must stay out of those lists.
        const QList<QVariantList> users = {
            {QStringLiteral("e1"), QStringLiteral("Alpha"), 2, QStringLiteral("D001")},
            {QStringLiteral("e2"), QStringLiteral("alps_1"), 2, QStringLiteral("D001")},
            {QStringLiteral("e3"), QStringLiteral("Beta"), 2, QStringLiteral("D001")},
            {QStringLiteral("e9"), QStringLiteral("Alien"), 2, QStringLiteral("D002")},
            {QStringLiteral("c1"), QStringLiteral("客一"), 1, QStringLiteral("D001")},
            {QStringLiteral("c2"), QStringLiteral("客二"), 1, QStringLiteral("D001")},
            {QStringLiteral("i1"), QStringLiteral("代理"), 4, QStringLiteral("D001")},
            {QStringLiteral("a1"), QStringLiteral("管理"), 3, QStringLiteral("D001")},
            {QStringLiteral("c9"), QStringLiteral("客九"), 1, QStringLiteral("D002")},
        };
        for (const QVariantList& u : users)
            ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_operator (OperID, OperName, Type, "
                                                 "DeptID) VALUES (?, ?, ?, ?)"),
                                  u))
                << FDb->Error().toStdString();
        // The dates are chosen for sorting: within D001, e2 registered in June and so comes ahead
        // of e1 from January. Goods and methods differ so that each search filter can be told
        // apart.
        FE1 = AddExpert(QStringLiteral("e1"), QStringLiteral("D001"), QStringLiteral("cu,m"), 0,
                        QDate(2025, 1, 1));
        FE2 = AddExpert(QStringLiteral("e2"), QStringLiteral("D001"), QStringLiteral("a"), 1,
                        QDate(2025, 6, 1));
        FE9 = AddExpert(QStringLiteral("e9"), QStringLiteral("D002"), QStringLiteral("cu"), 0,
                        QDate(2025, 3, 1));
    }

    // Goes through the store like real data and returns the new key. It isn't a void function, so
    // it can't use ASSERT; a failed insert is reported and returned as 0.
    qint64 AddExpert(const QString& operId, const QString& dept, const QString& goods, int method,
                     const QDate& reg) {
        TExpertRecord record = TExpertRecord::NewFor(dept, reg);
        record.Set(QStringLiteral("operid"), operId);
        record.Set(QStringLiteral("ExpName"), operId + QStringLiteral(" name"));
        record.Set(QStringLiteral("TradeGoods"), goods);
        record.Set(QStringLiteral("TradeMethod"), method);
        const auto no = Store().Insert(record);
        EXPECT_TRUE(no);
        return no.value_or(0);
    }
    TExpertStore Store() const { return TExpertStore(FDb->Db(), FDb->Dialect()); }
    TExpertRelations Relations() const { return TExpertRelations(FDb->Db()); }

    // Runs the list as the given user would see it, with the search conditions when there are any
    // and the base list otherwise, in the default sort order.
    QStringList Listed(const TCrmSignIn& signIn, const TExpertSearch* search = nullptr) {
        const TExpertQuery query(FDb->Dialect(), signIn);
        QString error;
        const QList<TExpertRow> rows = TExpertQuery::Load(
            FDb->Db(),
            query.Ordered(search ? query.Search(*search) : query.Base(), TExpertQuery::GridSort()),
            &error);
        // Several cases expect an empty list, and a failed query would look the same, so the error
        // text is checked as well.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        QStringList ids;
        for (const TExpertRow& row : rows)
            ids << row.OperID;
        return ids;
    }
    // "expert>follower:sms" of every relation, sorted.
    QStringList RelationRows() {
        // Turns the whole relation table into texts like "e1>c1:1". Sorting by expert and then
        // follower makes the result independent of insertion order.
        return Column(QStringLiteral("SELECT expertid || '>' || custid || ':' || "
                                     "CAST(GetSms AS VARCHAR(4)) FROM t_userrel "
                                     "ORDER BY expertid, custid"),
                      {});
    }
    // Writes the row directly, so a test can start with a subscription already on, which saving
    // ticks doesn't do for a new relation.
    void Relate(const QString& expert, const QString& follower, int sms) {
        ASSERT_TRUE(FDb->Exec(
            QStringLiteral("INSERT INTO t_userrel (expertid, custid, GetSms) VALUES (?, ?, ?)"),
            {expert, follower, sms}));
    }

    // Profile keys, which are not the user ids: the store loads and deletes by these, while
    // relations use ids such as "e1".
    qint64 FE1 = 0, FE2 = 0, FE9 = 0;
};

TEST_P(ExpertStoreTest, EachUserTypeSeesTheExpertsOfItsDepartmentOnlyExceptTheSuperAdministrator) {
    struct TCase {
        int UserType;
        QString Dept;
        QStringList Expected; // department, then newest registration first
    };
    // Type 99 signs in under D002 and still gets both departments, D001 first. The other types get
    // their own department, and an unknown one gives an empty list.
    const QList<TCase> cases = {
        {3, QStringLiteral("D001"), {QStringLiteral("e2"), QStringLiteral("e1")}},
        {2, QStringLiteral("D001"), {QStringLiteral("e2"), QStringLiteral("e1")}},
        {4, QStringLiteral("D002"), {QStringLiteral("e9")}},
        {3, QStringLiteral("D777"), {}},
        {99,
         QStringLiteral("D002"),
         {QStringLiteral("e2"), QStringLiteral("e1"), QStringLiteral("e9")}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Listed({QStringLiteral("x"), c.UserType, c.Dept}), c.Expected)
            << c.UserType << " " << c.Dept.toStdString();
}

TEST_P(ExpertStoreTest, AnExpertWhoseUserIsGoneStillShowsWithoutANickname) {
    ASSERT_TRUE(FDb->Exec(QStringLiteral("DELETE FROM t_operator WHERE OperID = 'e1'")));
    // Base() is used without an ordering, so the row is looked up by id and not by position.
    const TExpertQuery query(FDb->Dialect(), {QStringLiteral("a1"), 3, QStringLiteral("D001")});
    const QList<TExpertRow> rows = TExpertQuery::Load(FDb->Db(), query.Base());
    ASSERT_EQ(rows.size(), 2);
    const auto e1 = std::find_if(rows.cbegin(), rows.cend(),
                                 [](const TExpertRow& r) { return r.OperID == "e1"; });
    ASSERT_NE(e1, rows.cend());
    // The profile has to survive the missing user row, with an empty name. A join that demands a
    // match would drop it and leave one row instead of two.
    EXPECT_TRUE(e1->OperName.isEmpty());
    EXPECT_EQ(e1->No, FE1);
}

TEST_P(ExpertStoreTest, SearchByNicknamePrefixGoodsMethodAndDepartment) {
    // Signs in as the type that sees all departments, so any narrowing in the cases below comes
    // from the search.
    const TCrmSignIn super{QStringLiteral("root"), 99, QStringLiteral("D001")};
    struct TCase {
        TExpertSearch Search;
        QStringList Expected;
    };
    // The fields are nickname, method, goods and department. Method -1 means no filter, because 0
    // is a real method. Several goods match if one of them fits: "m,a" finds e1 through m and e2
    // through a. In the last case e9 meets every condition but the department, so only e1 is left.
    const QList<TCase> cases = {
        // Prefix, any letter case; "_" is a plain character.
        {{QStringLiteral("al"), -1, {}, {}},
         {QStringLiteral("e2"), QStringLiteral("e1"), QStringLiteral("e9")}},
        {{QStringLiteral("ALP"), -1, {}, {}}, {QStringLiteral("e2"), QStringLiteral("e1")}},
        {{QStringLiteral("alps_"), -1, {}, {}}, {QStringLiteral("e2")}},
        {{QStringLiteral("lpha"), -1, {}, {}}, {}},
        {{{}, 1, {}, {}}, {QStringLiteral("e2")}},
        {{{}, -1, QStringLiteral("cu"), {}}, {QStringLiteral("e1"), QStringLiteral("e9")}},
        {{{}, -1, QStringLiteral("m,a"), {}}, {QStringLiteral("e2"), QStringLiteral("e1")}},
        {{{}, -1, QStringLiteral("rb"), {}}, {}},
        {{{}, -1, QStringLiteral("cu"), QStringLiteral("D002")}, {QStringLiteral("e9")}},
        {{QStringLiteral("al"), 0, QStringLiteral("cu"), QStringLiteral("D001")},
         {QStringLiteral("e1")}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Listed(super, &c.Search), c.Expected)
            << c.Search.NickName.toStdString() << "/" << c.Search.TradeMethod << "/"
            << c.Search.Goods.toStdString() << "/" << c.Search.Dept.toStdString();
    }
    // The department filter is the super administrator's alone.
    const TExpertSearch other{{}, -1, {}, QStringLiteral("D002")};
    // The user of D001 asks for D002 and gets the normal D001 list: the filter is ignored, neither
    // opening the other department nor emptying the list.
    EXPECT_EQ(Listed({QStringLiteral("a1"), 3, QStringLiteral("D001")}, &other),
              (QStringList{QStringLiteral("e2"), QStringLiteral("e1")}));
}

TEST_P(ExpertStoreTest, ARecordRoundTripsAndLongTextsAreCutToTheirColumn) {
    TExpertRecord record = *Store().Load(FE1);
    record.Set(QStringLiteral("Intro"), QString(600, u'简'));
    record.Set(QStringLiteral("Birthday"), QDate(1980, 2, 29));
    record.Set(QStringLiteral("Age"), 45);
    // A bool goes in and the number 0 has to come back on both engines.
    record.Set(QStringLiteral("Sex"), false);
    record.Set(QStringLiteral("ExpCard"), QStringLiteral("O'Brien \"card\""));
    ASSERT_TRUE(Store().Update(FE1, record));
    const TExpertRecord back = *Store().Load(FE1);
    EXPECT_EQ(back.Value(QStringLiteral("Intro")).toString(), QString(500, u'简'));
    EXPECT_EQ(back.Value(QStringLiteral("Birthday")).toDate(), QDate(1980, 2, 29));
    // The date was set when the fixture inserted the profile and isn't touched here, so a loaded
    // record can be changed in part and saved whole.
    EXPECT_EQ(back.Value(QStringLiteral("RegDate")).toDate(), QDate(2025, 1, 1));
    EXPECT_EQ(back.Value(QStringLiteral("Sex")).toInt(), 0);
    EXPECT_EQ(back.Value(QStringLiteral("ExpCard")).toString(), QStringLiteral("O'Brien \"card\""));
    // The nickname is the user's name, "Alpha", not the profile's own ExpName, which is "e1 name".
    EXPECT_EQ(Store().NickName(back), QStringLiteral("Alpha"));

    // A row deleted meanwhile is an error, never a silent success.
    ASSERT_TRUE(Store().Delete({FE1}));
    QString error;
    // The record in memory is still complete, but its row is gone. Both Update and SetPhoto have
    // to notice that no row was changed.
    EXPECT_FALSE(Store().Update(FE1, record, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(Store().SetPhoto(FE1, QStringLiteral("x.jpg")));
}

TEST_P(ExpertStoreTest, DeleteRemovesTheSelectedExpertsAndKeepsTheirRelations) {
    Relate(QStringLiteral("e1"), QStringLiteral("c1"), 1);
    // Takes profiles from two departments in one call. The relation stays because it refers to the
    // user id, not to the deleted profile.
    ASSERT_TRUE(Store().Delete({FE1, FE9}));
    EXPECT_EQ(Column(QStringLiteral("SELECT operid FROM t_expert ORDER BY operid"), {}),
              QStringList{QStringLiteral("e2")});
    EXPECT_EQ(RelationRows(), QStringList{QStringLiteral("e1>c1:1")});
}

TEST_P(ExpertStoreTest, CtaChoicesAreTheDepartmentsExpertsWithoutAProfilePlusTheEditedOne) {
    // Keeps just the ids, in the order returned, so the order of the choices is checked too.
    auto ids = [](const QList<TCrmPickItem>& items) {
        QStringList list;
        for (const TCrmPickItem& i : items)
            list << i.ID;
        return list;
    };
    // A profile without an account must not hide every free expert.
    ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_expert (DeptID) VALUES ('D001')")));
    EXPECT_EQ(ids(CrmExpertCtaChoices(FDb->Db(), QStringLiteral("D001"), QString())),
              QStringList{QStringLiteral("e3")});
    // While e2's profile is being edited its own account must remain selectable, although it
    // already has a profile.
    EXPECT_EQ(ids(CrmExpertCtaChoices(FDb->Db(), QStringLiteral("D001"), QStringLiteral("e2"))),
              (QStringList{QStringLiteral("e2"), QStringLiteral("e3")}));
    // The one expert of D002, e9, already has a profile, so nothing is left to choose.
    EXPECT_EQ(ids(CrmExpertCtaChoices(FDb->Db(), QStringLiteral("D002"), QString())),
              QStringList());
}

TEST_P(ExpertStoreTest, SavingAFollowersExpertsKeepsTheSubscriptionsOfRelationsThatStay) {
    Relate(QStringLiteral("e1"), QStringLiteral("c1"), 1); // kept, subscribed
    Relate(QStringLiteral("e2"), QStringLiteral("c1"), 1); // unticked
    Relate(QStringLiteral("e1"), QStringLiteral("c2"), 1); // another follower
    ASSERT_TRUE(Relations().SaveExpertsOf(QStringLiteral("c1"),
                                          {QStringLiteral("e1"), QStringLiteral("e3")}));
    // e1 keeps its 1, e2 is gone and e3 starts at 0. Deleting all of c1's rows and inserting the
    // ticked ones again would reset e1 to 0, and c2's row must not move at all.
    EXPECT_EQ(RelationRows(), (QStringList{QStringLiteral("e1>c1:1"), QStringLiteral("e1>c2:1"),
                                           QStringLiteral("e3>c1:0")}));

    // Saving the same ticks again changes nothing.
    ASSERT_TRUE(Relations().SaveExpertsOf(QStringLiteral("c1"),
                                          {QStringLiteral("e3"), QStringLiteral("e1")}));
    // The ids were passed in the other order this time, which must make no difference.
    EXPECT_EQ(RelationRows(), (QStringList{QStringLiteral("e1>c1:1"), QStringLiteral("e1>c2:1"),
                                           QStringLiteral("e3>c1:0")}));

    // The list holds the department's experts whether related or not. Related carries the tick and
    // the text carries the subscription, so e3 can be ticked and still read as not subscribed.
    const QList<TRelationItem> items = Relations().ExpertsOf(QStringLiteral("c1"));
    QStringList texts;
    for (const TRelationItem& i : items)
        texts << i.Text() + (i.Related ? QStringLiteral(" ✓") : QString());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Alpha（e1）【已经订阅短信指令】 ✓"),
                                  QStringLiteral("alps_1（e2）【没有订阅短信指令】"),
                                  QStringLiteral("Beta（e3）【没有订阅短信指令】 ✓")}));
}

TEST_P(ExpertStoreTest, SavingAnExpertsFollowersKeepsTheSubscriptionsOfRelationsThatStay) {
    Relate(QStringLiteral("e1"), QStringLiteral("c1"), 1);
    Relate(QStringLiteral("e1"), QStringLiteral("i1"), 0);
    Relate(QStringLiteral("e2"), QStringLiteral("c2"), 1);
    // The same rule seen from the expert's side: c1 stays with its subscription, i1 is unticked
    // and removed, and c2 is added at 0. The pair e2 and c2 belongs to another expert and keeps
    // its 1.
    ASSERT_TRUE(Relations().SaveFollowersOf(QStringLiteral("e1"),
                                            {QStringLiteral("c1"), QStringLiteral("c2")}));
    EXPECT_EQ(RelationRows(), (QStringList{QStringLiteral("e1>c1:1"), QStringLiteral("e1>c2:0"),
                                           QStringLiteral("e2>c2:1")}));
    QStringList ids;
    // i1 is listed although its relation has just been removed, because the list offers candidates
    // and not only current followers. c9 is missing since it belongs to D002.
    for (const TRelationItem& i : Relations().FollowersOf(QStringLiteral("e1")))
        ids << i.ID;
    // Customers and CTA-IB agents of the expert's department only.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("i1")}));
}

TEST_P(ExpertStoreTest, AFailedSaveLeavesEveryRelationAsItWas) {
    Relate(QStringLiteral("e1"), QStringLiteral("c1"), 1);
    Relate(QStringLiteral("e2"), QStringLiteral("c1"), 1);
    // The insert of the new relation fails inside the database after the
    // unticked one was deleted.
    if (GetParam() == TCrmEngine::SQLite) {
        // SQLite takes the condition and the error in the trigger itself, while PostgreSQL below
        // needs a function first. Both reject e3 alone, so the deletes before it go through.
        ASSERT_TRUE(FDb->Exec(QStringLiteral(
            "CREATE TRIGGER no_e3 BEFORE INSERT ON t_userrel WHEN new.expertid = 'e3' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    } else {
        ASSERT_TRUE(FDb->Exec(QStringLiteral(
            "CREATE FUNCTION no_e3() RETURNS trigger AS $$ BEGIN IF new.expertid = 'e3' THEN "
            "RAISE EXCEPTION 'refused'; END IF; RETURN new; END $$ LANGUAGE plpgsql")));
        ASSERT_TRUE(FDb->Exec(QStringLiteral("CREATE TRIGGER no_e3 BEFORE INSERT ON t_userrel "
                                             "FOR EACH ROW EXECUTE FUNCTION no_e3()")));
    }
    QString error;
    // Saving only e3 means dropping e1 and e2 first. The message must carry the database's own
    // reason, so the user learns why it failed.
    EXPECT_FALSE(Relations().SaveExpertsOf(QStringLiteral("c1"), {QStringLiteral("e3")}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("refused"))) << error.toStdString();
    // Both relations are back with their subscriptions, which requires the deletes and the insert
    // to share one transaction.
    EXPECT_EQ(RelationRows(), (QStringList{QStringLiteral("e1>c1:1"), QStringLiteral("e2>c1:1")}));
}

TEST_P(ExpertStoreTest, SubscriptionsNeedTheRelationAndListTheSubscribers) {
    Relate(QStringLiteral("e1"), QStringLiteral("c1"), 0);
    Relate(QStringLiteral("e1"), QStringLiteral("c2"), 1);
    Relate(QStringLiteral("e2"), QStringLiteral("i1"), 1);
    ASSERT_TRUE(Relations().SetSubscription(QStringLiteral("e1"), QStringLiteral("c1"), true));
    ASSERT_TRUE(Relations().SetSubscription(QStringLiteral("e1"), QStringLiteral("c2"), false));
    // i1 follows e2 but not e1. Switching a subscription on must not create the missing relation,
    // so the call is refused and the table shows no e1>i1 row.
    EXPECT_FALSE(Relations().SetSubscription(QStringLiteral("e1"), QStringLiteral("i1"), true));
    EXPECT_EQ(RelationRows(), (QStringList{QStringLiteral("e1>c1:1"), QStringLiteral("e1>c2:0"),
                                           QStringLiteral("e2>i1:1")}));
    QStringList subscribers;
    for (const TCrmPickItem& s : Relations().Subscribers(QStringLiteral("e1")))
        subscribers << s.ID + QLatin1Char(' ') + s.Name;
    // c1 is the only subscriber left: c2 was just switched off and i1 subscribes to e2. The name
    // comes from the user table.
    EXPECT_EQ(subscribers, QStringList{QStringLiteral("c1 客一")});
}

INSTANTIATE_TEST_SUITE_P(Engines, ExpertStoreTest,
                         ::testing::Values(TCrmEngine::SQLite, TCrmEngine::PostgreSQL),
                         [](const auto& info) { return std::string(CrmEngineName(info.param)); });

TEST(ExpertPhoto, NamesSizeAndExtensions) {
    EXPECT_EQ(ExpertPhotoTooLargeText(), QStringLiteral("图片文件大小不能超过 200K！"));
    // The stored name is the profile key plus the file's own extension, so the folder, the spaces
    // and the original name disappear. The extension keeps its letter case, as "7.PNG" shows.
    EXPECT_EQ(ExpertPhotoName(12, QStringLiteral("/home/x/我的 照片.jpeg")),
              QStringLiteral("12.jpeg"));
    EXPECT_EQ(ExpertPhotoName(7, QStringLiteral("C.PNG")), QStringLiteral("7.PNG"));
    // The id is trimmed before ".html" is added, and a blank id gives an empty name instead of a
    // bare ".html".
    EXPECT_EQ(ExpertPageName(QStringLiteral(" exp1 ")), QStringLiteral("exp1.html"));
    EXPECT_EQ(ExpertPageName(QStringLiteral("  ")), QString());
    // Only the part after the last dot counts, in any letter case, so "x.tar.gif" passes.
    for (const char* ok : {"a.bmp", "a.JPG", "b.jpeg", "c.Png", "d.gif", "x.tar.gif"})
        EXPECT_TRUE(IsExpertPhotoExtension(QLatin1String(ok))) << ok;
    // "a.jpg.asp" fails because its last extension decides, and "jpg" fails because it has no dot
    // and so no extension.
    for (const char* refused : {"a.asp", "a.jpg.asp", "a", "a.", "jpg", "a.svg", "a.html"})
        EXPECT_FALSE(IsExpertPhotoExtension(QLatin1String(refused))) << refused;
}

TEST(ExpertPhoto, TheLinkPageEscapesTheUserId) {
    // Compares the whole page, so any change to the markup, the link or the image size has to be
    // made here too.
    EXPECT_EQ(ExpertLinkPage(QStringLiteral("www.example.com"), QStringLiteral("exp1"),
                             QStringLiteral("12.jpg")),
              QStringLiteral("<html><head><a target=_blank "
                             "href=\"http://www.example.com/hudong.asp?pid=exp1\"><img "
                             "alt=点击访问专家服务专区 border=0 src=\"12.jpg\" width=128 "
                             "height=128/></a></head></html>"));
    const QString hostile =
        ExpertLinkPage(QStringLiteral("h"), QStringLiteral("x\"><script>alert(1)</script>&a=1 b"),
                       QStringLiteral("3.png"));
    EXPECT_FALSE(hostile.contains(QStringLiteral("<script")));
    // The id is percent-encoded inside the link: the quote becomes %22 and can't close the
    // attribute, and & becomes %26 and can't start a second query parameter.
    EXPECT_TRUE(hostile.contains(
        QStringLiteral("pid=x%22%3E%3Cscript%3Ealert%281%29%3C%2Fscript%3E%26a%3D1%20b\">")));
}

TEST(ExpertPhoto, FtpAndPageSettingsComeFromTheCrmSection) {
    const QMap<QString, QString> ini = {
        {QStringLiteral("PhotoFtpHost"), QStringLiteral("ftp.x")},
        {QStringLiteral("PhotoFtpPort"), QStringLiteral("2121")},
        {QStringLiteral("PhotoFtpUser"), QStringLiteral("photos")},
        {QStringLiteral("ExpertPageHost"), QStringLiteral("experts.x")}};
    // Parse gets its values through a lookup function, so a map can stand in for the settings
    // file. A key missing from the map yields an empty string.
    const TCrmSettings s = TCrmSettings::Parse([&](const QString& key) { return ini.value(key); });
    EXPECT_EQ(s.PhotoFtpHost, QStringLiteral("ftp.x"));
    EXPECT_EQ(s.PhotoFtpPort, 2121);
    EXPECT_EQ(s.PhotoFtpUser, QStringLiteral("photos"));
    EXPECT_EQ(s.ExpertPageHost, QStringLiteral("experts.x"));
    // With each lookup empty, the host stays empty and the port falls back to 21, the standard FTP
    // port.
    const TCrmSettings defaults = TCrmSettings::Parse([](const QString&) { return QString(); });
    EXPECT_TRUE(defaults.PhotoFtpHost.isEmpty());
    EXPECT_EQ(defaults.PhotoFtpPort, 21);
    const TCrmSettings badPort = TCrmSettings::Parse([](const QString& key) {
        return key == QLatin1String("PhotoFtpPort") ? QStringLiteral("70000") : QString();
    });
    // 70000 is above the highest port, 65535. It has to give the default, not wrap round to 4464
    // as a 16-bit number would.
    EXPECT_EQ(badPort.PhotoFtpPort, 21);
}
