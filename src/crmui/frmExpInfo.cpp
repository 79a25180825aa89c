/*
 * Builds a read-only profile dialog entirely in the constructor: one expert's record is loaded
 * once, its codes are turned into words, and the texts go into labels. Each label is also kept in
 * a hash under its caption, which is how a field's text is read back later. Nothing is written to
 * the database, and the dialog does not follow later changes to the record.
 */
#include "frmExpInfo.h"

#include <CrmLookups.h>
#include <ExpertStore.h>
#include <MessageBoxService.h>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmExpInfo::TfrmExpInfo(const TCrmContext& ctx, const TExpertPhotoPlace& place, qint64 no,
                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmExpInfo"));
    setWindowTitle(QStringLiteral("专家信息"));
    const TExpertStore store(ctx.Db(), ctx.Dialect());
    QString error;
    // When no record comes back, an empty one stands in for it, so the dialog is still built with
    // blank fields behind the error box.
    const TExpertRecord record = store.Load(no, &error).value_or(TExpertRecord{});
    if (!error.isEmpty()) {
        qWarning("CRM expert: %s", qPrintable(error));
        TMessageBoxService::OpenError(this, error, QStringLiteral("错误"));
    }
    auto value = [&](const char* column) { return record.Value(QLatin1String(column)); };

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    auto* profile = new QWidget(tabs);
    auto* columns = new QHBoxLayout(profile);
    auto* form = new QFormLayout;
    columns->addLayout(form, 1);
    // The caption is both the visible row title and the key in FFields, so it must be unique: a
    // second row with the same caption would replace the first in the hash.
    auto add = [&](const QString& caption, const QString& text) {
        auto* label = new QLabel(profile);
        // Stored texts are shown as they are, never as markup.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, label);
        FFields.insert(caption, label);
    };
    QString goodsError;
    add(QStringLiteral("昵称"), store.NickName(record));
    add(QStringLiteral("姓名"), value("ExpName").toString());
    add(QStringLiteral("性别"), SexToText(value("Sex")));
    // An expert without a stored age gets a blank row instead of a converted null.
    add(QStringLiteral("年龄"), value("Age").isNull() ? QString() : value("Age").toString());
    add(QStringLiteral("交易手法"), TradeMethodToText(value("TradeMethod")));
    add(QStringLiteral("交易品种"),
        GoodsCodesToNames(CrmLoadGoods(ctx.Db(), &goodsError), value("TradeGoods").toString()));
    add(QStringLiteral("简介"), value("Intro").toString());

    auto* right = new QVBoxLayout;
    FPreview = new TExpertPhotoView(profile);
    FPreview->setObjectName(QStringLiteral("photo"));
    FPreview->ShowUrl(place.PhotoUrl(value("Photo").toString()));
    right->addWidget(FPreview);
    FCard = new QLabel(profile);
    FCard->setObjectName(QStringLiteral("lblCard"));
    FCard->setTextFormat(Qt::PlainText);
    const QString card = value("ExpCard").toString().trimmed();
    FCard->setText(QStringLiteral("从业资格证号：") + card);
    // The test is on the trimmed number, not on the label's text, which is never empty because of
    // its prefix.
    FCard->setVisible(!card.isEmpty());
    right->addWidget(FCard);
    right->addStretch();
    columns->addLayout(right);
    tabs->addTab(profile, QStringLiteral("专家信息"));
    tabs->addTab(new QWidget(tabs), QStringLiteral("我的互动区"));

    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    resize(520, 360);
}

QString TfrmExpInfo::FieldText(const QString& caption) const {
    const QLabel* label = FFields.value(caption);
    // An unknown caption yields a null pointer from the hash and so an empty string, the same
    // answer as for a blank field.
    return label ? label->text() : QString();
}
