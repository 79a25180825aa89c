#include "frmUserList.h"

#include "RoomDialogs.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <RoomAdminRules.h>
#include <ZelAppClient.h>

namespace {
constexpr int ItemHeight = 17;
constexpr int ColumnWidth = 140;
} // namespace

TfrmUserList::TfrmUserList(TZelAppClient& client, TListKind kind, QWidget* parent)
    : QDialog(parent), FClient(client), FKind(kind) {
    setWindowTitle(kind == BackList ? QStringLiteral("黑名单列表") : QStringLiteral("助理列表"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    // Two columns of tick boxes, filled row by row.
    CheckList = new QListWidget(this);
    CheckList->setFlow(QListView::LeftToRight);
    CheckList->setWrapping(true);
    CheckList->setResizeMode(QListView::Adjust);
    CheckList->setUniformItemSizes(true);
    CheckList->setGridSize(QSize(ColumnWidth, ItemHeight));
    CheckList->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(CheckList, 1);

    layout->addLayout(OkCancelRow(this, BtnOk, BtnCancle));
    resize(2 * ColumnWidth + 60, 260);

    connect(BtnOk, &QPushButton::clicked, this, &TfrmUserList::DoOk);
    connect(BtnCancle, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmUserList::Prepare(int roomId, const QString& deptId, const QString& list) {
    FRoomID = roomId;
    FDeptID = deptId;
    FList = list;
    CheckList->clear();
    for (const QString& id : BarListEntries(list)) {
        // User IDs come from peers: shown as plain item text, never markup.
        auto* item = new QListWidgetItem(id, CheckList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Checked);
        item->setSizeHint(QSize(ColumnWidth, ItemHeight));
    }
}

void TfrmUserList::DoOk() {
    QList<TListEntry> entries;
    for (int i = 0; i < CheckList->count(); ++i) {
        const QListWidgetItem* item = CheckList->item(i);
        entries.append({item->text(), item->checkState() == Qt::Checked});
    }
    if (const std::optional<QString> text = EncodeCheckedList(entries)) {
        if (FKind == BackList)
            FClient.ChageBackList(FRoomID, *text, FDeptID);
        else
            FClient.ChageAssistant(FRoomID, *text, FDeptID);
    }
    accept();
}
