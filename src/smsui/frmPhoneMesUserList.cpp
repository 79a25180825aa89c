/*
 * Builds the picker dialog around a TSmsPickModel shown in a tree view. The rows move into the
 * model in the constructor, and the marks live there until the OK button reads them and emits them
 * as receivers. The dialog does not touch a receiver list itself; that is left to whoever connects
 * to Chosen. Cancel closes it without emitting.
 */
#include "frmPhoneMesUserList.h"

#include "SmsPickModel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TfrmPhoneMesUserList::TfrmPhoneMesUserList(QList<TSmsPickRow> rows, int viewerUserType,
                                           QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("用户列表"));
    setSizeGripEnabled(true);
    resize(420, 400);

    FModel = new TSmsPickModel(std::move(rows), viewerUserType, this);
    auto* group = new QGroupBox(QStringLiteral("选择接收者"), this);
    FView = new QTreeView(group);
    FView->setRootIsDecorated(false);
    // Equal rows let the view lay out thousands of contacts without asking
    // each row for its height.
    FView->setUniformRowHeights(true);
    FView->setAllColumnsShowFocus(true);
    FView->setModel(FModel);
    FView->header()->setStretchLastSection(true);
    FView->setColumnWidth(0, 130);
    FView->setColumnWidth(1, 110);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(FView);

    FSelectAll = new QCheckBox(QStringLiteral("全选"), this);
    FOk = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    FOk->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FSelectAll);
    buttons->addStretch();
    buttons->addWidget(FOk);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // This link runs one way: the box sets every row, but unchecking a single row leaves the box
    // as it is.
    connect(FSelectAll, &QCheckBox::toggled, FModel, &TSmsPickModel::SetAllChecked);
    // The signal goes out before accept(), so directly connected slots have run by the time the
    // dialog finishes.
    connect(FOk, &QPushButton::clicked, this, [this] {
        emit Chosen(FModel->CheckedReceivers());
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
