/*
 * Tests the dialog in which a department's four service addresses are edited, from opening it to
 * the stored row and the signal that reports the new addresses. A test builds the form for a user,
 * fills its fields, clicks OK, and then compares three things: the row in T_DeptService, the
 * AddressesSaved signal and the message boxes. The form takes its department from the user's
 * context, except for a super administrator, who picks one in the form. Rows are read back with
 * plain SQL, so the check does not rest on the code that saved them.
 */
#include "../dialogs/CrmDialogFixture.h"
#include "DeptServiceStore.h"
#include "frmSerManage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace {

class SerManageTest : public TCrmDialogFixture {
protected:
    // Adds three departments and no addresses, so each test starts with none of them having a row.
    void SetUp() override {
        TCrmDialogFixture::SetUp();
        // A skip or a fatal failure in the base SetUp() returns only from that function, so it is
        // checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const QVariantList& d : {QVariantList{QStringLiteral("D001"), QStringLiteral("一部")},
                                      QVariantList{QStringLiteral("D002"), QStringLiteral("二部")},
                                      QVariantList{QStringLiteral("HQ"), QStringLiteral("总部")}})
            ASSERT_TRUE(FDb->Exec(
                QStringLiteral("INSERT INTO t_dept (DeptID, DeptName) VALUES (?, ?)"), d));
    }
    // Empty when the department has no row, which differs from a row whose addresses are all
    // empty. Comparing the result with a TDeptServices therefore also checks that the row exists.
    std::optional<TDeptServices> Row(const QString& dept) {
        QSqlQuery q = Run(QStringLiteral("SELECT Quotation, Research, Knowledge, Activities "
                                         "FROM T_DeptService WHERE DeptID = ?"),
                          {dept});
        if (!q.next())
            return std::nullopt;
        return TDeptServices{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString()};
    }
    // Overwrites all four fields, including whatever the form loaded by itself.
    static void Fill(TfrmSerManage& form, const TDeptServices& s) {
        form.QuotationEdit()->setText(s.Quotation);
        form.ResearchEdit()->setText(s.Research);
        form.KnowledgeEdit()->setText(s.Knowledge);
        form.ActivitiesEdit()->setText(s.Activities);
    }
};

TEST_P(SerManageTest, ADepartmentWithoutARowGetsOneAndTheUserTakesTheAddressesAtOnce) {
    TfrmSerManage form(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("服务管理"));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.DeptBox(), nullptr); // only a super administrator chooses
    EXPECT_TRUE(form.KnowledgeEdit()->text().isEmpty());
    // The spy must exist before OK is clicked, as it records only signals sent after its creation.
    QSignalSpy saved(&form, &TfrmSerManage::AddressesSaved);
    // open() shows the dialog and returns at once, so the test can go on to fill it.
    form.open();
    const TDeptServices typed{QStringLiteral("http://q.d1/"), QStringLiteral("http://r.d1/"),
                              QStringLiteral("https://k.d1/wiki"), QStringLiteral("http://a.d1/")};
    Fill(form, typed);
    form.OkButton()->click();

    EXPECT_EQ(Row(QStringLiteral("D001")), typed);
    // Stops the test when nothing was sent, because the next check reads the first signal.
    ASSERT_EQ(saved.count(), 1);
    // The signal carries the addresses in the order quotation, research, knowledge, activities.
    EXPECT_EQ(saved.at(0),
              (QVariantList{typed.Quotation, typed.Research, typed.Knowledge, typed.Activities}));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(FBoxes.isEmpty()) << BoxTexts().join(QLatin1Char('|')).toStdString();

    // Opened again, it shows what was saved.
    TfrmSerManage again(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")));
    EXPECT_EQ(again.ActivitiesEdit()->text(), typed.Activities);
}

