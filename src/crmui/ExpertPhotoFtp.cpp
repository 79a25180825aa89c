/*
 * Runs photo steps on an FTP folder and shows a photo in a fixed-size label. For FTP, Run gets the
 * password from the secret store or by asking, and RunWith carries out the steps; FBusy is held
 * from Run until just before the done callback, and FAskNext carries a refused login over to the
 * next Run. For display, ShowUrl and ShowFile both end in ShowImage, and FReply marks the one
 * download whose answer still counts.
 */
#include "ExpertPhotoFtp.h"

#include <CrmSecretStore.h>
#include <ExpertStore.h>
#include <PathInfo.h>
#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <RemotePath.h>
#include <frmInputPwd.h>

namespace {

const QString KeyringKey = QStringLiteral("expert photo FTP password");
// A photo is at most 200 KB; a larger answer is no photo of ours.
constexpr qint64 MaxDownload = 4 * 1024 * 1024;
constexpr int Side = 128;

} // namespace

TExpertPhotoPlace TExpertPhotoPlace::For(const QString& serverHost, const TCrmSettings& settings) {
    TExpertPhotoPlace place;
    place.ServerHost = serverHost;
    place.Settings = settings;
    place.PasswordFile = PathInfo().DataDir() + QStringLiteral("/crm-photo-ftp-password");
    return place;
}

QString TExpertPhotoPlace::FtpHost() const {
    const QString host = Settings.PhotoFtpHost.trimmed();
    // A blank setting means the server's own host.
    return host.isEmpty() ? ServerHost.trimmed() : host;
}

QString TExpertPhotoPlace::PageHost() const {
    const QString host = Settings.ExpertPageHost.trimmed();
    return host.isEmpty() ? ServerHost.trimmed() : host;
}

QUrl TExpertPhotoPlace::PhotoUrl(const QString& photo) const {
    // A name that IsSafePathPart rejects never enters the address; expert.jpg is asked for
    // instead.
    const QString name =
        IsSafePathPart(photo.trimmed()) ? photo.trimmed() : QStringLiteral("expert.jpg");
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // The host may carry a port ("host:8080").
    url.setAuthority(ServerHost.trimmed());
    url.setPath(QStringLiteral("/expert/") + name);
    return url;
}

// Returns the text to show the user, or nothing when the file is acceptable. The cheap checks come
// first, so an oversized file is never decoded.
std::optional<QString> ExpertPhotoRefusal(const QString& path) {
    const QFileInfo file(path);
    if (!IsExpertPhotoExtension(path) || !file.isFile())
        return QStringLiteral("请选择 bmp、jpg、jpeg、png 或 gif 图片文件！");
    if (file.size() > ExpertPhotoMaxBytes)
        return ExpertPhotoTooLargeText();
    QImageReader reader(path);
    // The content decides, not the extension, so a PNG named .jpg passes while a text file named
    // .jpg fails to decode.
    reader.setDecideFormatFromContent(true);
    if (reader.read().isNull())
        return QStringLiteral("所选文件不是有效的图片！");
    return std::nullopt;
}

TExpertPhotoFtp::TExpertPhotoFtp(TExpertPhotoPlace place, QWidget* window)
    : QObject(window), FPlace(std::move(place)), FWindow(window) {}

void TExpertPhotoFtp::Run(QList<TFtpPhotoStep> steps,
                          std::function<void(const TFtpPhotoResult&)> done) {
    // A call dropped here never gets its done callback.
    if (FBusy)
        return;
    FBusy = true;
    // Holds its own copies of steps and done, because the store's callback below needs them too.
    // They are moved out when the prompt is answered, so one call of ask uses them up.
    auto ask = [this, steps, done]() mutable {
        TfrmInputPwd* prompt =
            AskPassword(FWindow, [this, steps = std::move(steps), done = std::move(done)](
                                     bool ok, const QString& password) mutable {
                if (!ok) {
                    // A cancelled prompt still reports, with a default result, and frees the
                    // object for the next Run.
                    FBusy = false;
                    done(TFtpPhotoResult{});
                    return;
                }
                RunWith(password, true, std::move(steps), std::move(done));
            });
        prompt->setWindowTitle(QStringLiteral("专家照片 FTP 密码"));
    };
    // The stored password was refused last time, so reading it again would only repeat the
    // failure.
    if (FAskNext) {
        ask();
        return;
    }
    TCrmSecretStore(FPlace.PasswordFile, FPlace.UseKeyring, KeyringKey)
        .Read(this, [this, steps, done, ask](const QString& password) mutable {
            // An empty answer is taken as no password kept.
            if (password.isEmpty())
                ask();
            else
                RunWith(password, false, std::move(steps), std::move(done));
        });
}

