/*
 * Fills the relation dialog with an expert's followers and saves the ticked ones through
 * TExpertRelations.
 */
#include "frmCantCust.h"

TfrmCantCust::TfrmCantCust(const TCrmContext& ctx, const QString& expertId, QWidget* parent)
    : TExpertRelationDialog(ctx, expertId, parent) {
    setObjectName(QStringLiteral("frmCantCust"));
    setWindowTitle(QStringLiteral("关联用户"));
    // Called here, where LoadItems already resolves to this class.
    Reload();
}

QList<TRelationItem> TfrmCantCust::LoadItems(QString* error) const {
    return TExpertRelations(FCtx.Db()).FollowersOf(FUserId, error);
}

bool TfrmCantCust::SaveTicked(const QStringList& ticked, QString* error) const {
    return TExpertRelations(FCtx.Db()).SaveFollowersOf(FUserId, ticked, error);
}