// A department without addresses of its own uses the service's: the dialog
// starts from those, so saving one changed address keeps the other three.
TEST_P(SerManageTest, TheAddressesInUseAreTheStartingPointUntilTheDepartmentHasItsOwn) {
    const TDeptServices inUse{QStringLiteral("http://q.all/"), QStringLiteral("http://r.all/"),
                              QStringLiteral("http://k.all/"), QStringLiteral("http://a.all/")};
    TfrmSerManage form(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")));
    // Called after construction, when the form already knows whether the department has a row.
    // Here it has none, so the given addresses fill the fields.
    form.ShowAddressesInUse(inUse);
    EXPECT_EQ(form.QuotationEdit()->text(), inUse.Quotation);
    form.KnowledgeEdit()->setText(QStringLiteral("https://k.d1/"));
    form.OkButton()->click();
    // One address was typed, but all four are stored: the other three are copied into the
    // department's own row.
    EXPECT_EQ(Row(QStringLiteral("D001")),
              (TDeptServices{inUse.Quotation, inUse.Research, QStringLiteral("https://k.d1/"),
                             inUse.Activities}));

    // Once the department has its own, they are what the dialog shows.
    TfrmSerManage again(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")));
    // Passes empty addresses on purpose: if they were applied over the department's own row, the
    // fields checked below would be blank.
    again.ShowAddressesInUse(TDeptServices{});
    EXPECT_EQ(again.KnowledgeEdit()->text(), QStringLiteral("https://k.d1/"));
    EXPECT_EQ(again.QuotationEdit()->text(), inUse.Quotation);
}

// The user's own department is empty here, so the target can come only from the picker. D002
// already has a row with two empty addresses, which shows loading and updating in one run.
TEST_P(SerManageTest, ASuperAdministratorSavesForTheChosenDepartment) {
    TDeptServiceStore(FDb->Db(), FDb->Dialect())
        .Save(QStringLiteral("D002"), {QStringLiteral("http://old.d2/"), QString(),
                                       QStringLiteral("http://k.d2/"), QString()});
    TfrmSerManage form(Context(QStringLiteral("root"), 99, QString()));
    ASSERT_NE(form.DeptBox(), nullptr);
    QSignalSpy saved(&form, &TfrmSerManage::AddressesSaved);
    form.open();
    // Changing the picker loads that department's row into the fields, so it has to come before
    // any typing.
    form.DeptBox()->setCurrentIndex(form.DeptBox()->findData(QStringLiteral("D002")));
    ASSERT_EQ(form.DeptID(), QStringLiteral("D002"));
    // The chosen department's row is shown.
    EXPECT_EQ(form.QuotationEdit()->text(), QStringLiteral("http://old.d2/"));
    EXPECT_EQ(form.KnowledgeEdit()->text(), QStringLiteral("http://k.d2/"));
    form.QuotationEdit()->setText(QStringLiteral("http://new.d2/"));
    form.ActivitiesEdit()->setText(QStringLiteral("http://a.d2/"));
    form.OkButton()->click();

    // Quotation is replaced, activities is added, knowledge is kept from the loaded row and
    // research stays empty.
    EXPECT_EQ(Row(QStringLiteral("D002")),
              (TDeptServices{QStringLiteral("http://new.d2/"), QString(),
                             QStringLiteral("http://k.d2/"), QStringLiteral("http://a.d2/")}));
    // Never under an empty department, and no other department touched.
    EXPECT_EQ(Column(QStringLiteral("SELECT DeptID FROM T_DeptService ORDER BY DeptID"), {}),
              QStringList{QStringLiteral("D002")});
    // Not his own department: his own pages keep their addresses.
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// Each case spoils one field and leaves the other three valid, so the service named in the message
// must be the one at fault. The cases cover three schemes other than http and https, and an
// address with no scheme at all.
TEST_P(SerManageTest, ABadAddressIsRefusedWithItsServiceNamedAndNothingIsSaved) {
    struct TCase {
        int Field;
        const char* Address;
        const char* Caption;
    };
    const TCase cases[] = {
        {0, "javascript:alert(document.cookie)", "我的行情"},
        {1, "file:///etc/passwd", "我的研究"},
        {2, "www.example.com/wiki", "我的百科"},
        {3, "ftp://files.example.com/", "我的活动"},
    };
    for (const TCase& c : cases) {
        // Cleared for each case, so that exactly one message is expected every time.
        FBoxes.clear();
        TfrmSerManage form(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")));
        QSignalSpy saved(&form, &TfrmSerManage::AddressesSaved);
        form.open();
        Fill(form, {QStringLiteral("http://q/"), QStringLiteral("http://r/"),
                    QStringLiteral("http://k/"), QStringLiteral("http://a/")});
        // In the order that Field counts: 2, for example, is the knowledge field, named 我的百科 in
        // the message.
        QLineEdit* edits[] = {form.QuotationEdit(), form.ResearchEdit(), form.KnowledgeEdit(),
                              form.ActivitiesEdit()};
        edits[c.Field]->setText(QString::fromUtf8(c.Address));
        form.OkButton()->click();

        ASSERT_EQ(FBoxes.size(), 1) << c.Address;
        EXPECT_TRUE(FBoxes.at(0).Text.contains(QString::fromUtf8(c.Caption)))
            << FBoxes.at(0).Text.toStdString();
        EXPECT_TRUE(FBoxes.at(0).Text.contains(QStringLiteral("http://"))) << c.Address;
        // One bad address holds back the three good ones as well, so no row appears, and the next
        // case again starts without one.
        EXPECT_FALSE(Row(QStringLiteral("D001"))) << c.Address;
        EXPECT_EQ(saved.count(), 0);
        EXPECT_TRUE(form.isVisible()) << "the dialog stays open to mend the address";
    }
}

// An empty field is not checked as an address: it is stored as empty and raises no message, even
// when only one of the four is filled in.
TEST_P(SerManageTest, EmptyAddressesAreAllowed) {
    TfrmSerManage form(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")));
    form.open();
    form.KnowledgeEdit()->setText(QStringLiteral("http://k/"));
    form.OkButton()->click();
    EXPECT_TRUE(FBoxes.isEmpty()) << BoxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Row(QStringLiteral("D001")),
              (TDeptServices{QString(), QString(), QStringLiteral("http://k/"), QString()}));
}

CRM_DIALOG_ENGINES(SerManageTest);

} // namespace