void TExpertPhotoFtp::RunWith(const QString& password, bool typed, QList<TFtpPhotoStep> steps,
                              std::function<void(const TFtpPhotoResult&)> done) {
    TFtpPhotoAccount account;
    account.Host = FPlace.FtpHost();
    account.Port = FPlace.Settings.PhotoFtpPort;
    account.User = FPlace.Settings.PhotoFtpUser;
    account.Password = password;
    auto* folder = new TFtpPhotoFolder(account, this);
    connect(folder, &TFtpPhotoFolder::Finished, this,
            [this, folder, password, typed, done = std::move(done)](const TFtpPhotoResult& r) {
                folder->deleteLater();
                // Cleared before done is called, so the callback may start another Run.
                FBusy = false;
                // Set anew by each finished run, so one that is not refused makes the next Run use
                // the store again.
                FAskNext = r.LoginRefused;
                // Kept only once the server took it.
                if (typed && r.Connected)
                    TCrmSecretStore(FPlace.PasswordFile, FPlace.UseKeyring, KeyringKey)
                        .Write(password, this, [](bool ok) {
                            if (!ok)
                                qWarning() << "CRM: the photo FTP password could not be kept";
                        });
                done(r);
            });
    folder->Run(std::move(steps));
}

TExpertPhotoView::TExpertPhotoView(QWidget* parent)
    : QLabel(parent), FNetwork(new QNetworkAccessManager(this)) {
    setFixedSize(Side, Side);
    setAlignment(Qt::AlignCenter);
    // With this policy right clicks arrive as ordinary mouse events, which the two handlers at the
    // end swallow.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFrameShape(QFrame::Box);
}

void TExpertPhotoView::ShowUrl(const QUrl& url) {
    // The older answer no longer counts.
    if (QNetworkReply* older = FReply) {
        // Cleared before the abort, because abort emits finished at once; the handler then sees a
        // reply that is not FReply and leaves the picture alone.
        FReply = nullptr;
        older->abort();
    }
    FUrl = url;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(15000);
    QNetworkReply* reply = FNetwork->get(request);
    FReply = reply;
    // Checked as the bytes arrive. Past 4 MB the abort ends the reply with an error, and the
    // finished handler shows no photo.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > MaxDownload)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply != FReply)
            return;
        // Stays null after a network error or when the data cannot be decoded; ShowImage then
        // clears the label and reports Shown(false).
        QImage image;
        if (reply->error() == QNetworkReply::NoError)
            image.loadFromData(reply->readAll());
        ShowImage(image);
    });
}

void TExpertPhotoView::ShowFile(const QString& path) {
    // The older answer no longer counts.
    if (QNetworkReply* older = FReply) {
        FReply = nullptr;
        older->abort();
    }
    FUrl = QUrl::fromLocalFile(path);
    ShowImage(QImage(path));
}

void TExpertPhotoView::ShowImage(const QImage& image) {
    if (image.isNull()) {
        setPixmap(QPixmap());
        emit Shown(false);
        return;
    }
    // The proportions are given up to fill the square: a 400 x 200 photo is squeezed to 128 x 128.
    setPixmap(QPixmap::fromImage(
        image.scaled(Side, Side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    emit Shown(true);
}

void TExpertPhotoView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // Accepted, so the click does not travel on to the parent widget either.
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void TExpertPhotoView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}
