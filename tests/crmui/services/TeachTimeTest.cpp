/*
 * Drives the course schedule window over two rooms inserted by SetUp and checks what T_ChatRoom
 * holds afterwards. An edit travels in two steps: leaving the cell hands the editor's value to the
 * model, and leaving the row or closing the window writes it to the table. Stored reads the table
 * with its own query, so a value still waiting in the model is not mistaken for a saved one. Cell
 * finds columns by field name, and OpenTimeEditor finds the editor the grid has opened.
 */
#include "../dialogs/CrmDialogFixture.h"
#include "ChatRoomSchedule.h"
#include "fTeachTime.h"

#include <QDateTimeEdit>
#include <QHeaderView>
#include <QSqlQuery>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

class TeachTimeTest : public TCrmDialogFixture {
protected:
    void SetUp() override {
        TCrmDialogFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The two rooms differ in every column, so a value written to or read from the wrong row
        // shows up.
        for (const QVariantList& r :
             {QVariantList{1, QStringLiteral("一号互动区"), QStringLiteral("exp1"),
                           QStringLiteral("2026-01-01"), QStringLiteral("2026-03-01 09:30:00"),
                           QStringLiteral("2026-03-01 11:00:00")},
              QVariantList{2, QStringLiteral("二号互动区"), QStringLiteral("exp9"),
                           QStringLiteral("2026-01-02"), QStringLiteral("2026-03-02 09:30:00"),
                           QStringLiteral("2026-03-02 11:00:00")}})
            ASSERT_TRUE(
                FDb->Exec(QStringLiteral("INSERT INTO T_ChatRoom (RoomID, RoomName, UserID, "
                                         "CreateTime, SDate, EDate) VALUES (?, ?, ?, ?, ?, ?)"),
                          r))
                << FDb->Error().toStdString();
    }
    // The column name is put into the text because SQL cannot bind an identifier; the room ID is
    // bound. A missing row gives a null QDateTime, which equals none of the expected times.
    QDateTime Stored(const char* column, int roomId) {
        QSqlQuery q = Run(
            QStringLiteral("SELECT %1 FROM T_ChatRoom WHERE RoomID = ?").arg(QLatin1String(column)),
            {roomId});
        return q.next() ? TChatRoomScheduleModel::StoredDateTime(q.value(0)) : QDateTime();
    }
    static QModelIndex Cell(const TfTeachTime& form, int row, const char* column) {
        return form.Model()->index(row, form.Model()->fieldIndex(QLatin1String(column)));
    }
    // Returns null when no date-time editor is visible, which TheRoomIdCannotBeEdited relies on as
    // its proof that the cell stayed closed.
    static QDateTimeEdit* OpenTimeEditor(QTableView* grid) {
        for (QDateTimeEdit* e : grid->viewport()->findChildren<QDateTimeEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
};

TEST_P(TeachTimeTest, ColumnsComeInTheScheduleOrderWithTheirTitles) {
    TfTeachTime form(Context(QStringLiteral("root"), 99, QString()));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("排课程序"));
    const QHeaderView* header = form.Grid()->horizontalHeader();
    QStringList titles;
    // logicalIndex turns a position on screen into a model column, so the titles are compared in
    // the order the user sees even if the header has moved sections.
    for (int visual = 0; visual < 6; ++visual)
        titles << form.Model()->headerData(header->logicalIndex(visual), Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("互动区ID"), QStringLiteral("互动区名称"),
                                   QStringLiteral("课程开始时间"), QStringLiteral("课程结束时间"),
                                   QStringLiteral("老师ID"), QStringLiteral("创建日期")}));
    EXPECT_EQ(Cell(form, 1, "SDate").data().toString(), QStringLiteral("2026-03-02 09:30:00"));
}

