/*
 * Checks how CRM users are listed, searched, saved, renamed and deleted, by running the real
 * statements on each engine of the Engines suite. SetUp seeds departments, users and relations; a
 * test then reads through TOperatorQuery or writes through TOperatorStore, and often looks at the
 * tables with plain SQL as a second witness. Expected lists and counts come straight from the seed
 * rows, so a change there changes what many tests must expect. The plain tests at the end cover
 * the module list, one setting and the SQL Server schema text without a database.
 */
#include "OperatorStore.h"

#include "CrmSettings.h"
#include "CrmTestDatabase.h"
#include "CrmUserTypes.h"
#include "ModuleList.h"
#include "PasswordHash.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

// Two departments: D1 with its administrator adm1, an expert, a customer
// and a super administrator; D2 with one customer; and a user without a
// department. The expert follows relations in both directions.
class OperatorStoreTest : public TCrmEngineFixture {
protected:
    void SetUp() override {
        TCrmEngineFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before FDb is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(SeedCrmUserTypes(*FDb)) << FDb->Error().toStdString();
        // DeptModules and DeptSmsNum are expected to give back this module list and the 1000.
        ASSERT_TRUE(FDb->Exec(
            QStringLiteral("INSERT INTO t_dept (DeptID, DeptName, "
                           "DeptEnumModule, SmsNum) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("D1"), QStringLiteral("一部"), QStringLiteral("0,1,21,23"), 1000}));
        ASSERT_TRUE(
            FDb->Exec(QStringLiteral(
                          "INSERT INTO t_dept (DeptID, DeptName, DeptEnumModule) VALUES (?, ?, ?)"),
                      {QStringLiteral("D2"), QStringLiteral("二部"), QStringLiteral("0,8")}));
        // Registration dates differ from insertion order on purpose: newest first gives exp1
        // (March), cust1 (February), adm1 (January), which insertion order would not.
        AddUser(QStringLiteral("adm1"), 3, QStringLiteral("D1"), QStringLiteral("13800000001"),
                QStringLiteral("2024-01-01 09:00:00"));
        AddUser(QStringLiteral("exp1"), 2, QStringLiteral("D1"), QString(),
                QStringLiteral("2024-03-01 09:00:00"));
        AddUser(QStringLiteral("cust1"), 1, QStringLiteral("D1"), QStringLiteral("13900000001"),
                QStringLiteral("2024-02-01 09:00:00"));
        AddUser(QStringLiteral("root"), 99, QStringLiteral("D1"), QString(),
                QStringLiteral("2023-01-01 09:00:00"));
        AddUser(QStringLiteral("cust2"), 1, QStringLiteral("D2"), QString(),
                QStringLiteral("2024-04-01 09:00:00"));
        AddUser(QStringLiteral("lost"), 1, QString(), QString(),
                QStringLiteral("2022-01-01 09:00:00"));
        // exp1 stands on both sides of the relation, so rename and delete must handle both
        // columns. The row other>cust2 does not name him and must survive untouched.
        for (const auto& [expert, follower] :
             QList<QPair<QString, QString>>{{QStringLiteral("exp1"), QStringLiteral("cust1")},
                                            {QStringLiteral("exp1"), QStringLiteral("cust2")},
                                            {QStringLiteral("other"), QStringLiteral("exp1")},
                                            {QStringLiteral("other"), QStringLiteral("cust2")}})
            ASSERT_TRUE(FDb->Exec(
                QStringLiteral("INSERT INTO t_userrel (expertid, custid, GetSms) VALUES (?, ?, 1)"),
                {expert, follower}));
    }
    // An empty dept is stored as NULL, not as an empty string. A failed assertion here leaves only
    // this helper, but gtest still skips the test body after a fatal failure in SetUp.
    void AddUser(const QString& id, int type, const QString& dept, const QString& mobile,
                 const QString& regDate) {
        ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_operator (OperID, OperName, Type, "
                                             "DeptID, Mobile1, RegDate) VALUES (?, ?, ?, ?, ?, ?)"),
                              {id, id + QStringLiteral("名"), type,
                               dept.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : dept,
                               mobile, regDate}))
            << FDb->Error().toStdString();
    }
    // Executes the statement with its bound values, so conditions and row order are judged by the
    // engine and not by the SQL text.
    QStringList Ids(const TCrmStatement& statement) {
        return Column(statement.Sql, statement.Values);
    }
    // No seeded user is called "me", so a result can depend only on the type and department passed
    // in.
    TOperatorQuery Query(int type, const QString& dept) const {
        return TOperatorQuery(FDb->Dialect(), TCrmSignIn{QStringLiteral("me"), type, dept});
    }
    TOperatorStore Store() const { return TOperatorStore(FDb->Db(), FDb->Dialect()); }
    // Sorted, so that whole lists can be compared whatever order the engine stores the rows in.
    QStringList Relations() {
        return Column(QStringLiteral("SELECT expertid || '>' || custid FROM t_userrel "
                                     "ORDER BY expertid, custid"),
                      {});
    }
    // Type, OperSex and EnumModule keep the defaults of TOperatorRecord unless a test sets them.
    TOperatorRecord NewUser(const QString& id, const QString& mobile) const {
        TOperatorRecord r;
        r.OperID = id;
        r.OperName = QStringLiteral("新用户");
        r.DeptID = QStringLiteral("D1");
        r.Mobile1 = mobile;
        return r;
    }
};

// An administrator (3) sees his own department without its super administrator: D1 holds four
// users, but root is left out. Type 99 needs no department and sees all six, including lost, who
// has none. Only 99 may hand out type 99.
TEST_P(OperatorStoreTest, RoleRuleDecidesWhoIsListedAndWhichTypesCanBeGiven) {
    const TCrmGridSort sort = TOperatorQuery::GridSort();
    struct Case {
        int Type;
        QString Dept;
        QStringList Ids;
        QStringList Types;
    };
    const QList<Case> cases = {
        // newest registration first
        {3,
         QStringLiteral("D1"),
         {QStringLiteral("exp1"), QStringLiteral("cust1"), QStringLiteral("adm1")},
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}},
        {3, QStringLiteral("D2"), {QStringLiteral("cust2")}, {}},
        {99,
         QString(),
         {QStringLiteral("cust2"), QStringLiteral("exp1"), QStringLiteral("cust1"),
          QStringLiteral("adm1"), QStringLiteral("root"), QStringLiteral("lost")},
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
          QStringLiteral("99")}},
    };
    for (const Case& c : cases) {
        const TOperatorQuery query = Query(c.Type, c.Dept);
        EXPECT_EQ(Ids(query.Ordered(query.Base(), sort)), c.Ids)
            << c.Type << " " << c.Dept.toStdString();
        // Empty Types means the choices are not checked for this case, not that none are expected.
        if (c.Types.isEmpty())
            continue;
        QStringList types;
        for (const TCrmPickItem& t : query.TypeChoices(FDb->Db()))
            types << t.ID;
        EXPECT_EQ(types, c.Types);
    }
}

