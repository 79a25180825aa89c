/*
 * Saves chat messages and orders through TDataManage and checks what reached the user's SQLite
 * file by reading it over a separate connection. The fixture logs "u" in first; a test then saves
 * items and calls Rows, which turns the event loop so that waiting rows are committed before they
 * are read. Save errors are not returned to the caller, so tests look for them in the captured
 * log. Tests that alter a user's file beforehand first destroy the store to release it, then call
 * Login to build a new one.
 */
#include "HistoryFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QFileInfo>
#include <functional>

// From the shared test support (its header clashes with TempPaths.h).
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs);

// Gives these tests their own suite name and serves as the base that DataManageBrokenTest extends
// with parameters.
class DataManageTest : public HistoryFixture {};

// Texts that would break a statement built by pasting values into SQL.
TEST_F(DataManageTest, RoomMessageTextsRoundTripUnchanged) {
    // Besides SQL quoting, the list covers wildcards, placeholder look-alikes, an empty and a null
    // string, and a long text: 200000 characters of three UTF-8 bytes each make 600,000 bytes.
    const QStringList contents = {
        QStringLiteral("it's a \"quoted\" text"),
        QStringLiteral("'); DROP TABLE T_RoomMessages; --"),
        QStringLiteral("螺纹钢 3850 多单止损 <b>3800</b>"),
        QStringLiteral("100% _under_ [x] ? :ToUser @p $1"),
        QStringLiteral(""),
        QString(),
        QString(200000, QChar(u'汉')),
    };
    // All rows carry the same time, so the read below has to sort by ID to get them back in the
    // order they were saved.
    for (const QString& content : contents)
        FStore->SaveRoomMessage(Message("u", "", Time(1), content));

    const auto rows = Rows("u", "SELECT Content, typeof(Content) FROM T_RoomMessages ORDER BY ID");
    ASSERT_EQ(rows.size(), contents.size());
    for (int i = 0; i < contents.size(); ++i) {
        EXPECT_EQ(rows[i][0].toString(), contents[i].isNull() ? QString("") : contents[i]) << i;
        // QString treats null and empty as equal, so the comparison above cannot tell them apart.
        // The column type can: a null string stored as SQL NULL would give "null" here instead of
        // "text".
        EXPECT_EQ(rows[i][1].toString(), "text") << i;
    }
    EXPECT_TRUE(Logged().isEmpty()) << Logged().join('\n').toStdString();
}

TEST_F(DataManageTest, EachKindFillsItsTableColumnForColumn) {
    TMessageItem room = Message("u", "x", "2026-03-04 05:06:07", "<p>你好 'x'</p>", 42, "DeptA");
    FStore->SaveRoomMessage(room);
    TOrderItem order = Order("teacher", "2026-03-04 05:06:08", "买入 rb2605", 42, "DeptA");
    FStore->SaveRoomOrder(order);
    TMessageItem im = Message("c", "u", "2026-03-04 05:06:09", "hi \"there\"", 0, "");
    FStore->SaveIMMessage(im);

    // typeof(RoomID) shows that the room was stored as a number; comparing the value alone might
    // hide a text "42".
    EXPECT_EQ(Rows("u",
                   "SELECT FromUser, ToUser, CreateTime, Content, RoomID, typeof(RoomID), DeptID, "
                   "font, FromNickName FROM T_RoomMessages"),
              (QList<QVariantList>{{"u", "x", "2026-03-04 05:06:07", "<p>你好 'x'</p>", 42,
                                    "integer", "DeptA", room.FontString, "nick-u"}}));
    // The sender goes to UserID and HideString to ContentCode. FromNickName is empty because the
    // Order helper sets no nickname.
    EXPECT_EQ(Rows("u", "SELECT RoomID, UserID, DeptID, CreateTime, Content, ContentCode, font, "
                        "FromNickName FROM T_OrderHistory"),
              (QList<QVariantList>{{42, "teacher", "DeptA", "2026-03-04 05:06:08", "买入 rb2605",
                                    "code:买入 rb2605", "{}", ""}}));
    EXPECT_EQ(
        Rows("u",
             "SELECT FromUser, ToUser, CreateTime, Content, font, FromNickName FROM T_ImMessages"),
        (QList<QVariantList>{
            {"c", "u", "2026-03-04 05:06:09", "hi \"there\"", im.FontString, "nick-c"}}));
}

