#include "FontColorDialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

QPushButton* Button(TFontColorDialog& dialog, QDialogButtonBox::StandardButton which) {
    auto* box = dialog.findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
}

// The colour a dialog starts from is found in its list: one of the sixteen
// basic colours by name, anything else as the one custom row.
TEST(FontColorDialog, StartsOnTheColourItWasGiven) {
    struct Case {
        QRgb rgb;
        const char* row;
    } cases[] = {
        {0x000000, "黑色"}, {0x000080, "藏青色"},     {0xFF0000, "红色"},
        {0xFFFFFF, "白色"}, {0x123456, "自定义颜色"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        TFontColorDialog dialog(QFont(), QColor(c.rgb));
        EXPECT_EQ(dialog.ColorList()->currentText(), QString::fromUtf8(c.row));
        EXPECT_EQ(dialog.SelectedColor().rgb(), QColor(c.rgb).rgb());
        EXPECT_EQ(dialog.ColorList()->itemText(dialog.OtherColorRow()),
                  QStringLiteral("其他颜色..."));
        // The preview draws in the colour.
        EXPECT_EQ(dialog.Preview()->palette().color(QPalette::WindowText).rgb(),
                  QColor(c.rgb).rgb());
    }
}

// A family the chooser offers in bold, so bold can be chosen.
QString FamilyWithBold() {
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::styles(family).contains(QStringLiteral("Bold")))
            return family;
    return QString();
}

TEST(FontColorDialog, OkGivesTheChosenFontAndColour) {
    const QString family = FamilyWithBold();
    ASSERT_FALSE(family.isEmpty()) << "no font family with a bold style installed";
    QFont start(family, 12);
    TFontColorDialog dialog(start, QColor(Qt::black));
    QFont chosen = start;
    chosen.setPointSize(20);
    chosen.setBold(true);
    chosen.setUnderline(true);
    dialog.SetSelectedFont(chosen);
    dialog.ColorList()->setCurrentIndex(dialog.ColorList()->findText(QStringLiteral("蓝色")));
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QTest::mouseClick(Button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    ASSERT_EQ(accepted.count(), 1);
    EXPECT_EQ(dialog.SelectedColor(), QColor(0, 0, 255));
    EXPECT_EQ(dialog.SelectedFont().pointSize(), 20);
    EXPECT_TRUE(dialog.SelectedFont().bold());
    EXPECT_TRUE(dialog.SelectedFont().underline());
    EXPECT_EQ(dialog.Preview()->font().pointSize(), 20);
    EXPECT_EQ(dialog.Preview()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

// "其他颜色..." opens Qt's colour dialog without a nested loop; its colour
// becomes the custom row, and cancelling it keeps the colour chosen before.
TEST(FontColorDialog, OtherColourComesFromTheColourDialog) {
    TFontColorDialog dialog(QFont(), QColor(Qt::red));
    dialog.show();
    QSignalSpy asked(&dialog, &TFontColorDialog::OtherColorRequested);

    dialog.ColorList()->setCurrentIndex(dialog.OtherColorRow());
    ASSERT_EQ(asked.count(), 1);
    QPointer<QColorDialog> picker = dialog.findChild<QColorDialog*>();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->currentColor(), QColor(Qt::red));
    picker->reject();
    EXPECT_EQ(dialog.SelectedColor(), QColor(Qt::red));
    EXPECT_EQ(dialog.ColorList()->currentText(), QStringLiteral("红色"));
    ASSERT_TRUE(WaitUntil([&] { return picker.isNull(); }));

    dialog.ColorList()->setCurrentIndex(dialog.OtherColorRow());
    picker = dialog.findChild<QColorDialog*>();
    ASSERT_TRUE(picker);
    picker->setCurrentColor(QColor(0x12, 0x34, 0x56));
    picker->accept();
    EXPECT_EQ(dialog.SelectedColor(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(dialog.ColorList()->currentText(), QStringLiteral("自定义颜色"));
    const int rows = dialog.ColorList()->count();

    // A second custom colour reuses the row; a basic one selects its name.
    dialog.SetSelectedColor(QColor(0x65, 0x43, 0x21));
    EXPECT_EQ(dialog.ColorList()->count(), rows);
    EXPECT_EQ(dialog.ColorList()->currentText(), QStringLiteral("自定义颜色"));
    dialog.SetSelectedColor(QColor(0x80, 0x80, 0x00));
    EXPECT_EQ(dialog.ColorList()->currentText(), QStringLiteral("橄榄色"));
    EXPECT_EQ(dialog.SelectedColor(), QColor(0x80, 0x80, 0x00));
}

TEST(FontColorDialog, CancelIsRejected) {
    TFontColorDialog dialog(QFont(), QColor(Qt::black));
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    QTest::mouseClick(Button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(rejected.count(), 1);
}

// A font the machine lacks (宋体 on most Linux desktops) is shown as the
// chooser's nearest one, but OK without a pick gives it back as it was: the
// bold instruction font does not turn into a plain other one.
TEST(FontColorDialog, AFontTheMachineLacksStaysUntilTheUserPicks) {
    QFont songti(QStringLiteral("宋体"));
    songti.setPixelSize(16);
    songti.setBold(true);
    TFontColorDialog dialog(songti, QColor(Qt::red));
    EXPECT_EQ(dialog.SelectedFont(), songti);
    dialog.accept();
    EXPECT_EQ(dialog.SelectedFont(), songti);

    const QString family = FamilyWithBold();
    ASSERT_FALSE(family.isEmpty());
    TFontColorDialog picked(songti, QColor(Qt::red));
    const QFont other(family, 14);
    picked.FontChooser()->setCurrentFont(other);
    EXPECT_EQ(picked.SelectedFont().family(), family);
    EXPECT_EQ(picked.SelectedFont().pointSize(), 14);
}

} // namespace
