#include "FontColorDialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

struct TNamedColor {
    const char* Name;
    QRgb Rgb;
};

// The sixteen basic colours every Windows font dialog offered; notices and
// messages written on those clients use them.
constexpr TNamedColor kBasicColors[] = {
    {"黑色", 0x000000},   {"褐红色", 0x800000}, {"绿色", 0x008000},   {"橄榄色", 0x808000},
    {"藏青色", 0x000080}, {"紫色", 0x800080},   {"深青色", 0x008080}, {"灰色", 0x808080},
    {"银色", 0xC0C0C0},   {"红色", 0xFF0000},   {"亮绿色", 0x00FF00}, {"黄色", 0xFFFF00},
    {"蓝色", 0x0000FF},   {"紫红色", 0xFF00FF}, {"青色", 0x00FFFF},   {"白色", 0xFFFFFF},
};

const char* const kCustomColorText = "自定义颜色";
const char* const kOtherColorText = "其他颜色...";

QIcon Swatch(const QColor& color) {
    QPixmap pixmap(20, 14);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return QIcon(pixmap);
}

} // namespace

TFontColorDialog::TFontColorDialog(const QFont& font, const QColor& color, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("字体"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* layout = new QVBoxLayout(this);
    // Qt's own font chooser as a part of this dialog: its lists, sample and
    // effects, without its buttons.
    FFont = font;
    FFontChooser = new QFontDialog(font, this);
    FFontChooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    FFontChooser->setWindowFlags(Qt::Widget);
    FFontChooser->setSizeGripEnabled(false);
    layout->addWidget(FFontChooser, 1);

    auto* form = new QFormLayout;
    FColorList = new QComboBox(this);
    for (const TNamedColor& c : kBasicColors)
        FColorList->addItem(Swatch(QColor(c.Rgb)), QString::fromUtf8(c.Name), QColor(c.Rgb));
    FColorList->addItem(QString::fromUtf8(kOtherColorText));
    form->addRow(QStringLiteral("颜色(&C)："), FColorList);
    FPreview = new QLabel(QStringLiteral("朗川 启航版 AaBbYyZz"), this);
    FPreview->setAlignment(Qt::AlignCenter);
    FPreview->setMinimumHeight(40);
    FPreview->setFrameShape(QFrame::StyledPanel);
    FPreview->setAutoFillBackground(true);
    form->addRow(QStringLiteral("预览："), FPreview);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(FFontChooser, &QFontDialog::currentFontChanged, this, &TFontColorDialog::FontPicked);
    connect(FColorList, &QComboBox::currentIndexChanged, this, &TFontColorDialog::ColorRowChosen);
    SetSelectedColor(color.isValid() ? color : QColor(Qt::black));
}

QFont TFontColorDialog::SelectedFont() const {
    return FFont;
}

void TFontColorDialog::SetSelectedFont(const QFont& font) {
    // The chooser shows the nearest font it offers; until the user picks in
    // it, the font stays the one given (a family the machine lacks, such as
    // 宋体, keeps its name, size and bold).
    FFont = font;
    FSettingFont = true;
    FFontChooser->setCurrentFont(font);
    FSettingFont = false;
    UpdatePreview();
}

void TFontColorDialog::FontPicked(const QFont& font) {
    if (FSettingFont)
        return;
    FFont = font;
    UpdatePreview();
}

void TFontColorDialog::SetSelectedColor(const QColor& color) {
    if (!color.isValid())
        return;
    FColor = color.toRgb();
    FColor.setAlpha(255);
    SelectColorRow(FColor);
    UpdatePreview();
}

int TFontColorDialog::OtherColorRow() const {
    return FColorList->count() - 1;
}

void TFontColorDialog::SelectColorRow(const QColor& color) {
    FSelecting = true;
    int row = -1;
    for (int i = 0; i < OtherColorRow(); ++i)
        if (FColorList->itemData(i).value<QColor>().rgb() == color.rgb() &&
            FColorList->itemText(i) != QString::fromUtf8(kCustomColorText)) {
            row = i;
            break;
        }
    if (row < 0) {
        // One row holds a colour outside the basic sixteen.
        const int custom = FColorList->findText(QString::fromUtf8(kCustomColorText));
        if (custom >= 0) {
            FColorList->setItemIcon(custom, Swatch(color));
            FColorList->setItemData(custom, color);
            row = custom;
        } else {
            row = OtherColorRow();
            FColorList->insertItem(row, Swatch(color), QString::fromUtf8(kCustomColorText), color);
        }
    }
    FColorList->setCurrentIndex(row);
    FSelecting = false;
}

void TFontColorDialog::ColorRowChosen(int row) {
    if (FSelecting || row < 0)
        return;
    if (row != OtherColorRow()) {
        FColor = FColorList->itemData(row).value<QColor>();
        UpdatePreview();
        return;
    }
    // Any colour: Qt's colour dialog, without a nested event loop.
    auto* picker = new QColorDialog(FColor, this);
    picker->setOption(QColorDialog::DontUseNativeDialog);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QColorDialog::colorSelected, this, &TFontColorDialog::SetSelectedColor);
    // Cancelled: the list shows the colour that is still chosen.
    connect(picker, &QDialog::rejected, this, [this] { SelectColorRow(FColor); });
    picker->open();
    emit OtherColorRequested();
}

void TFontColorDialog::UpdatePreview() {
    FPreview->setFont(SelectedFont());
    QPalette pal = FPreview->palette();
    pal.setColor(QPalette::WindowText, FColor);
    // The sample stays readable when the chosen colour is white.
    pal.setColor(QPalette::Window,
                 qGray(FColor.rgb()) > 200 ? QColor(Qt::darkGray) : QColor(Qt::white));
    FPreview->setPalette(pal);
}
