#include "ChatRoomSchedule.h"

#include "CrmTestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

class ChatRoomScheduleTest : public TCrmEngineFixture {
protected:
    void SetUp() override {
        TCrmEngineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QList<QVariantList> rooms = {
            {2, QStringLiteral("二号互动区"), QStringLiteral("exp2"),
             QStringLiteral("2026-01-02 10:00:00"), QStringLiteral("2026-03-01 09:30:00"),
             QStringLiteral("2026-03-01 11:00:00")},
            {1, QStringLiteral("一号互动区"), QStringLiteral("exp1"),
             QStringLiteral("2026-01-01 10:00:00"), QVariant(QMetaType(QMetaType::QString)),
             QVariant(QMetaType(QMetaType::QString))},
        };
        for (const QVariantList& r : rooms)
            ASSERT_TRUE(
                FDb->Exec(QStringLiteral("INSERT INTO T_ChatRoom (RoomID, RoomName, UserID, "
                                         "CreateTime, SDate, EDate) VALUES (?, ?, ?, ?, ?, ?)"),
                          r))
                << FDb->Error().toStdString();
    }
    int Col(const TChatRoomScheduleModel& m, const char* name) const {
        return m.fieldIndex(QLatin1String(name));
    }
    QDateTime StoredStart(int roomId) {
        QSqlQuery q =
            Run(QStringLiteral("SELECT SDate FROM T_ChatRoom WHERE RoomID = ?"), {roomId});
        return q.next() ? TChatRoomScheduleModel::StoredDateTime(q.value(0)) : QDateTime();
    }
};

TEST_P(ChatRoomScheduleTest, RoomsComeOrderedWithTheirLabelsAndTimes) {
    TChatRoomScheduleModel model(FDb->Db());
    ASSERT_TRUE(model.Open()) << model.lastError().text().toStdString();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0, Col(model, "RoomID"))).toInt(), 1);
    EXPECT_EQ(model.data(model.index(1, Col(model, "RoomName"))).toString(),
              QStringLiteral("二号互动区"));
    EXPECT_EQ(model.data(model.index(1, Col(model, "SDate"))).toString(),
              QStringLiteral("2026-03-01 09:30:00"));
    EXPECT_EQ(model.data(model.index(1, Col(model, "EDate")), Qt::EditRole).toDateTime(),
              QDateTime(QDate(2026, 3, 1), QTime(11, 0)));
    // An empty course time shows blank.
    EXPECT_EQ(model.data(model.index(0, Col(model, "SDate"))).toString(), QString());
    for (const QString& name : TChatRoomScheduleModel::GridColumnOrder())
        EXPECT_EQ(model.headerData(model.fieldIndex(name), Qt::Horizontal).toString(),
                  TChatRoomScheduleModel::ColumnLabel(name));
}

TEST_P(ChatRoomScheduleTest, AnEditedCourseTimeIsWrittenWhenTheRowIsLeft) {
    TChatRoomScheduleModel model(FDb->Db());
    ASSERT_TRUE(model.Open());
    const QDateTime start(QDate(2026, 4, 2), QTime(19, 45));
    ASSERT_TRUE(model.setData(model.index(0, Col(model, "SDate")), start));
    ASSERT_TRUE(model.setData(model.index(0, Col(model, "RoomName")), QStringLiteral("晚间课堂")));
    // Still the same row: nothing written yet.
    EXPECT_FALSE(StoredStart(1).isValid());
    // Leaving the row writes it.
    ASSERT_TRUE(model.submit()) << model.lastError().text().toStdString();
    EXPECT_EQ(StoredStart(1), start);
    EXPECT_EQ(Column(QStringLiteral("SELECT RoomName FROM T_ChatRoom WHERE RoomID = 1"), {}),
              QStringList{QStringLiteral("晚间课堂")});
    // The other room is untouched.
    EXPECT_EQ(StoredStart(2), QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
}

TEST_P(ChatRoomScheduleTest, SqliteStoresTheTimeAsTheServerReadsIt) {
    if (GetParam() != TCrmEngine::SQLite)
        GTEST_SKIP() << "the central server reads its own SQLite file";
    TChatRoomScheduleModel model(FDb->Db());
    ASSERT_TRUE(model.Open());
    ASSERT_TRUE(model.setData(model.index(1, Col(model, "EDate")),
                              QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9))));
    ASSERT_TRUE(model.submit());
    EXPECT_EQ(Column(QStringLiteral("SELECT EDate FROM T_ChatRoom WHERE RoomID = 2"), {}),
              QStringList{QStringLiteral("2026-05-06 07:08:09")});
}

TEST_P(ChatRoomScheduleTest, TheRoomKeyCannotBeEdited) {
    TChatRoomScheduleModel model(FDb->Db());
    ASSERT_TRUE(model.Open());
    const QModelIndex key = model.index(0, Col(model, "RoomID"));
    EXPECT_FALSE(model.flags(key) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, Col(model, "RoomName"))) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(key, 77));
    ASSERT_TRUE(model.submitAll());
    EXPECT_EQ(Column(QStringLiteral("SELECT RoomID FROM T_ChatRoom ORDER BY RoomID"), {}),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_P(ChatRoomScheduleTest, TextThatIsNoTimeIsRefusedAndAnEmptyOneClearsTheTime) {
    TChatRoomScheduleModel model(FDb->Db());
    ASSERT_TRUE(model.Open());
    const QModelIndex start = model.index(1, Col(model, "SDate"));
    EXPECT_FALSE(model.setData(start, QStringLiteral("next tuesday")));
    ASSERT_TRUE(model.setData(start, QString()));
    ASSERT_TRUE(model.submit()) << model.lastError().text().toStdString();
    EXPECT_FALSE(StoredStart(2).isValid());
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM T_ChatRoom WHERE SDate IS NULL"), {}),
              QStringList{QStringLiteral("2")});
}

INSTANTIATE_TEST_SUITE_P(Engines, ChatRoomScheduleTest,
                         ::testing::Values(TCrmEngine::SQLite, TCrmEngine::PostgreSQL),
                         [](const auto& info) { return CrmEngineName(info.param); });
