/*
 * Prepares an empty template database and a logged-in store for each history test, and supplies
 * helpers that build items, read rows back and search the log. Tests write through FStore and read
 * through Rows, whose separate connection sees only committed data. The message handler is
 * installed before the database work starts and stays until the store is gone, so errors from
 * opening and closing are caught as well. The captured lines are static, because a Qt message
 * handler is a plain function without an object.
 */
#pragma once

#include "DataManage.h"
#include "HistorySchema.h"
#include "MessageItem.h"
#include "OrderItem.h"
#include "TempPaths.h"
#include "UserData.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

// Temporary program and data folders with a template history database, a
// store logged in as "u", and the log lines written meanwhile.
class HistoryFixture : public TempPathsTest {
protected:
    void SetUp() override {
        TempPathsTest::SetUp();
        // The list outlives the test object, so lines from an earlier test have to go first.
        Logged().clear();
        FPrevious = qInstallMessageHandler(&HistoryFixture::Catch);
        ASSERT_TRUE(THistorySchema::CreateDatabase(PathInfo().RecordDataFile()));
        Login(QStringLiteral("u"));
    }
    void TearDown() override {
        // The store goes first, so anything it logs while closing is still captured and its file
        // is released before the base TearDown.
        FStore.reset();
        qInstallMessageHandler(FPrevious);
        TempPathsTest::TearDown();
    }

    // What the main window does after each successful login.
    void Login(const QString& userId) {
        // Must come before SetUserID, so that the user's file is in place when the store first
        // needs it.
        ASSERT_TRUE(PrepareUserData(userId));
        // A second Login in a test switches the user on the existing store; only after a reset
        // does it build a new one.
        if (!FStore)
            FStore = std::make_unique<TDataManage>();
        FStore->SetUserID(userId);
    }

    static TMessageItem Message(const QString& from, const QString& to, const QString& time,
                                const QString& content, int room = 1, const QString& dept = "d1") {
        TMessageItem item;
        item.FromUser = from;
        item.ToUser = to;
        item.CreateDate = time;
        item.Content = content;
        item.RoomID = room;
        item.Deptid = dept;
        item.FromNickName = QStringLiteral("nick-") + from;
        item.FontString = QStringLiteral(R"({"name":"宋体","size":9})");
        return item;
    }

    static TOrderItem Order(const QString& from, const QString& time, const QString& content,
                            int room = 1, const QString& dept = "d1") {
        TOrderItem item;
        item.FromUser = from;
        item.CreateDate = time;
        item.Content = content;
        item.HideString = QStringLiteral("code:") + content;
        item.RoomID = room;
        item.Deptid = dept;
        item.FontString = QStringLiteral("{}");
        return item;
    }

    // "2026-01-01 10:00:ss" for small n, sorting as the server's times do.
    static QString Time(int n) {
        // Zero padding makes text order equal time order: 65 gives "2026-01-01 10:01:05". The
        // range is 0 to 3599, as the hour is fixed.
        return QStringLiteral("2026-01-01 10:%1:%2")
            .arg(n / 60, 2, 10, QLatin1Char('0'))
            .arg(n % 60, 2, 10, QLatin1Char('0'));
    }

    // Rows of a user's file read through a connection of its own, once the
    // event loop has turned (when the store commits what it saved).
    static QList<QVariantList> Rows(const QString& userId, const QString& sql) {
        QCoreApplication::processEvents();
        // Gives each call a connection name of its own, so no two readers collide in Qt's global
        // list.
        static QAtomicInteger<int> counter;
        const QString name =
            QStringLiteral("history.test.reader.%1").arg(counter.fetchAndAddRelaxed(1));
        QList<QVariantList> rows;
        {
            // The inner block destroys the query and the handle before removeDatabase, which
            // expects the connection to be unused.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(PathInfo().GetUserDataFile(userId));
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(sql)) {
                    while (query.next()) {
                        QVariantList row;
                        for (int i = 0; i < query.record().count(); ++i)
                            row << query.value(i);
                        rows << row;
                    }
                } else {
                    // A rejected statement marks the test as failed but still returns, with an
                    // empty list.
                    ADD_FAILURE() << query.lastError().text().toStdString();
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    }

    static QStringList& Logged() {
        static QStringList lines;
        return lines;
    }
    static bool LogHas(const QString& text) {
        for (const QString& line : Logged())
            if (line.contains(text))
                return true;
        return false;
    }

    std::unique_ptr<TDataManage> FStore;

private:
    static void Catch(QtMsgType, const QMessageLogContext& context, const QString& text) {
        // Compares the category by content, not by pointer. Messages of other categories are
        // dropped, so a test that expects an empty log is not upset by Qt's own warnings.
        if (QLatin1String(context.category) == QLatin1String("lumora.log"))
            Logged() << text;
    }
    QtMessageHandler FPrevious = nullptr;
};
