/*
 * Shows one user's relations as a check list and hands the ticked IDs to a subclass to store. The
 * subclass supplies LoadItems and SaveTicked, and Reload has to run from its constructor, since
 * those calls are still pure virtual while the base is being built. Each entry carries its
 * relation's ID in item data, which Ticked reads back when Save collects the choice. A failed load
 * or save goes through ShowStatementError.
 */
#include "ExpertRelationDialog.h"

#include <MessageBoxService.h>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* AddButton(const QString& text, const QString& name, QWidget* parent,
                       QHBoxLayout* row) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Without this a QDialog makes its buttons auto-default, and Enter could press one of them.
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

} // namespace

TExpertRelationDialog::TExpertRelationDialog(const TCrmContext& ctx, QString userId,
                                             QWidget* parent)
    : QDialog(parent), FCtx(ctx), FUserId(std::move(userId)), FList(new QListWidget(this)) {
    FList->setObjectName(QStringLiteral("lstRelations"));
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FList, 1);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    connect(AddButton(QStringLiteral("全选"), QStringLiteral("btnAll"), this, row),
            &QPushButton::clicked, this, [this] { TickAll(true); });
    connect(AddButton(QStringLiteral("取消"), QStringLiteral("btnNone"), this, row),
            &QPushButton::clicked, this, [this] { TickAll(false); });
    row->addStretch();
    connect(AddButton(QStringLiteral("保存"), QStringLiteral("btnSave"), this, row),
            &QPushButton::clicked, this, &TExpertRelationDialog::Save);
    connect(AddButton(QStringLiteral("退出"), QStringLiteral("btnExit"), this, row),
            &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 480);
}

QString TExpertRelationDialog::IdOf(const QListWidgetItem* item) {
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// The ID goes under Qt::UserRole, where IdOf looks for it; the SMS flag sits one role above. The
// check state is left to Reload.
void TExpertRelationDialog::ShowItem(QListWidgetItem* item, const TRelationItem& relation) {
    item->setText(relation.Text());
    item->setData(Qt::UserRole, relation.ID);
    item->setData(Qt::UserRole + 1, relation.GetSms);
}

void TExpertRelationDialog::Reload() {
    QString error;
    const QList<TRelationItem> items = LoadItems(&error);
    if (!error.isEmpty())
        ShowStatementError(error);
    // Cleared after a failed read too, so the list then holds just what LoadItems returned, not
    // the old entries.
    FList->clear();
    for (const TRelationItem& relation : items) {
        auto* item = new QListWidgetItem(FList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        ShowItem(item, relation);
        item->setCheckState(relation.Related ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList TExpertRelationDialog::Ticked() const {
    QStringList ids;
    for (int i = 0; i < FList->count(); ++i)
        if (FList->item(i)->checkState() == Qt::Checked)
            ids << IdOf(FList->item(i));
    return ids;
}

void TExpertRelationDialog::TickAll(bool ticked) {
    for (int i = 0; i < FList->count(); ++i)
        FList->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TExpertRelationDialog::Save() {
    QString error;
    // A failed save leaves the dialog open with its ticks, so the user can try again or leave.
    if (!SaveTicked(Ticked(), &error)) {
        ShowStatementError(error);
        return;
    }
    // Emitted before the dialog closes, and not at all when saving failed.
    emit Saved();
    accept();
}

void TExpertRelationDialog::ShowStatementError(const QString& error) {
    qWarning("CRM relations: %s", qPrintable(error));
    TMessageBoxService::OpenError(this, error, QStringLiteral("错误"));
}
