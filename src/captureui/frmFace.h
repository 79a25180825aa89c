#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>

class QTextEdit;
class TMessagePane;

// The emoticon picker: a small borderless popup above the emoticon button
// showing the emoticon page; a click on an emoticon puts its face tag at
// the caret of MemoInput and closes the picker, as does a click elsewhere.
class TfrmFace : public QFrame {
    Q_OBJECT
public:
    static constexpr int PickerWidth = 465;
    static constexpr int PickerHeight = 245;

    explicit TfrmFace(QWidget* parent = nullptr);

    // The input box that receives the face tag.
    QPointer<QTextEdit> MemoInput;

    // Places the picker for its emoticon button (kept on that button's
    // screen), and shows it; the picker deletes itself when it closes.
    void ShowFor(QWidget* button);
    // Opens a picker for `editor` above `button`.
    static TfrmFace* Open(QWidget* button, QTextEdit* editor);

    // A navigation of the page: an emoticon's address inserts its tag and
    // closes the picker; any other address is refused. True when accepted.
    bool Navigate(const QString& address);
    // The page's address of the picture at a point of the pane (its
    // viewport's coordinates); empty when there is none.
    QString PictureAt(const QPoint& viewportPos) const;

    TMessagePane* Pane() const { return FPane; }

signals:
    void FacePicked(const QString& tag);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void LoadPage();

    TMessagePane* FPane = nullptr;
    bool FWasActive = false;
};