TEST_F(DataManageTest, RoomItemsReplayedFromTheServerAreNotStoredAgain) {
    TMessageItem message = Message("a", "", Time(1), "live");
    FStore->SaveRoomMessage(message);
    // The flag is the only thing that changes between the two saves, so a second row would mean
    // that it was ignored.
    message.IsHistory = true;
    FStore->SaveRoomMessage(message);
    TOrderItem order = Order("t", Time(2), "live order");
    FStore->SaveRoomOrder(order);
    order.IsHistory = true;
    FStore->SaveRoomOrder(order);

    EXPECT_EQ(Rows("u", "SELECT Content FROM T_RoomMessages"), (QList<QVariantList>{{"live"}}));
    EXPECT_EQ(Rows("u", "SELECT Content FROM T_OrderHistory"),
              (QList<QVariantList>{{"live order"}}));
}

TEST_F(DataManageTest, SecondLoginKeepsTheUsersHistoryAndTheTemplateStaysEmpty) {
    FStore->SaveRoomMessage(Message("u", "", Time(1), "first"));
    // Destroying the store makes Login create a new one, as a fresh program start would.
    // PrepareUserData then meets an existing file, which it must not replace with the template.
    FStore.reset(); // the program ends
    Login("u");     // and the user logs in again
    FStore->SaveRoomMessage(Message("u", "", Time(2), "second"));

    EXPECT_EQ(Rows("u", "SELECT Content FROM T_RoomMessages ORDER BY ID"),
              (QList<QVariantList>{{"first"}, {"second"}}));
    FStore.reset();
    const QString templ = PathInfo().RecordDataFile();
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "template.check");
    db.setDatabaseName(templ);
    ASSERT_TRUE(db.open());
    // Counts cannot be negative, so a sum of zero proves that all three tables are empty.
    QSqlQuery query(
        "SELECT (SELECT count(*) FROM T_RoomMessages) + (SELECT count(*) FROM T_ImMessages)"
        " + (SELECT count(*) FROM T_OrderHistory)",
        db);
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 0);
    query.finish();
    db.close();
    // Drops the last handle to the named connection; Qt warns that the connection is still in use
    // if removeDatabase runs while a handle exists.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("template.check");
}

