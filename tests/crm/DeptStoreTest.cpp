/*
 * Checks the department table's insert, update, load, delete and sorted listing on SQLite and
 * PostgreSQL. Rows come from one helper and go through the store, and the tests then load them
 * again to see what was kept. Refusals matter as much as successes: a taken code, a department
 * still in use and an unknown sort column must each leave the data alone.
 */
#include "DeptStore.h"

#include "CrmTestDatabase.h"

#include <gtest/gtest.h>

class DeptStoreTest : public TCrmEngineFixture {
protected:
    TDeptStore Store() const { return TDeptStore(FDb->Db()); }
    // Fills a complete row so a test need change just the fields it is about. SmsNum is left at
    // its default, which the update test relies on.
    static TDeptRow Dept(const QString& id, const QString& name) {
        TDeptRow row;
        row.DeptID = id;
        row.DeptName = name;
        row.DeptEnumModule = QStringLiteral("0,1,9");
        row.ChatRoomNums = 3;
        row.ChatManNums = 40;
        row.Notes = QStringLiteral("备注");
        return row;
    }
};

TEST_P(DeptStoreTest, InsertUpdateAndReadBack) {
    QString error;
    ASSERT_TRUE(Store().Insert(Dept(QStringLiteral("D001"), QStringLiteral("一部")), &error))
        << error.toStdString();
    // The same code selects the row to update, while the name, module list and room count differ
    // from what was inserted.
    TDeptRow changed = Dept(QStringLiteral("D001"), QStringLiteral("第一部"));
    changed.ChatRoomNums = 5;
    changed.DeptEnumModule = QStringLiteral("0");
    changed.SmsNum = 999; // not the window's to change
    ASSERT_TRUE(Store().Update(changed, &error)) << error.toStdString();
    const auto row = Store().Load(QStringLiteral("D001"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->DeptName, QStringLiteral("第一部"));
    EXPECT_EQ(row->DeptEnumModule, QStringLiteral("0"));
    EXPECT_EQ(row->ChatRoomNums, 5);
    EXPECT_EQ(row->ChatManNums, 40);
    // 999 was passed to Update but 0 is read back, so Update leaves this column out of what it
    // writes.
    EXPECT_EQ(row->SmsNum, 0);

    // This code was never inserted. An update that reaches no row has to return false.
    EXPECT_FALSE(Store().Update(Dept(QStringLiteral("D404"), QStringLiteral("无")), &error));
}

TEST_P(DeptStoreTest, ATakenCodeIsRefusedWithItsOwnMessage) {
    ASSERT_TRUE(Store().Insert(Dept(QStringLiteral("D001"), QStringLiteral("一部"))));
    QString error;
    // The duplicate must produce the store's own text, not the driver's, and the check after it
    // shows that the existing name wasn't overwritten.
    EXPECT_FALSE(Store().Insert(Dept(QStringLiteral("D001"), QStringLiteral("重复")), &error));
    EXPECT_EQ(error, TDeptStore::IdTakenText());
    EXPECT_EQ(Store().Load(QStringLiteral("D001"))->DeptName, QStringLiteral("一部"));
    // A code made of spaces counts as missing.
    EXPECT_FALSE(Store().Insert(Dept(QStringLiteral("  "), QStringLiteral("空")), &error));
}

TEST_P(DeptStoreTest, ADepartmentWithUsersIsNotDeleted) {
    ASSERT_TRUE(Store().Insert(Dept(QStringLiteral("D001"), QStringLiteral("一部"))));
    ASSERT_TRUE(Store().Insert(Dept(QStringLiteral("D002"), QStringLiteral("二部"))));
    // Puts a user into D001 with plain SQL. That one row is what blocks the delete, while D002 has
    // no users and can go.
    Run(QStringLiteral("INSERT INTO t_operator (OperID, Type, DeptID) VALUES ('u1', 1, 'D001')"),
        {});
    QString error;
    EXPECT_FALSE(Store().Delete(QStringLiteral("D001"), &error));
    EXPECT_EQ(error, QStringLiteral("该部门还有用户，不能删除！"));
    EXPECT_TRUE(Store().Load(QStringLiteral("D001")));

    EXPECT_TRUE(Store().Delete(QStringLiteral("D002"), &error)) << error.toStdString();
    EXPECT_FALSE(Store().Load(QStringLiteral("D002")));
    // Gone already: said so, not reported as done.
    EXPECT_FALSE(Store().Delete(QStringLiteral("D002"), &error));
    // A missing department must not be mistaken for one that still has users, so the two failures
    // need different messages.
    EXPECT_NE(error, TDeptStore::HasUsersText());
}

TEST_P(DeptStoreTest, ListFollowsTheClickedColumn) {
    ASSERT_TRUE(Store().Insert(Dept(QStringLiteral("D002"), QStringLiteral("Beta"))));
    ASSERT_TRUE(Store().Insert(Dept(QStringLiteral("D001"), QStringLiteral("Gamma"))));
    ASSERT_TRUE(Store().Insert(Dept(QStringLiteral("D003"), QStringLiteral("Beta"))));
    // EXPECT is used because a failing ASSERT returns without a value, which a lambda returning a
    // list can't do. A failed query then yields an empty list.
    auto ids = [&](const TCrmGridSort& sort) {
        QStringList list;
        const auto rows = Store().List(sort);
        EXPECT_TRUE(rows);
        for (const TDeptRow& row : rows.value_or(QList<TDeptRow>()))
            list << row.DeptID;
        return list;
    };
    // The sort object remembers its state between clicks: it starts in code order, the first click
    // on a column sorts ascending and the second descending.
    TCrmGridSort sort = TDeptStore::GridSort();
    EXPECT_EQ(ids(sort), (QStringList{"D001", "D002", "D003"}));
    ASSERT_TRUE(sort.Click(QStringLiteral("DeptName")));
    // Equal names keep the code order as tie-break, either way.
    EXPECT_EQ(ids(sort), (QStringList{"D002", "D003", "D001"}));
    ASSERT_TRUE(sort.Click(QStringLiteral("DeptName")));
    // Descending puts Gamma (D001) first, yet the two Betas stay as D002, D003. Reversing the
    // tie-break as well would give D001, D003, D002.
    EXPECT_EQ(ids(sort), (QStringList{"D001", "D002", "D003"}));
    // A column name that isn't known is refused, so text from outside can't become part of the
    // ORDER BY clause.
    EXPECT_FALSE(sort.Click(QStringLiteral("DeptEnumModule; DROP TABLE t_dept")));
}

INSTANTIATE_TEST_SUITE_P(Engines, DeptStoreTest,
                         ::testing::Values(TCrmEngine::SQLite, TCrmEngine::PostgreSQL),
                         [](const auto& info) { return std::string(CrmEngineName(info.param)); });