// The customer row is found by its OperID, the user himself, while BOperID names the user it
// belongs to. Users without a customer row or a department must still be listed, so neither may
// act as a filter.
TEST_P(OperatorStoreTest, ListNamesTypeDepartmentAndTheCustomerRowOfAUser) {
    ASSERT_TRUE(FDb->Exec(
        QStringLiteral("INSERT INTO t_customer (OperID, BOperID, CustName) VALUES (?, ?, ?)"),
        {QStringLiteral("cust1"), QStringLiteral("exp1"), QStringLiteral("王五")}));
    const TOperatorQuery query = Query(99, QString());
    QSqlQuery rows(FDb->Db());
    const TCrmStatement s = query.Ordered(query.Base(), TOperatorQuery::GridSort());
    rows.prepare(s.Sql);
    for (const QVariant& v : s.Values)
        rows.addBindValue(v);
    ASSERT_TRUE(rows.exec());
    QStringList seen;
    while (rows.next()) {
        // NULL turns into an empty string here, which gives lost his blank department and customer
        // name. hascust has to arrive as a number, because a boolean would read "true" instead of
        // "1".
        const auto field = [&](const char* name) {
            return rows.value(QLatin1String(name)).toString();
        };
        seen << field("OperID") + QLatin1Char('|') + field("typename") + QLatin1Char('|') +
                    field("deptname") + QLatin1Char('|') + field("custname") + QLatin1Char('|') +
                    field("hascust");
    }
    EXPECT_TRUE(seen.contains(QStringLiteral("cust1|客户|一部|王五|1")));
    EXPECT_TRUE(seen.contains(QStringLiteral("cust2|客户|二部||0")));
    EXPECT_TRUE(seen.contains(QStringLiteral("lost|客户|||0")));
}