TEST_F(DataManageTest, TemplateIsSelfContainedAndUserFileRunsWithWriteAheadLog) {
    // Rows left in a "-wal" file would be missing from a copy of the template file alone.
    EXPECT_FALSE(QFileInfo::exists(PathInfo().RecordDataFile() + "-wal"));
    FStore->SaveIMMessage(Message("u", "c", Time(1), "x"));
    // Asks on the store's own connection because synchronous is a per-connection setting in
    // SQLite; a separate reader would report its own value.
    QSqlQuery query(FStore->GetAdoCon());
    ASSERT_TRUE(query.exec("PRAGMA journal_mode"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), "wal");
    ASSERT_TRUE(query.exec("PRAGMA synchronous"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 1); // NORMAL
}

TEST_F(DataManageTest, AnotherUserLoggingInWritesToHisOwnFile) {
    FStore->SaveIMMessage(Message("u", "c", Time(1), "from u's session"));
    // Switches the user on the same store with no explicit event loop turn after u's save. A row
    // still waiting for its commit must end up in u's file, neither lost nor moved to v's.
    Login("v");
    FStore->SaveIMMessage(Message("v", "c", Time(2), "from v's session"));
    // The same user in other letters keeps the connection and the file.
    FStore->SetUserID("V");
    EXPECT_EQ(FStore->DatabaseFile(), PathInfo().GetUserDataFile("v"));
    FStore->SaveIMMessage(Message("v", "c", Time(3), "still v"));

    EXPECT_EQ(Rows("u", "SELECT Content FROM T_ImMessages"),
              (QList<QVariantList>{{"from u's session"}}));
    EXPECT_EQ(Rows("v", "SELECT Content FROM T_ImMessages ORDER BY ID"),
              (QList<QVariantList>{{"from v's session"}, {"still v"}}));
}

TEST_F(DataManageTest, MissingUserFileIsCreatedWithTheSchema) {
    // With both files gone there is nothing to copy, so PrepareUserData must return false. It is
    // called directly because Login asserts true. The row can be read back by name only if the
    // store opens the file after this removal.
    ASSERT_TRUE(QFile::remove(PathInfo().RecordDataFile()));
    ASSERT_TRUE(QFile::remove(PathInfo().GetUserDataFile("u")));
    EXPECT_FALSE(PrepareUserData("u"));
    FStore->SaveRoomOrder(Order("t", Time(1), "sell"));
    EXPECT_EQ(Rows("u", "SELECT Content FROM T_OrderHistory"), (QList<QVariantList>{{"sell"}}));
}

TEST_F(DataManageTest, OlderUserFileGainsTheMissingIndexes) {
    FStore.reset();
    const QString file = PathInfo().GetUserDataFile("u");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old.file");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        for (const char* index : {"IX_RoomMessages_Public", "IX_RoomMessages_Alone",
                                  "IX_OrderHistory_Room", "IX_ImMessages_Pair"})
            ASSERT_TRUE(query.exec(QStringLiteral("DROP INDEX %1").arg(index)));
        // This row tells an upgrade in place from a replacement: a file rebuilt from the template
        // would have all the indexes but not "kept".
        ASSERT_TRUE(
            query.exec("INSERT INTO T_RoomMessages (FromUser, Content) VALUES ('old', 'kept')"));
        query.finish();
        db.close();
    }
    // The block above has ended, so its database handle and query are gone and the name can be
    // removed without a connection in use.
    QSqlDatabase::removeDatabase("old.file");

    Login("u");
    FStore->SaveRoomMessage(Message("u", "", Time(1), "new"));
    // The list is exact, so an additional index fails the test too, including one that SQLite
    // creates itself for a UNIQUE constraint.
    EXPECT_EQ(Rows("u", "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"),
              (QList<QVariantList>{{"IX_ImMessages_Pair"},
                                   {"IX_OrderHistory_Room"},
                                   {"IX_RoomMessages_Alone"},
                                   {"IX_RoomMessages_Public"}}));
    EXPECT_EQ(Rows("u", "SELECT Content FROM T_RoomMessages ORDER BY ID"),
              (QList<QVariantList>{{"kept"}, {"new"}}));
}

// Name becomes the last part of the test's name, so it must be unique and made of letters, digits
// or underscores. Break receives the path of a user file that no store has open.
struct TBrokenCase {
    const char* Name;
    std::function<void(const QString& file)> Break;
};
// gtest finds this overload by the argument's type and uses it to show the parameter; otherwise it
// would print the raw bytes of the struct.
void PrintTo(const TBrokenCase& c, std::ostream* os) {
    *os << c.Name;
}

class DataManageBrokenTest : public DataManageTest,
                             public ::testing::WithParamInterface<TBrokenCase> {};

