/*
 * Supplies the follower's side of a relation dialog: the base class shows a list with ticks, and
 * this class says which experts fill it and how the ticks are stored. It adds a context menu that
 * switches the SMS subscription of the current entry. Subscribing writes at once, apart from the
 * saving of ticks, so it relies on what is stored and not only on what is ticked.
 */
#include "frmExpList.h"

#include <MessageBoxService.h>
#include <QAction>
#include <QListWidget>
#include <QMenu>

TfrmExpList::TfrmExpList(const TCrmContext& ctx, const QString& userId, QWidget* parent)
    : TExpertRelationDialog(ctx, userId, parent) {
    setObjectName(QStringLiteral("frmExpList"));
    setWindowTitle(QStringLiteral("专家列表"));
    FSubscribe = new QAction(QStringLiteral("订阅短信指令"), this);
    FUnsubscribe = new QAction(QStringLiteral("取消短信指令"), this);
    connect(FSubscribe, &QAction::triggered, this, [this] { Subscribe(true); });
    connect(FUnsubscribe, &QAction::triggered, this, [this] { Subscribe(false); });
    FList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addActions({FSubscribe, FUnsubscribe});
        menu->popup(FList->viewport()->mapToGlobal(at));
    });
    // A virtual call made in the base constructor would not reach the LoadItems of this class, so
    // the first load has to wait until here.
    Reload();
}

QList<TRelationItem> TfrmExpList::LoadItems(QString* error) const {
    return TExpertRelations(FCtx.Db()).ExpertsOf(FUserId, error);
}

bool TfrmExpList::SaveTicked(const QStringList& ticked, QString* error) const {
    return TExpertRelations(FCtx.Db()).SaveExpertsOf(FUserId, ticked, error);
}

void TfrmExpList::Subscribe(bool on) {
    QListWidgetItem* item = FList->currentItem();
    if (!item)
        return;
    TExpertRelations relations(FCtx.Db());
    QString error;
    // A tick not saved yet is no relation to subscribe through: the
    // subscription lives on the stored relation.
    bool stored = false;
    // The relations are read afresh. An expert ticked a moment ago is Checked but still has
    // Related false, so the request ends in the message below.
    for (const TRelationItem& relation : relations.ExpertsOf(FUserId, &error))
        if (relation.ID == IdOf(item))
            stored = relation.Related;
    if (item->checkState() != Qt::Checked || !stored) {
        TMessageBoxService::OpenInfo(this, QStringLiteral("请选择关联后再订阅短信指令！"));
        return;
    }
    if (!relations.SetSubscription(IdOf(item), FUserId, on, &error)) {
        ShowStatementError(error);
        return;
    }
    // Only this entry's text changes: the other ticks may not be saved yet.
    for (const TRelationItem& relation : relations.ExpertsOf(FUserId, &error))
        if (relation.ID == IdOf(item))
            ShowItem(item, relation);
}
