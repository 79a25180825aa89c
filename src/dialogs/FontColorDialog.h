#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

class QComboBox;
class QFontDialog;
class QLabel;

// Font and text colour in one dialog, as the message and notice editors need
// them together: the font chooser with a "颜色" list of the sixteen basic
// colours and "其他颜色..." for any other. Open it with open() and read
// SelectedFont()/SelectedColor() on accepted().
class TFontColorDialog : public QDialog {
    Q_OBJECT

public:
    TFontColorDialog(const QFont& font, const QColor& color, QWidget* parent = nullptr);

    QFont SelectedFont() const;
    QColor SelectedColor() const { return FColor; }

    void SetSelectedFont(const QFont& font);
    void SetSelectedColor(const QColor& color);

    QFontDialog* FontChooser() const { return FFontChooser; }
    QComboBox* ColorList() const { return FColorList; }
    // The line that shows the font in its colour.
    QLabel* Preview() const { return FPreview; }

    // Row of "其他颜色..." in the colour list.
    int OtherColorRow() const;

signals:
    // After "其他颜色..." asks for a colour (tests answer it themselves).
    void OtherColorRequested();

private:
    void ColorRowChosen(int row);
    void FontPicked(const QFont& font);
    void SelectColorRow(const QColor& color);
    void UpdatePreview();

    QFontDialog* FFontChooser = nullptr;
    QComboBox* FColorList = nullptr;
    QLabel* FPreview = nullptr;
    QColor FColor;
    QFont FFont;
    bool FSelecting = false;
    bool FSettingFont = false;
};