TEST_P(OperatorStoreTest, SearchFieldsMatchTheStartOfIdNameAndMobile) {
    const TOperatorQuery query = Query(3, QStringLiteral("D1"));
    const TCrmGridSort sort = TOperatorQuery::GridSort();
    struct Case {
        TOperatorSearch Search;
        QStringList Ids;
    };
    // CUST finds cust1, so case does not matter. A lone % finds nobody, so it is taken literally
    // and not as a wildcard. A field of blanks sets no condition and returns the whole department.
    const QList<Case> cases = {
        {{QStringLiteral("CUST"), {}, {}}, {QStringLiteral("cust1")}},
        {{{}, QStringLiteral("exp"), {}}, {QStringLiteral("exp1")}},
        {{{}, {}, QStringLiteral("139")}, {QStringLiteral("cust1")}},
        {{{}, {}, QStringLiteral("0000")}, {}}, // inside the number, not at its start
        {{QStringLiteral("%"), {}, {}}, {}},
        {{QStringLiteral("  "), {}, {}},
         {QStringLiteral("exp1"), QStringLiteral("cust1"), QStringLiteral("adm1")}},
        {{QStringLiteral("cust2"), {}, {}}, {}}, // another department stays hidden
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ids(query.Ordered(query.Search(c.Search), sort)), c.Ids)
            << c.Search.OperID.toStdString() << c.Search.OperName.toStdString()
            << c.Search.Mobile.toStdString();
}

TEST_P(OperatorStoreTest, TakenIdOrMobileIsRefusedAndEmptyMobilesMayRepeat) {
    TOperatorStore store = Store();
    EXPECT_TRUE(store.IdExists(QStringLiteral("cust1")));
    EXPECT_FALSE(store.IdExists(QStringLiteral("nobody")));
    // The second argument is the user being edited: cust1 holds this number, so it is taken for
    // adm1 but not for cust1 himself. An empty number is never taken.
    EXPECT_TRUE(store.MobileTaken(QStringLiteral("13900000001"), QStringLiteral("adm1")));
    EXPECT_FALSE(store.MobileTaken(QStringLiteral("13900000001"), QStringLiteral("cust1")));
    EXPECT_FALSE(store.MobileTaken(QString(), QStringLiteral("adm1")));

    // Without the prior checks the database itself refuses, and says why.
    QString error;
    EXPECT_EQ(store.Insert(NewUser(QStringLiteral("cust1"), QString()), &error),
              TOperatorSaveResult::IdTaken);
    EXPECT_EQ(error, TOperatorStore::IdTakenText());
    EXPECT_EQ(store.Insert(NewUser(QStringLiteral("new1"), QStringLiteral("13900000001")), &error),
              TOperatorSaveResult::MobileTaken);
    EXPECT_EQ(error, TOperatorStore::MobileTakenText());
    // The same ID as in the refused insert above, so this also shows that the refusal left no row
    // behind.
    EXPECT_EQ(store.Insert(NewUser(QStringLiteral("new1"), QString())), TOperatorSaveResult::Saved);
    // Blanks must be stored as an empty number, which the unique index leaves out; the Load below
    // confirms it.
    EXPECT_EQ(store.Insert(NewUser(QStringLiteral("new2"), QStringLiteral("  "))),
              TOperatorSaveResult::Saved);

    // Dereferenced unchecked, so it relies on new2 having just been saved.
    TOperatorRecord edited = *store.Load(QStringLiteral("new2"));
    EXPECT_EQ(edited.Mobile1, QString());
    // This number belongs to adm1, so the update is refused; the next one is free and is saved.
    edited.Mobile1 = QStringLiteral("13800000001");
    EXPECT_EQ(store.Update(QStringLiteral("new2"), edited, &error),
              TOperatorSaveResult::MobileTaken);
    edited.Mobile1 = QStringLiteral("13700000000");
    EXPECT_EQ(store.Update(QStringLiteral("new2"), edited, &error), TOperatorSaveResult::Saved)
        << error.toStdString();
    // A second writer that skipped the checks is stopped by the index.
    EXPECT_FALSE(FDb->Exec(QStringLiteral("UPDATE t_operator SET Mobile1 = '13700000000' "
                                          "WHERE OperID = 'new1'")));
}

