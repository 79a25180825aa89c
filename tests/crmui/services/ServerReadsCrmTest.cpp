// The service dialog and the course schedule write the database a running
// lumora-server reads: what they save reaches the users through the server.
#include "../CrmDemoServerFixture.h"
#include "ChatRoomSchedule.h"
#include "ProbeClient.h"
#include "fTeachTime.h"
#include "frmSerManage.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <RoomItem.h>
#include <TestSupport.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test makes its change through a CRM window in an inner scope, so the window is destroyed
// before the first client logs in and looks at what the server hands out.
class ServerReadsCrmTest : public TCrmDemoServerTest {
protected:
    // Destroys the clients before the base fixture takes down its own state, so no client outlives
    // what the base class provides.
    void TearDown() override {
        FClients.clear();
        TCrmDemoServerTest::TearDown();
    }
    // The returned reference stays good after further calls, because the vector owns pointers and
    // growing it moves only those. EXPECT is used since an ASSERT cannot stand in a function that
    // returns a value; a failed login is therefore recorded and the test carries on.
    TProbeClient& LoggedIn(const QString& userId) {
        FClients.push_back(std::make_unique<TProbeClient>(userId, DemoPassword));
        EXPECT_EQ(FClients.back()->Login(), 0) << userId.toStdString();
        return *FClients.back();
    }

    std::vector<std::unique_ptr<TProbeClient>> FClients;
};

TEST_F(ServerReadsCrmTest, AddressesSavedForAChosenDepartmentReachItsUsersAtTheirNextLogin) {
    {
        TfrmSerManage form(Crm(QStringLiteral("admin"), 99, QString()));
        ASSERT_NE(form.DeptBox(), nullptr);
        form.open();
        // The box keeps the department ID as item data, so the lookup does not depend on the
        // displayed name. findData gives -1 for an unknown ID, hence the check before the index is
        // used.
        const int dept = form.DeptBox()->findData(QStringLiteral("0002"));
        ASSERT_GE(dept, 0);
        form.DeptBox()->setCurrentIndex(dept);
        form.QuotationEdit()->setText(QStringLiteral("http://quotes.dept2.example/"));
        form.ResearchEdit()->setText(QStringLiteral("http://research.dept2.example/"));
        form.KnowledgeEdit()->setText(QStringLiteral("http://wiki.dept2.example/"));
        form.ActivitiesEdit()->setText(QStringLiteral("https://events.dept2.example/"));
        form.OkButton()->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << FBoxes.join(QLatin1Char('|')).toStdString();
    }
    TProbeClient& customer = LoggedIn(QStringLiteral("customer03"));
    // Compares the whole list, so the order counts as well: quotation, research, knowledge,
    // activities, as they were entered above.
    EXPECT_EQ(customer.Client.MeInfo.ServiceList,
              (QStringList{QStringLiteral("http://quotes.dept2.example/"),
                           QStringLiteral("http://research.dept2.example/"),
                           QStringLiteral("http://wiki.dept2.example/"),
                           QStringLiteral("https://events.dept2.example/")}));
    // Another department keeps its own.
    TProbeClient& other = LoggedIn(QStringLiteral("customer01"));
    EXPECT_FALSE(
        other.Client.MeInfo.ServiceList.contains(QStringLiteral("http://wiki.dept2.example/")));
}

TEST_F(ServerReadsCrmTest, ACourseTimeEditedInTheScheduleIsInTheNextRoomList) {
    // Both times lie on tomorrow's date and on whole minutes, so no fraction of a second can be
    // lost between the editor, the database and the server.
    const QDateTime start(QDate::currentDate().addDays(1), QTime(20, 0));
    const QDateTime end(QDate::currentDate().addDays(1), QTime(21, 30));
    {
        TfTeachTime schedule(Crm(QStringLiteral("admin"), 99, QString()));
        schedule.resize(900, 400);
        schedule.open();
        TChatRoomScheduleModel* model = schedule.Model();
        QTableView* grid = schedule.Grid();
        // Stays -1 when no row has RoomID 3; the row is searched for because the model's sort
        // order is not assumed.
        int row = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->data(model->index(r, model->fieldIndex(QStringLiteral("RoomID")))).toInt() ==
                3)
                row = r;
        ASSERT_GE(row, 0);
        // Typed into the grid's own editors, as a user would.
        for (const auto& [column, when] :
             {std::pair{QStringLiteral("SDate"), start}, std::pair{QStringLiteral("EDate"), end}}) {
            const QModelIndex cell = model->index(row, model->fieldIndex(column));
            grid->setCurrentIndex(cell);
            grid->edit(cell);
            QDateTimeEdit* editor = nullptr;
            // An editor closed in the first pass may still be a hidden child of the viewport until
            // Qt deletes it, so only a visible one counts as the open editor.
            for (QDateTimeEdit* e : grid->viewport()->findChildren<QDateTimeEdit*>())
                if (e->isVisible())
                    editor = e;
            ASSERT_NE(editor, nullptr);
            editor->setDateTime(when);
            // The next cell of the same row: the editor's value goes to the model.
            grid->setCurrentIndex(model->index(row, model->fieldIndex(QStringLiteral("RoomName"))));
        }
        // Leaving the row saves it.
        grid->setCurrentIndex(model->index(row == 0 ? 1 : 0, 1));
        // A clean model shows that leaving the row submitted the change and did not just keep it
        // in memory.
        EXPECT_FALSE(model->isDirty());
        EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(QLatin1Char('|')).toStdString();
    }
    // The server started before the edit; it reads the new times when it
    // lists the rooms.
    TProbeClient& teacher = LoggedIn(QStringLiteral("expert03"));
    ASSERT_TRUE(teacher.SignOn());
    // Points into teacher.Rooms once found, so it must not be used after that container changes.
    const TRoomItem* room = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (const TRoomItem& r : teacher.Rooms)
            if (r.RoomID == 3)
                room = &r;
        return room != nullptr;
    }));
    EXPECT_EQ(room->SVBeginTime, quint32(TRoomItem::WallClockSeconds(start)));
    EXPECT_EQ(room->SVEndTime, quint32(TRoomItem::WallClockSeconds(end)));
    // One minute after the start, 20:01, falls inside the course; one minute after the end, 21:31,
    // falls outside.
    EXPECT_TRUE(room->IsHaveCourseAt(start.addSecs(60)));
    EXPECT_FALSE(room->IsHaveCourseAt(end.addSecs(60)));
}

} // namespace
