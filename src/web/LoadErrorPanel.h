#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;
class QPushButton;

// The program's own page for a load that failed, laid over the browser in
// place of the engine's English error page: a Chinese heading, the reason,
// the address and "重试".
class TLoadErrorPanel : public QWidget {
    Q_OBJECT
public:
    explicit TLoadErrorPanel(QWidget* parent = nullptr);

    void ShowFailure(const QUrl& url, const QString& reason);

    QUrl FailedUrl() const { return FUrl; }
    QString Reason() const;
    QPushButton* RetryButton() const { return FRetry; }

signals:
    void Retry(const QUrl& url);

private:
    QUrl FUrl;
    QLabel* FReason;
    QLabel* FAddress;
    QPushButton* FRetry;
};
