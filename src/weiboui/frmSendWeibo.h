#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TLimitedTextEdit;
class TWeiboCommands;
class TZelAppClient;

// "发送微博": one text, optionally with a category and a picture, to the
// user's own account, the official account or both. The own account goes
// first; a user without one is offered the authorisation. The dialog closes
// when everything asked for went out; after a failure it stays, with the
// accounts that already have the post unticked, so "发送" again retries only
// what failed.
class TfrmSendWeibo : public QDialog {
    Q_OBJECT
public:
    // webSiteRoot: the site the posts of experts and agents link to.
    TfrmSendWeibo(TWeiboCommands& commands, TZelAppClient& client, const QString& webSiteRoot,
                  QWidget* parent = nullptr);

    QComboBox* CategoryBox() const { return FCategory; }
    TLimitedTextEdit* ContentEdit() const { return FContent; }
    QLineEdit* PictureEdit() const { return FPicture; }
    QCheckBox* OfficialBox() const { return FOfficial; }
    QCheckBox* PersonalBox() const { return FPersonal; }
    QPushButton* SendButton() const { return FSend; }

    // The text each account would get for what the dialog holds now.
    QString PersonalText() const;
    QString OfficialText() const;

private:
    enum class TOutcome { NotAsked, Declined, Sent, Failed };
    struct TRun {
        bool Personal = false;
        bool Official = false;
        TOutcome PersonalOutcome = TOutcome::NotAsked;
        TOutcome OfficialOutcome = TOutcome::NotAsked;
    };

    void Send();
    void ChoosePicture();
    QString Body() const;
    QString Tag() const;
    void RunPersonal();
    void PostPersonal();
    void RunOfficial();
    void Finish();

    TWeiboCommands& FCommands;
    TZelAppClient& FClient;
    QString FWebSiteRoot;
    QComboBox* FCategory = nullptr;
    TLimitedTextEdit* FContent = nullptr;
    QLineEdit* FPicture = nullptr;
    QToolButton* FBrowse = nullptr;
    QCheckBox* FOfficial = nullptr;
    QCheckBox* FPersonal = nullptr;
    QPushButton* FSend = nullptr;
    QPushButton* FCancel = nullptr;

    TRun FRun;
    QString FPersonalText;
    QString FOfficialText;
    QString FPictureFile;
};
