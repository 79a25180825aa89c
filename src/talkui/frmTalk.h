#pragma once

#include <MessageItem.h>
#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>
#include <TalkSend.h>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTextEdit;
class QToolButton;
class TMessagePane;
class TZelAppClient;

// Parts of the talk window that other subsystems provide. A part that is not
// installed leaves its button disabled with the later-feature tooltip.
struct TTalkFeatures {
    // Uploads one picture of a sent message for the contact.
    std::function<void(const QString& toUserId, const TTalkUpload& upload)> Upload;
    // Opens the emoticon picker above the button, inserting into the input.
    std::function<void(QWidget* button, QTextEdit* input)> PickEmoticon;
    // Captures a screen area; `done` gets the picture (none after Escape)
    // and the hide flag it was started with.
    using TCaptured = std::function<void(std::optional<TImageItem> item, bool hidden)>;
    std::function<void(QWidget* parent, bool hide, TCaptured done)> Capture;
};

// The conversation with one contact. The window keeps only the contact's ID
// and looks the record up in the client's contact list whenever it needs
// it: a new contact list replaces every record, and a window bound to an old
// one would read freed memory.
class TfrmTalk : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString ToUserID READ ToUserID)

public:
    TfrmTalk(TZelAppClient& client, const QString& toUserId, const TTalkFeatures& features = {},
             QWidget* parent = nullptr);
    ~TfrmTalk() override;

    QString ToUserID() const { return FToUserID; }
    void SetToUserID(const QString& userId);
    // The contact's record now, or nullptr when the contact is not in the
    // contact list (a message from a stranger, a list being rebuilt).
    const TMeInfo* ToUserInfo() const;
    // Name label, caption and head picture from the current record.
    void RefreshContact();
    void UpdateUserHead();

    // One received message whose content is ready to show.
    void AddMessage(const TMessageItem& item);
    // Swaps the waiting picture of a saved name for the real one.
    void LoadCustomImage(const QString& md5FileName);
    // Writes the messages added in this event-loop turn into the pane (done
    // by itself right after the turn).
    void FlushMessages();

    // The input box's font and colour (the one-to-one font).
    void SetImFont(const QFont& font, const QColor& color);
    QFont ImFont() const;
    QColor ImColor() const;

    void Send();
    void InsertPicture(const TImageItem& item);
    void Clear();
    void ChooseFont();

    bool SendKeyIsEnter() const;
    void SetSendKeyIsEnter(bool enter);
    bool HideOnCapture() const;

    TMessagePane* Pane() const { return FPane; }
    QTextEdit* Input() const { return FInput; }
    QLabel* NameLabel() const { return FNameLabel; }
    QLabel* HeadPicture() const { return FHead; }
    QString HeadFile() const { return FHeadFile; }
    QToolButton* Button(const QString& caption) const;
    const TTalkPictureList& Pictures() const { return FPictures; }

signals:
    // The user chose a new one-to-one font in this window.
    void ImFontChosen(const QFont& font, const QColor& color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWidgets();
    void ApplyFeatures();
    void PickPictureFile();
    void StartCapture();
    QToolButton* AddButton(const QString& caption, QWidget* parent);

    TZelAppClient& FClient;
    TTalkFeatures FFeatures;
    QString FToUserID;
    TTalkPictureList FPictures;
    Qt::WindowStates FNowWindowState;
    QString FHeadFile;
    QStringList FPending; // fragments not yet in the pane

    QLabel* FHead = nullptr;
    QLabel* FNameLabel = nullptr;
    QSplitter* FSplitter = nullptr;
    TMessagePane* FPane = nullptr;
    QTextEdit* FInput = nullptr;
    QList<QToolButton*> FButtons;
    QMenu* FCaptureMenu = nullptr;
    QMenu* FSendMenu = nullptr;
    QAction* mnNotHide = nullptr;
    QAction* mnHide = nullptr;
    QAction* mnEnter = nullptr;
    QAction* mnCtrlEnter = nullptr;
};
