#pragma once

#include <QDialog>
#include <QUrl>

class QLabel;
class QLineEdit;
class QPushButton;

// Shown while the user authorises in the browser: where the authorise page
// is (to open it again or copy it when no browser came up), a box for the
// code some services show instead of calling back, and a way out.
class TfrmWeiboAuthorize : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWeiboAuthorize(QWidget* parent = nullptr);

    enum class TBrowserState { Opening, Opened, Failed };

    // The service's authorise page, shown to be copied.
    void SetAuthorizeUrl(const QUrl& url);
    QUrl AuthorizeUrl() const { return FUrl; }
    // Whether the desktop's browser took the page; the hint says so.
    void SetBrowserState(TBrowserState state);
    QString HintText() const;

    QPushButton* CopyButton() const { return FCopy; }
    QLineEdit* CodeEdit() const { return FCode; }
    QPushButton* CodeButton() const { return FCodeButton; }
    QPushButton* CancelButton() const { return FCancel; }

signals:
    void OpenAgainRequested(const QUrl& url);
    void CodeEntered(const QString& code);
    // The user gave up: the cancel button, Esc or the close box.
    void Cancelled();

protected:
    void reject() override;

private:
    QUrl FUrl;
    QLabel* FHint = nullptr;
    QLineEdit* FAddress = nullptr;
    QPushButton* FCopy = nullptr;
    QPushButton* FOpenAgain = nullptr;
    QLineEdit* FCode = nullptr;
    QPushButton* FCodeButton = nullptr;
    QPushButton* FCancel = nullptr;
};
