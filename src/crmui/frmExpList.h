#pragma once

#include "ExpertRelationDialog.h"

class QAction;

// "专家列表": the experts of a follower (a customer or CTA-IB agent) among
// all experts of his department, with the follower's SMS subscription to
// each. "订阅短信指令" / "取消短信指令" on the selected expert need a
// stored relation.
class TfrmExpList : public TExpertRelationDialog {
    Q_OBJECT
public:
    TfrmExpList(const TCrmContext& ctx, const QString& userId, QWidget* parent = nullptr);

    void Subscribe(bool on);
    QAction* SubscribeAction() const { return FSubscribe; }
    QAction* UnsubscribeAction() const { return FUnsubscribe; }

protected:
    QList<TRelationItem> LoadItems(QString* error) const override;
    bool SaveTicked(const QStringList& ticked, QString* error) const override;

private:
    QAction* FSubscribe = nullptr;
    QAction* FUnsubscribe = nullptr;
};
