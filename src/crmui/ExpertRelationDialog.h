#pragma once

#include "CrmContext.h"

#include <ExpertStore.h>
#include <QDialog>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class QPushButton;

// A check-box list of the relations of one user (the follower's experts or
// the expert's followers) with "全选", "取消" (untick all), "保存" and "退出".
// "保存" keeps the relations that stay as they are, SMS subscriptions
// included, and closes.
class TExpertRelationDialog : public QDialog {
    Q_OBJECT
public:
    QListWidget* List() const { return FList; }
    // The IDs of the ticked entries, in list order.
    QStringList Ticked() const;
    void TickAll(bool ticked);
    void Save();
    // Reads the list again (ticks as stored).
    void Reload();

signals:
    void Saved();

protected:
    TExpertRelationDialog(const TCrmContext& ctx, QString userId, QWidget* parent);

    virtual QList<TRelationItem> LoadItems(QString* error) const = 0;
    virtual bool SaveTicked(const QStringList& ticked, QString* error) const = 0;

    static QString IdOf(const QListWidgetItem* item);
    // Shows the entry's subscription as stored.
    static void ShowItem(QListWidgetItem* item, const TRelationItem& relation);
    void ShowStatementError(const QString& error);

    TCrmContext FCtx;
    QString FUserId;
    QListWidget* FList = nullptr;
};