// The test never sets EnumModule, UseFlag or RegDate, yet they must come back as "0", 1 and a
// non-empty date.
TEST_P(OperatorStoreTest, NewUserIsStoredWithItsDefaults) {
    TOperatorStore store = Store();
    TOperatorRecord r = NewUser(QStringLiteral("new1"), QStringLiteral("13600000000"));
    r.Type = 4;
    r.OperSex = false;
    r.UpOperID = QStringLiteral("exp1");
    ASSERT_EQ(store.Insert(r), TOperatorSaveResult::Saved);
    const auto loaded = store.Load(QStringLiteral("new1"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Type, 4);
    EXPECT_FALSE(loaded->OperSex);
    EXPECT_EQ(loaded->UpOperID, QStringLiteral("exp1"));
    EXPECT_EQ(loaded->EnumModule, QStringLiteral("0"));
    EXPECT_EQ(Column(QStringLiteral("SELECT UseFlag FROM t_operator WHERE OperID = 'new1'"), {}),
              QStringList{QStringLiteral("1")});
    // value(0) gives an empty string when no row is found, so a missing user fails the check
    // instead of reading past the list.
    EXPECT_FALSE(Column(QStringLiteral("SELECT RegDate FROM t_operator WHERE OperID = 'new1'"), {})
                     .value(0)
                     .isEmpty());
}

// Update finds the row by the old ID and takes the new one from the record. exp1 becomes exp9 as
// owner of the customer, as expert in two relations and as follower in one; other>cust2 stays as
// it was.
TEST_P(OperatorStoreTest, RenamedUserTakesHisCustomersAndRelationsAlong) {
    ASSERT_TRUE(FDb->Exec(
        QStringLiteral("INSERT INTO t_customer (OperID, BOperID, CustName) VALUES (?, ?, ?)"),
        {QStringLiteral("cust1"), QStringLiteral("exp1"), QStringLiteral("王五")}));
    TOperatorStore store = Store();
    TOperatorRecord r = *store.Load(QStringLiteral("exp1"));
    r.OperID = QStringLiteral("exp9");
    QString error;
    ASSERT_EQ(store.Update(QStringLiteral("exp1"), r, &error), TOperatorSaveResult::Saved)
        << error.toStdString();
    EXPECT_EQ(Column(QStringLiteral("SELECT BOperID FROM t_customer"), {}),
              QStringList{QStringLiteral("exp9")});
    EXPECT_EQ(Relations(),
              (QStringList{QStringLiteral("exp9>cust1"), QStringLiteral("exp9>cust2"),
                           QStringLiteral("other>cust2"), QStringLiteral("other>exp9")}));
    r.OperID = QStringLiteral("cust1");
    // A rename to an ID in use must change nothing, so the customer still belongs to exp9
    // afterwards.
    EXPECT_EQ(store.Update(QStringLiteral("exp9"), r, &error), TOperatorSaveResult::IdTaken);
    EXPECT_EQ(Column(QStringLiteral("SELECT BOperID FROM t_customer"), {}),
              QStringList{QStringLiteral("exp9")});
}

TEST_P(OperatorStoreTest, DeleteRefusesAnOwnerAndOtherwiseTakesTheRelationsAlong) {
    ASSERT_TRUE(
        FDb->Exec(QStringLiteral("INSERT INTO t_customer (BOperID, CustName) VALUES (?, ?)"),
                  {QStringLiteral("exp1"), QStringLiteral("王五")}));
    TOperatorStore store = Store();
    QString error;
    // Ownership is read from BOperID. The refusal has to come before anything is removed, so the
    // user and all four relations are still there.
    EXPECT_EQ(store.Delete(QStringLiteral("exp1"), &error), TOperatorDeleteResult::OwnsCustomers);
    EXPECT_EQ(error, QStringLiteral("该用户名下还有客户，请先更换客户所属人员后再删除！"));
    EXPECT_TRUE(store.IdExists(QStringLiteral("exp1")));
    EXPECT_EQ(Relations().size(), 4);

    // Moves the only customer to adm1, which lifts the refusal.
    ASSERT_TRUE(FDb->Exec(QStringLiteral("UPDATE t_customer SET BOperID = 'adm1'")));
    EXPECT_EQ(store.Delete(QStringLiteral("exp1"), &error), TOperatorDeleteResult::Deleted)
        << error.toStdString();
    EXPECT_FALSE(store.IdExists(QStringLiteral("exp1")));
    // Three of the four relations named exp1, two as expert and one as follower, and all three go
    // with him.
    EXPECT_EQ(Relations(), QStringList{QStringLiteral("other>cust2")});
    // A user who no longer exists counts as a failure, not as a delete that had nothing to do.
    EXPECT_EQ(store.Delete(QStringLiteral("exp1"), &error), TOperatorDeleteResult::Failed);
}

// The trigger makes the database refuse to delete the user row. exp1 owns no customers here, so
// the delete gets past the owner check and reaches it. The relations must survive, whichever of
// the two deletes runs first.
TEST_P(OperatorStoreTest, AFailedUserDeleteKeepsHisRelations) {
    if (GetParam() == TCrmEngine::SQLite)
        ASSERT_TRUE(FDb->Exec(QStringLiteral("CREATE TRIGGER keep_exp1 BEFORE DELETE ON t_operator "
                                             "WHEN old.OperID = 'exp1' BEGIN SELECT "
                                             "RAISE(ABORT, 'kept'); END")));
    else {
        // PostgreSQL triggers need a separate function. RETURN old lets other users be deleted; a
        // null from a BEFORE trigger would silently skip the row.
        ASSERT_TRUE(FDb->Exec(QStringLiteral(
            "CREATE FUNCTION keep_exp1() RETURNS trigger AS $$ BEGIN IF old.OperID = 'exp1' THEN "
            "RAISE EXCEPTION 'kept'; END IF; RETURN old; END $$ LANGUAGE plpgsql")));
        ASSERT_TRUE(FDb->Exec(QStringLiteral("CREATE TRIGGER keep_exp1 BEFORE DELETE ON t_operator "
                                             "FOR EACH ROW EXECUTE FUNCTION keep_exp1()")));
    }
    QString error;
    EXPECT_EQ(Store().Delete(QStringLiteral("exp1"), &error), TOperatorDeleteResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Relations().size(), 4);
}

TEST_P(OperatorStoreTest, PasswordsAreStoredHashedAndChecked) {
    TOperatorStore store = Store();
    ASSERT_TRUE(store.SetPassword(QStringLiteral("cust1"), QStringLiteral("s3cret")));
    const QString stored =
        Column(QStringLiteral("SELECT password FROM t_operator WHERE OperID = 'cust1'"), {})
            .value(0);
    EXPECT_TRUE(TPasswordHash::IsHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cret")));
    // The result is an optional, so it is compared with true and false: an optional that holds
    // false would still pass as true in a plain condition.
    EXPECT_EQ(store.CheckPassword(QStringLiteral("cust1"), QStringLiteral("s3cret")), true);
    EXPECT_EQ(store.CheckPassword(QStringLiteral("cust1"), QStringLiteral("s3cre")), false);
    // No password yet never admits an empty one; an older client's clear
    // text still counts until it is replaced.
    EXPECT_EQ(store.CheckPassword(QStringLiteral("cust2"), QString()), false);
    ASSERT_TRUE(
        FDb->Exec(QStringLiteral("UPDATE t_operator SET password = 'old' WHERE OperID = 'cust2'")));
    EXPECT_EQ(store.CheckPassword(QStringLiteral("cust2"), QStringLiteral("old")), true);
    // An unknown user yields no value at all, which a caller can tell apart from a wrong password.
    EXPECT_FALSE(store.CheckPassword(QStringLiteral("nobody"), QStringLiteral("x")).has_value());
    EXPECT_FALSE(store.SetPassword(QStringLiteral("nobody"), QStringLiteral("x")));
}

// The two flags are given opposite values and then both reversed, so mixed-up columns or a setter
// that works in one direction only would show.
TEST_P(OperatorStoreTest, LoginRestrictionTeacherMarkAndDepartmentFigures) {
    TOperatorStore store = Store();
    ASSERT_TRUE(store.SetUseFlag(QStringLiteral("cust1"), false));
    ASSERT_TRUE(store.SetIBTeach(QStringLiteral("cust1"), true));
    EXPECT_EQ(Column(QStringLiteral("SELECT UseFlag || ',' || IBTeach FROM t_operator "
                                    "WHERE OperID = 'cust1'"),
                     {}),
              QStringList{QStringLiteral("0,1")});
    ASSERT_TRUE(store.SetUseFlag(QStringLiteral("cust1"), true));
    ASSERT_TRUE(store.SetIBTeach(QStringLiteral("cust1"), false));
    EXPECT_EQ(Column(QStringLiteral("SELECT UseFlag || ',' || IBTeach FROM t_operator "
                                    "WHERE OperID = 'cust1'"),
                     {}),
              QStringList{QStringLiteral("1,0")});
    EXPECT_FALSE(store.SetUseFlag(QStringLiteral("nobody"), false));
    EXPECT_EQ(store.DeptModules(QStringLiteral("D1")), QStringLiteral("0,1,21,23"));
    // An unknown department gives an empty module list, and an empty department ID gives 0
    // messages, without an error.
    EXPECT_EQ(store.DeptModules(QStringLiteral("D9")), QString());
    EXPECT_EQ(store.DeptSmsNum(QStringLiteral("D1")), 1000);
    EXPECT_EQ(store.DeptSmsNum(QString()), 0);
}

// SQL Server is not run here; only its schema text is checked further down. The name generator
// ends each test name with its engine, and gtest accepts only letters, digits and underscores
// there.
INSTANTIATE_TEST_SUITE_P(Engines, OperatorStoreTest,
                         ::testing::Values(TCrmEngine::SQLite, TCrmEngine::PostgreSQL),
                         [](const auto& info) { return std::string(CrmEngineName(info.param)); });

TEST(ModuleListTest, StartsWithZeroAndKeepsEachCodeOnceInListOrder) {
    EXPECT_EQ(ModuleListOf({}), QStringLiteral("0"));
    // The 0 is put in front, the second 90 is dropped, and the rest keep their given order instead
    // of being sorted. A 0 that is passed in, as below, is not doubled.
    EXPECT_EQ(ModuleListOf({21, 1, 90, 90, 81}), QStringLiteral("0,21,1,90,81"));
    EXPECT_EQ(ModuleListOf({0, 8}), QStringLiteral("0,8"));
}

TEST(CrmResetPasswordSetting, DefaultConfiguredAndNeverEmpty) {
    // Missing, blank and empty values all fall back to the default, so a reset can never set an
    // empty password.
    const QList<QPair<QString, QString>> cases = {
        {QString(), QStringLiteral("4629")},
        {QStringLiteral("x7Reset"), QStringLiteral("x7Reset")},
        {QStringLiteral("   "), QStringLiteral("4629")},
        {QStringLiteral(""), QStringLiteral("4629")}};
    for (const auto& [stored, expected] : cases) {
        // Parse fetches its values through this callback. Every other key reads as missing, so
        // only ResetPassword differs between cases.
        const TCrmSettings s = TCrmSettings::Parse([&](const QString& key) {
            return key == QLatin1String("ResetPassword") ? stored : QString();
        });
        EXPECT_EQ(s.ResetPassword, expected) << stored.toStdString();
    }
}

TEST(CrmSchemaUniqueMobile, EveryEngineGetsTheUniqueIndexOfNonEmptyMobiles) {
    // SQL Server has no IF NOT EXISTS for indexes, so the statement is wrapped in a lookup in
    // sys.indexes. The WHERE part must survive the rewrite, or users without a mobile number would
    // collide.
    const QString script = QStringLiteral(
        "CREATE UNIQUE INDEX IF NOT EXISTS t_operator_mobile ON t_operator (Mobile1) "
        "WHERE Mobile1 <> '';");
    EXPECT_EQ(TCrmDialect(TCrmEngine::SqlServer).SchemaStatements(script),
              QStringList{QStringLiteral(
                  "IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N't_operator_mobile') "
                  "CREATE UNIQUE INDEX t_operator_mobile ON t_operator (Mobile1) WHERE Mobile1 <> "
                  "''")});
    // A plain index gets the same wrapping, with neither UNIQUE nor a WHERE part added.
    EXPECT_EQ(TCrmDialect(TCrmEngine::SqlServer)
                  .SchemaStatements(QStringLiteral("CREATE INDEX IF NOT EXISTS i ON t (c);")),
              QStringList{QStringLiteral("IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = "
                                         "N'i') CREATE INDEX i ON t (c)")});
}
