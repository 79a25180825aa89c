#pragma once

#include <CrmSettings.h>
#include <FtpPhotoFolder.h>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

// Where the expert photos live: the FTP folder "expert" they are uploaded
// to and the web server that shows them under "/expert/", both on the
// central server's host unless the settings name other hosts.
struct TExpertPhotoPlace {
    QString ServerHost; // the central server's host (the sign-in value)
    TCrmSettings Settings;
    // The fallback file of the FTP password when no keyring answers.
    QString PasswordFile;
    bool UseKeyring = true;

    // The settings of the option file's "[CRM]" section, the password file
    // "crm-photo-ftp-password" in the program's data folder.
    static TExpertPhotoPlace For(const QString& serverHost, const TCrmSettings& settings);

    QString FtpHost() const;
    QString PageHost() const;
    // "http://<server host>/expert/<photo>", or the service's "expert.jpg"
    // for an expert without a photo (or with a name that is no bare file name).
    QUrl PhotoUrl(const QString& photo) const;
};

// Why a chosen file cannot become an expert photo, or none: pictures only
// (by extension, whatever was typed into the file dialog, and by decoding
// the file), at most 200 KB.
std::optional<QString> ExpertPhotoRefusal(const QString& path);

// Runs steps in the photo folder for a window: the FTP password comes from
// the keyring (or its owner-only file), is asked for once when there is
// none, and is kept only once the server accepted it. A refused password
// is asked for again next time.
class TExpertPhotoFtp : public QObject {
    Q_OBJECT
public:
    TExpertPhotoFtp(TExpertPhotoPlace place, QWidget* window);

    // done runs once with the result; a cancelled password prompt gives a
    // result that is neither connected nor ok, with an empty error.
    void Run(QList<TFtpPhotoStep> steps, std::function<void(const TFtpPhotoResult&)> done);
    bool Busy() const { return FBusy; }
    const TExpertPhotoPlace& Place() const { return FPlace; }

private:
    void RunWith(const QString& password, bool typed, QList<TFtpPhotoStep> steps,
                 std::function<void(const TFtpPhotoResult&)> done);

    TExpertPhotoPlace FPlace;
    QPointer<QWidget> FWindow;
    bool FBusy = false;
    bool FAskNext = false;
};

// The 128 by 128 photo of an expert, fetched over HTTP (or read from a
// local file just uploaded). Plain pixels: no script, no links; right
// clicks do nothing.
class TExpertPhotoView : public QLabel {
    Q_OBJECT
public:
    explicit TExpertPhotoView(QWidget* parent = nullptr);

    void ShowUrl(const QUrl& url);
    void ShowFile(const QString& path);
    QUrl Url() const { return FUrl; }

signals:
    // The picture shown (false: it could not be fetched or decoded).
    void Shown(bool ok);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ShowImage(const QImage& image);

    QNetworkAccessManager* FNetwork = nullptr;
    QPointer<QNetworkReply> FReply;
    QUrl FUrl;
};