// A damaged file loses the items, logs each failure with the operation's
// name, and never crashes or reaches the caller.
TEST_P(DataManageBrokenTest, FailuresAreLoggedAndSwallowed) {
    // Closes the file before Break changes it. The later Login must still succeed, so
    // PrepareUserData has to accept a path that exists but holds no usable database.
    FStore.reset();
    const QString file = PathInfo().GetUserDataFile("u");
    GetParam().Break(file);
    Login("u");

    FStore->SaveRoomMessage(Message("u", "", Time(1), "a"));
    FStore->SaveRoomOrder(Order("t", Time(2), "b"));
    FStore->SaveIMMessage(Message("u", "c", Time(3), "c"));

    EXPECT_FALSE(FStore->IsConnected());
    // Each of the three saves must leave its own line; one failure must not silence those that
    // follow.
    for (const char* operation : {"SaveRoomMessage: ", "SaveRoomOrder: ", "SaveIMMessage: "})
        EXPECT_TRUE(LogHas(operation)) << operation << "\n" << Logged().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, DataManageBrokenTest,
    ::testing::Values(TBrokenCase{"NotADatabase",
                                  [](const QString& file) {
                                      QFile::remove(file);
                                      // These bytes lack the SQLite header. SQLite reads a file
                                      // lazily, so opening may succeed and the error appear only
                                      // with the first statement.
                                      ASSERT_TRUE(WriteBytes(file, QByteArray(8192, 'x')));
                                  }},
                      TBrokenCase{"TruncatedDatabase",
                                  [](const QString& file) {
                                      const QByteArray bytes = ReadBytes(file);
                                      QFile::remove(file);
                                      // The SQLite header is exactly 100 bytes long, so the file
                                      // still introduces itself as a database while the rest of
                                      // its first page is cut off.
                                      ASSERT_TRUE(WriteBytes(file, bytes.left(100)));
                                  }},
                      TBrokenCase{"FolderInItsPlace",
                                  [](const QString& file) {
                                      QFile::remove(file);
                                      // A directory cannot be opened as a database file, so here
                                      // the open itself fails, unlike in the two cases above.
                                      ASSERT_TRUE(QDir().mkpath(file));
                                  }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DataManageTest, LockedFileLosesTheItemsUntilTheLockEnds) {
    FStore->SaveRoomMessage(Message("u", "", Time(1), "before"));
    // Without this turn the store could still hold its write transaction, and the other program's
    // BEGIN EXCLUSIVE below would fail.
    QCoreApplication::processEvents(); // the turn that stored it ends
    {
        // Another program holds the file.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other.program");
        other.setDatabaseName(PathInfo().GetUserDataFile("u"));
        // Makes the second connection fail at once instead of waiting, so a lock the store still
        // holds shows up immediately at the BEGIN.
        other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE")) << lock.lastError().text().toStdString();

        // SQLite allows one writer at a time, so this insert cannot succeed until the COMMIT
        // below.
        FStore->SaveRoomMessage(Message("u", "", Time(2), "while locked"));
        EXPECT_TRUE(LogHas("SaveRoomMessage: ")) << Logged().join('\n').toStdString();

        ASSERT_TRUE(lock.exec("COMMIT"));
        lock.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase("other.program");

    FStore->SaveRoomMessage(Message("u", "", Time(3), "after"));
    // The middle row is absent for good: a failed save is dropped, not queued for a retry, and the
    // store works again without a new login.
    EXPECT_EQ(Rows("u", "SELECT Content FROM T_RoomMessages ORDER BY ID"),
              (QList<QVariantList>{{"before"}, {"after"}}));
}

// A burst of frames drained in one turn shares one commit; the connection
// handed to readers (the history viewer) already holds every row, and
// another program sees them once the turn ends.
TEST_F(DataManageTest, RowsOfOneTurnAreCommittedTogether) {
    // Five rows more than BatchRows make the burst cross the batch limit, so both a full batch and
    // a remainder are covered.
    for (int i = 0; i < TDataManage::BatchRows + 5; ++i)
        FStore->SaveIMMessage(Message("c", "u", Time(i), QString::number(i)));
    // A connection sees its own uncommitted rows, so the full count is expected here before the
    // event loop has turned.
    QSqlQuery count(FStore->GetAdoCon());
    ASSERT_TRUE(count.exec("SELECT count(*) FROM T_ImMessages") && count.next());
    EXPECT_EQ(count.value(0).toInt(), TDataManage::BatchRows + 5);
    count.finish();
    EXPECT_EQ(Rows("u", "SELECT count(*) FROM T_ImMessages"),
              (QList<QVariantList>{{TDataManage::BatchRows + 5}}));
    // A reader's own transaction on the handed-out connection still works.
    QSqlDatabase db = FStore->GetAdoCon();
    // SQLite refuses BEGIN inside an open transaction, so this would fail if the store's batch
    // were still open on the connection.
    EXPECT_TRUE(db.transaction());
    EXPECT_TRUE(db.commit());
    EXPECT_TRUE(Logged().isEmpty()) << Logged().join('\n').toStdString();
}

TEST_F(DataManageTest, NoUserMeansNothingStoredAndALogLine) {
    // Replaces the logged-in store with one that never received SetUserID and so has no file to
    // write to.
    FStore = std::make_unique<TDataManage>();
    FStore->SaveIMMessage(Message("u", "c", Time(1), "x"));
    EXPECT_FALSE(FStore->IsConnected());
    EXPECT_TRUE(LogHas("SaveIMMessage: ")) << Logged().join('\n').toStdString();
}

TEST_F(DataManageTest, TwoStoresAtOnceUseTheirOwnConnections) {
    // Both stores live in one process and use the same file, so they must not share a connection
    // name: Qt replaces an existing connection when its name is added again.
    TDataManage second;
    second.SetUserID("u");
    FStore->SaveRoomMessage(Message("u", "", Time(1), "one"));
    // Ends the first store's batch and with it the write lock, which the second store needs for
    // its own insert.
    QCoreApplication::processEvents();
    second.SaveRoomMessage(Message("u", "", Time(2), "two"));
    EXPECT_EQ(Rows("u", "SELECT Content FROM T_RoomMessages ORDER BY ID"),
              (QList<QVariantList>{{"one"}, {"two"}}));
}

// Checkpoints run on their own thread; the log must still be folded back
// into the file so it does not grow with the history.
TEST_F(DataManageTest, WriteAheadLogStaysBoundedUnderLiveTraffic) {
    const int inserts = TDataManage::CheckpointEvery * 12;
    int requested = 0;
    for (int i = 1; i <= inserts; ++i) {
        // The remainder keeps the time within one hour: insert 3601 gets Time(1) again, not a
        // minute of 60.
        FStore->SaveRoomMessage(Message("a", "", Time(i % 3600), QString("message %1").arg(i)));
        if (i % TDataManage::CheckpointEvery == 0) {
            ++requested;
            // Waits for the checkpoint thread at each interval, so the writer cannot run ahead and
            // the final size does not depend on scheduling.
            ASSERT_TRUE(WaitUntil([&] { return FStore->CheckpointsDone() >= requested; }, 5000));
        }
    }
    // Measured while the store is open, since SQLite deletes the log when the last connection
    // closes cleanly. A finished checkpoint lets the log be reused from its start without
    // shrinking it, so the size shows the peak. For 1200 inserts the limit would be 1200 / 4 * 3 =
    // 900 pages of 4096 bytes, or 3,686,400 bytes, against at least 3600 pages unchecked.
    const qint64 wal = QFileInfo(PathInfo().GetUserDataFile("u") + "-wal").size();
    // Each insert logs three or four pages (table and two indexes). Unchecked,
    // the log would hold them all; folded back, about one interval's worth.
    EXPECT_LT(wal, qint64(inserts) / 4 * 3 * 4096) << "wal " << wal;
    // Confirms that folding the log back lost none of the rows.
    EXPECT_EQ(Rows("u", "SELECT count(*) FROM T_RoomMessages"), (QList<QVariantList>{{inserts}}));
}
