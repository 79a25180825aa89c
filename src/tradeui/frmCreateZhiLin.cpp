#include "frmCreateZhiLin.h"

#include "GoodsLookup.h"

#include <MessageBoxService.h>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <TradeFieldRules.h>

namespace {

QLabel* FieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f(QStringLiteral("黑体"));
    f.setPixelSize(16);
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

TfrmCreateZhiLin::TfrmCreateZhiLin(const QString& dictionaryFile, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("创建交易指令"));
    setObjectName(QStringLiteral("frmCreateZhiLin"));
    setWindowModality(Qt::ApplicationModal);

    dblcGoods = new TGoodsLookup(this);
    dblcGoods->setObjectName(QStringLiteral("dblcGoods"));
    edGoods = new QLineEdit(this);
    edGoods->setObjectName(QStringLiteral("edGoods"));
    edGoods->setReadOnly(true);
    edGoods->setFocusPolicy(Qt::NoFocus);
    QFont nameFont(QStringLiteral("微软雅黑"));
    nameFont.setPixelSize(17);
    nameFont.setBold(true);
    edGoods->setFont(nameFont);
    // The colour 14607076 (0x00DEE2E4 as blue-green-red).
    QPalette grey = edGoods->palette();
    grey.setColor(QPalette::Base, QColor(0xE4, 0xE2, 0xDE));
    edGoods->setPalette(grey);

    // Digits only: a price or contract with a blank or a letter would break
    // the hidden string's pairs, and pasted text must not get past either.
    auto* digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    const auto edit = [this, digits](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(10);
        e->setValidator(digits);
        e->installEventFilter(this);
        return e;
    };
    EdtHeYue = edit("EdtHeYue");
    EdtJin = edit("EdtJin");
    EdtSun = edit("EdtSun");
    EdtYing = edit("EdtYing");

    BtnCreate = new QPushButton(QStringLiteral("生成"), this);
    BtnCreate->setObjectName(QStringLiteral("BtnCreate"));
    BtnClose = new QPushButton(QStringLiteral("取消"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnCreate->setAutoDefault(false);
    BtnClose->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(FieldLabel(QStringLiteral("交易品种"), this), dblcGoods);
    form->addRow(QString(), edGoods);
    form->addRow(FieldLabel(QStringLiteral("交易合约"), this), EdtHeYue);
    form->addRow(FieldLabel(QStringLiteral("进场点"), this), EdtJin);
    form->addRow(FieldLabel(QStringLiteral("止损点"), this), EdtSun);
    form->addRow(FieldLabel(QStringLiteral("止盈点"), this), EdtYing);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnCreate);
    buttons->addWidget(BtnClose);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addLayout(buttons);

    connect(dblcGoods, &TGoodsLookup::GoodsChosen, this, [this](const TGoodsRow& row) {
        edGoods->setText(row.Type);
        FUnit = row.Unit;
    });
    connect(BtnCreate, &QPushButton::clicked, this, [this] {
        FIsOk = true;
        accept();
    });
    connect(BtnClose, &QPushButton::clicked, this, [this] {
        FIsOk = false;
        reject();
    });
    connect(this, &QDialog::finished, this, &TfrmCreateZhiLin::Deliver);

    QString error;
    const auto dictionary = TGoodsDictionary::Open(dictionaryFile, &error);
    dblcGoods->SetDictionary(dictionary);
    if (!dictionary)
        TMessageBoxService::OpenError(this, error, QStringLiteral("错误"));
}

bool TfrmCreateZhiLin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            BtnCreate->click();
            return true;
        }
        const QString text = key->text();
        // Other characters are dropped without a word; keys that type
        // nothing (arrows, Delete, shortcuts) keep their meaning.
        if (!text.isEmpty() && text[0].unicode() >= 0x20 && !IsComposerPriceKey(text[0]))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

TTradeInstruction TfrmCreateZhiLin::Instruction() const {
    // The unit belongs to the chosen code, whatever row the list last showed.
    const TGoodsRow* row = dblcGoods->Row();
    return {dblcGoods->Code(), edGoods->text(), row ? row->Unit : FUnit, EdtHeYue->text(),
            EdtJin->text(),    EdtSun->text(),  EdtYing->text()};
}

QString TfrmCreateZhiLin::ZhiLin() const {
    return ComposeVisibleText(Instruction()).Text;
}

QString TfrmCreateZhiLin::HeYue() const {
    return ComposeHiddenString(Instruction());
}

QString TfrmCreateZhiLin::Error() const {
    return ComposeVisibleText(Instruction()).Error;
}

void TfrmCreateZhiLin::Compose(QWidget* parent, TComposed composed) {
    Q_UNUSED(parent);
    FComposed = std::move(composed);
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    open();
    EdtJin->setFocus();
}

void TfrmCreateZhiLin::Deliver(int result) {
    TComposed composed = std::move(FComposed);
    FComposed = nullptr;
    // Only "生成" (or Enter) yields a result. Esc and the close box cancel
    // like "取消": after an earlier "生成" they would otherwise hand the
    // edited fields to the room as a new instruction.
    if (result != QDialog::Accepted)
        FIsOk = false;
    if (!FIsOk || !composed)
        return;
    const TVisibleText visible = ComposeVisibleText(Instruction());
    if (!visible.Error.isEmpty()) {
        TMessageBoxService::OpenError(this, visible.Error);
        return;
    }
    composed(visible.Text, HeYue());
}

TInstructionComposer::TInstructionComposer(QString dictionaryFile)
    : FDictionaryFile(std::move(dictionaryFile)) {}

TInstructionComposer::~TInstructionComposer() {
    delete FDialog;
}

void TInstructionComposer::Compose(QWidget* parent, TComposed composed) {
    if (!FDialog)
        FDialog = new TfrmCreateZhiLin(FDictionaryFile);
    FDialog->Compose(parent, std::move(composed));
}
