/*
 * Fills a list window once on construction and again on each Reload. The rows come from one query
 * keyed by the signed-in operator's ID, and the count in the caption is taken from the same
 * result, so list and title agree.
 */
#include "frmExpertSms.h"

#include <ExpertStore.h>
#include <MessageBoxService.h>
#include <QListWidget>
#include <QVBoxLayout>

TfrmExpertSms::TfrmExpertSms(const TCrmContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window), FCtx(ctx), FList(new QListWidget(this)) {
    setObjectName(QStringLiteral("frmExpertSms"));
    setAttribute(Qt::WA_DeleteOnClose);
    FList->setObjectName(QStringLiteral("lstSubscribers"));
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FList);
    resize(360, 420);
    Reload();
}

void TfrmExpertSms::Reload() {
    QString error;
    const QList<TCrmPickItem> subscribers =
        TExpertRelations(FCtx.Db()).Subscribers(FCtx.SignIn.OperID, &error);
    if (!error.isEmpty()) {
        qWarning("CRM subscribers: %s", qPrintable(error));
        TMessageBoxService::OpenError(this, error, QStringLiteral("错误"));
    }
    // The old rows go even when the query reported an error, so a failed reload leaves no stale
    // names behind.
    FList->clear();
    for (const TCrmPickItem& s : subscribers)
        FList->addItem(s.Name + QStringLiteral("（") + s.ID + QStringLiteral("）"));
    setWindowTitle(QStringLiteral("已订阅短信指令的客户  共：") +
                   QString::number(subscribers.size()) + QStringLiteral("个"));
}