TEST_P(TeachTimeTest, ACourseTimeEditedInTheGridIsSavedWhenTheRowIsLeft) {
    TfTeachTime form(Context(QStringLiteral("root"), 99, QString()));
    form.open();
    QTableView* grid = form.Grid();
    const QModelIndex start = Cell(form, 0, "SDate");
    grid->setCurrentIndex(start);
    grid->edit(start);
    QDateTimeEdit* editor = OpenTimeEditor(grid);
    ASSERT_NE(editor, nullptr) << "course times are edited as date-times";
    // The editor must open on the stored time, not on the current one.
    EXPECT_EQ(editor->dateTime(), QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
    const QDateTime moved(QDate(2026, 3, 8), QTime(19, 15));
    editor->setDateTime(moved);

    // Another cell of the same row: not yet written.
    grid->setCurrentIndex(Cell(form, 0, "UserID"));
    EXPECT_EQ(Stored("SDate", 1), QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
    // Another row: written.
    grid->setCurrentIndex(Cell(form, 1, "UserID"));
    EXPECT_EQ(Stored("SDate", 1), moved);
    // Room 2 only became the current row; its own time must not change.
    EXPECT_EQ(Stored("SDate", 2), QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
    EXPECT_TRUE(FBoxes.isEmpty()) << BoxTexts().join(QLatin1Char('|')).toStdString();
}

TEST_P(TeachTimeTest, AnEditStillOpenWhenTheWindowClosesIsSaved) {
    // Lives on the heap because WA_DeleteOnClose makes Qt delete it; a window on the stack would
    // be destroyed twice. It must not be touched after close().
    auto* form = new TfTeachTime(Context(QStringLiteral("root"), 99, QString()));
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->open();
    const QModelIndex end = Cell(*form, 1, "EDate");
    form->Grid()->setCurrentIndex(end);
    form->Grid()->edit(end);
    QDateTimeEdit* editor = OpenTimeEditor(form->Grid());
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    editor->setDateTime(QDateTime(QDate(2026, 3, 2), QTime(12, 45)));
    // No other cell is chosen first, so closing alone has to commit the open editor and write the
    // row.
    form->close();
    EXPECT_EQ(Stored("EDate", 2), QDateTime(QDate(2026, 3, 2), QTime(12, 45)));
}

TEST_P(TeachTimeTest, TheRoomIdCannotBeEdited) {
    TfTeachTime form(Context(QStringLiteral("root"), 99, QString()));
    form.open();
    const QModelIndex key = Cell(form, 0, "RoomID");
    form.Grid()->setCurrentIndex(key);
    form.Grid()->edit(key);
    EXPECT_EQ(OpenTimeEditor(form.Grid()), nullptr);
    // The model refuses the write by itself, so the key is protected even when the grid's editors
    // are bypassed.
    EXPECT_FALSE(form.Model()->setData(key, 9));
    form.close();
    EXPECT_EQ(Column(QStringLiteral("SELECT RoomID FROM T_ChatRoom ORDER BY RoomID"), {}),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_P(TeachTimeTest, AStatementThatFailsIsShown) {
    TfTeachTime form(Context(QStringLiteral("root"), 99, QString()));
    form.open();
    // The table goes away underneath the open grid.
    ASSERT_TRUE(FDb->Exec(QStringLiteral("DROP TABLE T_ChatRoom")));
    // Succeeds although the table is gone, because the change is only held in the model at this
    // point. The statement runs, and fails, when the current row moves from 0 to 1 below.
    ASSERT_TRUE(form.Model()->setData(Cell(form, 0, "RoomName"), QStringLiteral("改名")));
    form.Grid()->setCurrentIndex(Cell(form, 0, "RoomName"));
    form.Grid()->setCurrentIndex(Cell(form, 1, "RoomName"));
    ASSERT_FALSE(FBoxes.isEmpty());
    EXPECT_EQ(FBoxes.at(0).Title, QStringLiteral("错误"));
}

// TEST_P bodies run only when the suite is instantiated, which this line does.
CRM_DIALOG_ENGINES(TeachTimeTest);

} // namespace
