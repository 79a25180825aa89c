#pragma once

#include "ExpertRelationDialog.h"

// "关联用户": the followers of an expert among the customers and CTA-IB
// agents of his department, with each one's SMS subscription.
class TfrmCantCust : public TExpertRelationDialog {
    Q_OBJECT
public:
    TfrmCantCust(const TCrmContext& ctx, const QString& expertId, QWidget* parent = nullptr);

protected:
    QList<TRelationItem> LoadItems(QString* error) const override;
    bool SaveTicked(const QStringList& ticked, QString* error) const override;
};
