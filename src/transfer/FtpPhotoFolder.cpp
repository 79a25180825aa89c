#include "FtpPhotoFolder.h"

#include "CurlGlobal.h"
#include "RemotePath.h"

#include <QFile>
#include <QThread>
#include <algorithm>
#include <curl/curl.h>
#include <functional>
#include <memory>
#include <optional>

namespace {

size_t ReadFromFile(char* buffer, size_t size, size_t count, void* userData) {
    auto* file = static_cast<QFile*>(userData);
    const qint64 n = file->read(buffer, static_cast<qint64>(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

struct TCurlSlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// One handle for the whole run, so every step reuses the logged-in
// connection; options are reset between steps.
class TFolderSession {
public:
    explicit TFolderSession(const TFtpPhotoAccount& account)
        : FAccount(account), FCurl(curl_easy_init()), FUser(account.User.toUtf8()),
          FPassword(account.Password.toUtf8()) {}

    bool Ready() const { return FCurl != nullptr; }

    // "ftp://host:port/<folder>/"; none for a host or folder that could
    // not stand in an address.
    std::optional<QByteArray> FolderUrl() const {
        auto url = FileUrl(QStringLiteral("x"));
        if (url)
            url->chop(1);
        return url;
    }
    // The folder's address followed by the file; none for a name that could
    // leave the folder or smuggle a command.
    std::optional<QByteArray> FileUrl(const QString& name) const {
        return FtpUploadUrl(FAccount.Host, FAccount.Port, FAccount.Folder, QString(), name);
    }

    CURLcode Perform(const QByteArray& url, const std::function<void(CURL*)>& setUp) {
        CURL* c = FCurl.get();
        curl_easy_reset(c);
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(c, CURLOPT_USERNAME, FUser.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, FPassword.constData());
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(std::max(1, FAccount.ConnectTimeoutMs)));
        curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         static_cast<long>(std::max(1, (FAccount.ResponseTimeoutMs + 999) / 1000)));
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME,
                         static_cast<long>(std::max(1, FAccount.LowSpeedSeconds)));
        setUp(c);
        return curl_easy_perform(c);
    }

    // The size the server reports, or none when it reports none.
    CURLcode Size(const QByteArray& url, std::optional<qint64>* size) {
        const CURLcode rc = Perform(url, [](CURL* c) { curl_easy_setopt(c, CURLOPT_NOBODY, 1L); });
        size->reset();
        if (rc == CURLE_REMOTE_FILE_NOT_FOUND || rc == CURLE_FTP_COULDNT_RETR_FILE)
            return CURLE_OK;
        if (rc != CURLE_OK)
            return rc;
        curl_off_t length = -1;
        if (curl_easy_getinfo(FCurl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
                CURLE_OK &&
            length >= 0)
            *size = static_cast<qint64>(length);
        return CURLE_OK;
    }

    CURLcode Delete(const QByteArray& folderUrl, const QString& name) {
        // After the change into the folder (a command sent before it would
        // name a file of the login folder).
        std::unique_ptr<curl_slist, TCurlSlistDeleter> commands(
            curl_slist_append(nullptr, ("DELE " + name.toUtf8()).constData()));
        return Perform(folderUrl, [&](CURL* c) {
            curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(c, CURLOPT_POSTQUOTE, commands.get());
        });
    }

    CURLcode Upload(const QByteArray& url, QFile* file) {
        return Perform(url, [&](CURL* c) {
            curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadFromFile);
            curl_easy_setopt(c, CURLOPT_READDATA, file);
            curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file->size()));
        });
    }

private:
    const TFtpPhotoAccount& FAccount;
    std::unique_ptr<CURL, TCurlEasyDeleter> FCurl;
    QByteArray FUser;
    QByteArray FPassword;
};

// The reason for the user, with the file it concerns.
QString Failure(CURLcode rc, const QString& name) {
    const QString reason = QString::fromUtf8(curl_easy_strerror(rc));
    return name.isEmpty() ? reason : name + QStringLiteral(": ") + reason;
}

bool Reached(CURLcode rc) {
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_LOGIN_DENIED:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return false;
    default:
        return true;
    }
}

} // namespace

TFtpPhotoFolder::TFtpPhotoFolder(TFtpPhotoAccount account, QObject* parent)
    : QObject(parent), FAccount(std::move(account)) {
    InitCurlOnce();
    qRegisterMetaType<TFtpPhotoResult>();
}

bool TFtpPhotoFolder::Run(QList<TFtpPhotoStep> steps) {
    if (FBusy)
        return false;
    FBusy = true;
    auto result = std::make_shared<TFtpPhotoResult>();
    QThread* worker = QThread::create([account = FAccount, steps = std::move(steps), result] {
        *result = RunSteps(account, steps);
    });
    // The thread is nobody's child: a window closed during a run leaves it
    // to finish and free itself, and the report goes nowhere.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this, [this, result] {
        FBusy = false;
        emit Finished(*result);
    });
    worker->start();
    return true;
}

TFtpPhotoResult TFtpPhotoFolder::RunSteps(const TFtpPhotoAccount& account,
                                          const QList<TFtpPhotoStep>& steps) {
    InitCurlOnce();
    TFtpPhotoResult result;
    TFolderSession session(account);
    const auto folderUrl = session.FolderUrl();
    if (!session.Ready() || !folderUrl) {
        result.Error = QStringLiteral("unusable FTP server address or folder");
        return result;
    }
    // Logging in and entering the folder first tells an unreachable server
    // or a refused account from a failed step.
    const CURLcode login =
        session.Perform(*folderUrl, [](CURL* c) { curl_easy_setopt(c, CURLOPT_NOBODY, 1L); });
    if (login != CURLE_OK) {
        result.Connected = Reached(login);
        result.LoginRefused = login == CURLE_LOGIN_DENIED;
        result.Error = Failure(login, QString());
        return result;
    }
    result.Connected = true;

    for (const TFtpPhotoStep& step : steps) {
        if (step.Kind == TFtpPhotoStep::Connect)
            continue;
        const auto url = session.FileUrl(step.RemoteName);
        if (!url) {
            result.Error = QStringLiteral("unusable file name: ") + step.RemoteName;
            return result;
        }
        std::optional<qint64> size;
        if (step.Kind != TFtpPhotoStep::Upload) {
            if (const CURLcode rc = session.Size(*url, &size); rc != CURLE_OK) {
                result.Error = Failure(rc, step.RemoteName);
                return result;
            }
        }
        if (step.Kind == TFtpPhotoStep::DeleteIfPresent) {
            if (!size)
                continue;
            if (const CURLcode rc = session.Delete(*folderUrl, step.RemoteName); rc != CURLE_OK) {
                result.Error = Failure(rc, step.RemoteName);
                return result;
            }
            result.Deleted << step.RemoteName;
            continue;
        }
        if (step.Kind == TFtpPhotoStep::UploadIfAbsent && size)
            continue;
        QFile file(step.LocalPath);
        if (!file.open(QIODevice::ReadOnly)) {
            result.Error = step.RemoteName + QStringLiteral(": ") + file.errorString();
            return result;
        }
        // Only the return code counts: libcurl may leave text in its error
        // buffer after a good upload.
        if (const CURLcode rc = session.Upload(*url, &file); rc != CURLE_OK) {
            result.Error = Failure(rc, step.RemoteName);
            return result;
        }
        result.Uploaded << step.RemoteName;
    }
    result.Ok = true;
    return result;
}
