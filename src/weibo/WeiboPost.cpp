#include "WeiboPost.h"

#include "WeiboSigner.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

const QString StatusField = QStringLiteral("status");
const QString PictureField = QStringLiteral("pic");

} // namespace

TWeiboPost::TWeiboPost(const TWeiboSettings& settings, const TAccount& account, QObject* parent)
    : QObject(parent), FSettings(settings), FNetwork(new QNetworkAccessManager(this)),
      FOAuth(new TWeiboSigner(account.AppKey, account.AppSecret, FNetwork, this)) {
    FOAuth->setSignatureMethod(QOAuth1::SignatureMethod::Hmac_Sha1);
    FOAuth->setTokenCredentials(account.Token, account.TokenSecret);
    FTimeout.setSingleShot(true);
    connect(&FTimeout, &QTimer::timeout, this, [this] { Done(false); });
}

void TWeiboPost::Start(const QString& content, const QString& imageFile) {
    if (FRunning)
        return;
    FRunning = true;
    const QString picture = imageFile.trimmed();
    const bool withPicture = !picture.isEmpty() && QFileInfo(picture).isFile();
    const QString address = withPicture ? FSettings.PostWithPictureUrl : FSettings.PostUrl;
    // An account the server did not hand out (an empty token) cannot post.
    if (TWeiboSettings::IsWebUrl(address) && !FOAuth->token().isEmpty())
        FReply = withPicture ? SendWithPicture(QUrl(address), content, picture)
                             : SendText(QUrl(address), content);
    if (!FReply) {
        QMetaObject::invokeMethod(
            this, [this] { Done(false); }, Qt::QueuedConnection);
        return;
    }
    connect(FReply, &QNetworkReply::finished, this, [this] {
        const int status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        Done(FReply->error() == QNetworkReply::NoError && status >= 200 && status < 300);
    });
    FTimeout.start(FSettings.RequestTimeoutMs);
}

QNetworkReply* TWeiboPost::SendText(const QUrl& url, const QString& content) {
    QNetworkRequest request(url);
    // Signed as a form parameter, so the service can tell a changed text.
    FOAuth->setup(&request, {{StatusField, content}}, QNetworkAccessManager::PostOperation);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Every reserved character escaped: QUrlQuery would leave "&" and "="
    // in a value, which splits the text on the service's side.
    const QByteArray body =
        QUrl::toPercentEncoding(StatusField) + '=' + QUrl::toPercentEncoding(content);
    return FNetwork->post(request, body);
}

QNetworkReply* TWeiboPost::SendWithPicture(const QUrl& url, const QString& content,
                                           const QString& path) {
    auto* file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return nullptr;
    }
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart text;
    text.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"").arg(StatusField));
    text.setBody(content.toUtf8());
    form->append(text);

    QHttpPart image;
    // Only the bare name goes out; the folder is nobody else's business.
    QString name = QFileInfo(path).fileName();
    name.remove(u'"');
    image.setHeader(
        QNetworkRequest::ContentDispositionHeader,
        QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(PictureField, name));
    image.setHeader(QNetworkRequest::ContentTypeHeader,
                    QMimeDatabase().mimeTypeForFile(path).name());
    image.setBodyDevice(file);
    file->setParent(form);
    form->append(image);

    QNetworkRequest request(url);
    // A multipart body takes no part in an OAuth 1.0a signature.
    FOAuth->setup(&request, {}, QNetworkAccessManager::PostOperation);
    // After setup, which marks every POST as a plain form.
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("multipart/form-data; boundary=\"") + form->boundary() +
                          '"');
    QNetworkReply* reply = FNetwork->post(request, form);
    form->setParent(reply);
    return reply;
}

void TWeiboPost::Cancel() {
    Done(false);
}

void TWeiboPost::Done(bool ok) {
    if (!FRunning)
        return;
    FRunning = false;
    FTimeout.stop();
    if (FReply) {
        FReply->disconnect(this);
        if (FReply->isRunning())
            FReply->abort();
    }
    emit Finished(ok);
}
