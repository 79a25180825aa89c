/*
 * Builds a check list from the goods rows, ticks the ones named in a code string and turns the
 * ticks back into such a string. FResult starts as the caller's codes and is replaced only in the
 * confirm handler, so leaving any other way hands the input back untouched. PickGoods wraps the
 * exchange in one blocking call.
 */
#include "frmGoods.h"

#include "CrmGoodsTable.h"
#include "MessageBoxService.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Codes compare like module rights: split at commas and blanks, any case.
QSet<QString> CodeSet(const QString& codes) {
    // A set, so repeated codes collapse and their order is lost: "IF, if cu" gives "if" and "cu".
    QSet<QString> set;
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (const QString& code : codes.split(separators, Qt::SkipEmptyParts))
        set.insert(code.toLower());
    return set;
}

} // namespace

TfrmGoods::TfrmGoods(const TCrmContext& ctx, const QString& codes, QWidget* parent)
    : QDialog(parent), FCtx(ctx), FResult(codes) {
    setWindowTitle(QStringLiteral("交易品种"));
    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("goodsList"));
    FList->setRootIsDecorated(false);
    FList->setHeaderLabels(
        {QStringLiteral("品种代码"), QStringLiteral("品种名称"), QStringLiteral("交易所")});
    FList->header()->setDefaultAlignment(Qt::AlignCenter);

    QString error;
    const QList<TCrmGoodsRow> rows = CrmLoadGoodsRows(FCtx.Db(), &error);
    if (!error.isEmpty()) {
        qWarning() << "goods picker:" << error;
        TMessageBoxService::Open(this, {QStringLiteral("错误"), error, QMessageBox::Critical});
    }
    // A given code that matches no row ticks nothing, so it drops out of the result once the user
    // confirms.
    const QSet<QString> given = CodeSet(codes);
    for (const TCrmGoodsRow& row : rows) {
        auto* item = new QTreeWidgetItem(FList, {row.Code, row.Name, row.Exchange});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, given.contains(row.Code.toLower()) ? Qt::Checked : Qt::Unchecked);
    }

    auto* all = new QPushButton(QStringLiteral("全选"), this);
    auto* none = new QPushButton(QStringLiteral("取消"), this);
    auto* confirm = new QPushButton(QStringLiteral("确认"), this);
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the list would
    // then press one of them.
    for (QPushButton* b : {all, none, confirm, exit})
        b->setAutoDefault(false);
    connect(all, &QPushButton::clicked, this, [this] { CheckAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { CheckAll(false); });
    connect(confirm, &QPushButton::clicked, this, [this] {
        FResult = CheckedCodes();
        accept();
    });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FList);
    layout->addLayout(buttons);
    resize(460, 480);
}

QString TfrmGoods::CheckedCodes() const {
    // Codes go out in the spelling of the goods table, not of the caller: given "if" and a row
    // "IF", confirming returns "IF". With nothing checked the result is an empty string.
    QStringList codes;
    for (int i = 0; i < FList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = FList->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            codes << item->text(0);
    }
    return codes.join(QLatin1Char(','));
}

void TfrmGoods::CheckAll(bool checked) {
    for (int i = 0; i < FList->topLevelItemCount(); ++i)
        FList->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

QString PickGoods(const TCrmContext& ctx, const QString& codes, QWidget* parent) {
    TfrmGoods picker(ctx, codes, parent);
    // The return code of exec() isn't needed, because Codes() already differs between confirming
    // and leaving.
    picker.exec();
    return picker.Codes();
}
