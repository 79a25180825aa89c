/*
 * Edits the four service addresses of one department. DeptID tells which one: the picked entry for
 * a super administrator, otherwise the signed-in user's own. LoadRow fills the fields from that
 * department's row and runs at construction, on every change of the picker and when
 * ShowAddressesInUse supplies fallback values. Save checks all fields, writes the row, tells
 * listeners if the user's own department was changed, and closes.
 */
#include "frmSerManage.h"

#include "CrmPickers.h"
#include "DeptServiceStore.h"
#include "MessageBoxService.h"

#include <QComboBox>
#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSerManage::TfrmSerManage(const TCrmContext& ctx, QWidget* parent)
    : QDialog(parent), FCtx(ctx), FQuotation(new QLineEdit(this)), FResearch(new QLineEdit(this)),
      FKnowledge(new QLineEdit(this)), FActivities(new QLineEdit(this)),
      FOk(new QPushButton(QStringLiteral("确定"), this)) {
    setWindowTitle(QStringLiteral("服务管理"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    setMinimumWidth(480);

    auto* form = new QFormLayout;
    // FDept stays null for everyone else, and DeptID and Save use that null to tell the two cases
    // apart.
    if (FCtx.IsSuperAdmin) {
        FDept = new QComboBox(this);
        FDept->setObjectName(QStringLiteral("DeptBox"));
        QString error;
        const QList<TCrmPickItem> depts = CrmDeptChoices(FCtx.Db(), &error);
        if (!error.isEmpty())
            ShowStatementError(error);
        // The text joins ID and name, such as "12  Sales" for ID 12, or is the bare ID when there
        // is no name. The ID alone goes in as item data, which DeptID reads.
        for (const TCrmPickItem& dept : depts)
            FDept->addItem(dept.Name.isEmpty() ? dept.ID
                                               : dept.ID + QStringLiteral("  ") + dept.Name,
                           dept.ID);
        // findData gives -1 when the user's department isn't in the list; the picker then stays on
        // its first entry.
        const int own = FDept->findData(FCtx.SignIn.DeptID);
        if (own >= 0)
            FDept->setCurrentIndex(own);
        form->addRow(QStringLiteral("所属部门"), FDept);
        // Connected after the initial selection, so filling the picker doesn't query the database;
        // the constructor's final LoadRow does that once.
        connect(FDept, &QComboBox::currentIndexChanged, this, &TfrmSerManage::LoadRow);
    }
    const std::pair<const char*, QLineEdit*> fields[] = {
        {"我的行情", FQuotation},
        {"我的研究", FResearch},
        {"我的百科", FKnowledge},
        {"我的活动", FActivities},
    };
    // The captions are narrow strings, hence the conversion from UTF-8.
    for (const auto& [caption, edit] : fields) {
        edit->setMaxLength(kDeptServiceAddressLength);
        edit->setPlaceholderText(QStringLiteral("http://"));
        form->addRow(QString::fromUtf8(caption), edit);
    }

    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    FOk->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FOk);
    buttons->addWidget(cancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addLayout(buttons);

    connect(FOk, &QPushButton::clicked, this, &TfrmSerManage::Save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadRow();
}

QString TfrmSerManage::DeptID() const {
    if (FDept)
        return FDept->currentData().toString();
    return FCtx.SignIn.DeptID;
}

// Replaces the text of all four fields, so anything typed but not saved is lost when the
// department changes.
void TfrmSerManage::LoadRow() {
    QString error;
    const std::optional<TDeptServices> row =
        TDeptServiceStore(FCtx.Db(), FCtx.Dialect()).Load(DeptID(), &error);
    // No value means the read failed. A department with no addresses comes back as a value with
    // four empty strings, which is handled below.
    if (!row) {
        ShowStatementError(error);
        return;
    }
    TDeptServices shown = *row;
    // One filled address is enough to show the row as it stands; the fallback never mixes into it.
    // It also never appears for another department, whose users don't use these addresses.
    if (shown == TDeptServices{} && FInUse && DeptID() == FCtx.SignIn.DeptID)
        shown = *FInUse;
    FQuotation->setText(shown.Quotation);
    FResearch->setText(shown.Research);
    FKnowledge->setText(shown.Knowledge);
    FActivities->setText(shown.Activities);
}

// Reloads the fields at once, so it belongs before the user starts typing.
void TfrmSerManage::ShowAddressesInUse(const TDeptServices& inUse) {
    FInUse = inUse;
    LoadRow();
}

void TfrmSerManage::Save() {
    const QString dept = DeptID();
    // Can happen when the picker has no entry or the signed-in user has no department.
    if (dept.isEmpty()) {
        TMessageBoxService::OpenError(this, QStringLiteral("请选择所属部门！"));
        if (FDept)
            FDept->setFocus();
        return;
    }
    const std::pair<const char*, QLineEdit*> fields[] = {
        {"我的行情", FQuotation},
        {"我的研究", FResearch},
        {"我的百科", FKnowledge},
        {"我的活动", FActivities},
    };
    // Stops at the first bad address in field order and selects it for retyping. Nothing is
    // written until all four have passed.
    for (const auto& [caption, edit] : fields) {
        const QString problem = DeptServiceAddressProblem(QString::fromUtf8(caption), edit->text());
        if (!problem.isEmpty()) {
            TMessageBoxService::OpenError(this, problem);
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    // Filled by position: all members are strings, so a swapped pair would compile and store
    // addresses under the wrong service.
    const TDeptServices services{FQuotation->text().trimmed(), FResearch->text().trimmed(),
                                 FKnowledge->text().trimmed(), FActivities->text().trimmed()};
    QString error;
    if (!TDeptServiceStore(FCtx.Db(), FCtx.Dialect()).Save(dept, services, &error)) {
        ShowStatementError(error);
        return;
    }
    // Another department's addresses reach its users at their next login;
    // only the user's own take effect in his pages now.
    if (!FCtx.SignIn.DeptID.isEmpty() && dept == FCtx.SignIn.DeptID)
        emit AddressesSaved(services.Quotation, services.Research, services.Knowledge,
                            services.Activities);
    // Reached only after a successful write; every earlier return keeps the dialog and its
    // entries.
    accept();
}

void TfrmSerManage::ShowStatementError(const QString& error) {
    qWarning("CRM service addresses: %s", qPrintable(error));
    TMessageBoxService::OpenError(this, error, QStringLiteral("错误"));
}
