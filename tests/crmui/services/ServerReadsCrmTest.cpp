// The service dialog and the course schedule write the database a running
// lumora-server reads: what they save reaches the users through the server.
#include "ChatRoomSchedule.h"
#include "CrmContext.h"
#include "CrmDialect.h"
#include "MessageBoxService.h"
#include "ProbeClient.h"
#include "ServerProcess.h"
#include "fTeachTime.h"
#include "frmSerManage.h"

#include <PathInfo.h>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTableView>
#include <QTemporaryDir>
#include <QUuid>
#include <RoomItem.h>
#include <TestSupport.h>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace {

const QString DemoPassword = QStringLiteral("demo123");

class ServerReadsCrmTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.protocol.info=false"));
        ASSERT_TRUE(FDir.isValid());
        PathInfo().SetDataDir(FDir.path());
        PathInfo().SetProgramDir(FDir.path());
        QString error;
        FServer = TServerProcess::StartDemo(FDir.path(), &error);
        ASSERT_TRUE(FServer) << error.toStdString();
        ASSERT_TRUE(FServer->WriteClientOptions());
        TMessageBoxService::SetPresenter([this](QWidget*, const TMessageBoxRequest& request) {
            FBoxes << request.Text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override {
        TMessageBoxService::SetPresenter({});
        FClients.clear();
        if (HasFailure() && FServer)
            std::cerr << "server log:\n" << FServer->Log().toStdString();
        FServer.reset();
        PathInfo().SetDataDir(QString());
        PathInfo().SetProgramDir(QString());
    }

    // The staff member's CRM context on the server's own database, the
    // demo's CRM.
    TCrmContext Crm(const QString& operId, int userType, const QString& dept) {
        const QString name =
            QStringLiteral("services_") + QUuid::createUuid().toString(QUuid::Id128);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(FServer->Database());
        EXPECT_TRUE(db.open());
        TCrmDialect(TCrmEngine::SQLite).PrepareSession(db);
        TCrmContext ctx;
        ctx.Connection = std::make_shared<TCrmConnectionShare>(name);
        ctx.SignIn = {operId, userType, dept};
        ctx.IsSuperAdmin = userType == 99;
        return ctx;
    }
    TProbeClient& LoggedIn(const QString& userId) {
        FClients.push_back(std::make_unique<TProbeClient>(userId, DemoPassword));
        EXPECT_EQ(FClients.back()->Login(), 0) << userId.toStdString();
        return *FClients.back();
    }

    QTemporaryDir FDir;
    std::unique_ptr<TServerProcess> FServer;
    std::vector<std::unique_ptr<TProbeClient>> FClients;
    QStringList FBoxes;
};

TEST_F(ServerReadsCrmTest, AddressesSavedForAChosenDepartmentReachItsUsersAtTheirNextLogin) {
    {
        TfrmSerManage form(Crm(QStringLiteral("admin"), 99, QString()));
        ASSERT_NE(form.DeptBox(), nullptr);
        form.open();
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
    const QDateTime start(QDate::currentDate().addDays(1), QTime(20, 0));
    const QDateTime end(QDate::currentDate().addDays(1), QTime(21, 30));
    {
        TfTeachTime schedule(Crm(QStringLiteral("admin"), 99, QString()));
        schedule.resize(900, 400);
        schedule.open();
        TChatRoomScheduleModel* model = schedule.Model();
        QTableView* grid = schedule.Grid();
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
        EXPECT_FALSE(model->isDirty());
        EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(QLatin1Char('|')).toStdString();
    }
    // The server started before the edit; it reads the new times when it
    // lists the rooms.
    TProbeClient& teacher = LoggedIn(QStringLiteral("expert03"));
    ASSERT_TRUE(teacher.SignOn());
    const TRoomItem* room = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (const TRoomItem& r : teacher.Rooms)
            if (r.RoomID == 3)
                room = &r;
        return room != nullptr;
    }));
    EXPECT_EQ(room->SVBeginTime, quint32(TRoomItem::WallClockSeconds(start)));
    EXPECT_EQ(room->SVEndTime, quint32(TRoomItem::WallClockSeconds(end)));
    EXPECT_TRUE(room->IsHaveCourseAt(start.addSecs(60)));
    EXPECT_FALSE(room->IsHaveCourseAt(end.addSecs(60)));
}

} // namespace
