#include "FtpClientThread.h"

#include "BareFileName.h"
#include "CurlGlobal.h"
#include "Log.h"
#include "RemotePath.h"

#include <QFile>
#include <algorithm>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

size_t ReadFromFile(char* buffer, size_t size, size_t count, void* userData) {
    auto* file = static_cast<QFile*>(userData);
    const qint64 n = file->read(buffer, static_cast<qint64>(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

} // namespace

struct TFtpTransferCallbacks {
    static int Progress(void* clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
        static_cast<TFtpClientThread*>(clientp)->OnProgress(ulnow);
        return 0;
    }
};

TFtpClientThread::TFtpClientThread(QObject* parent) : QThread(parent) {
    InitCurlOnce();
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TFtpClientThread::~TFtpClientThread() = default;

void TFtpClientThread::run() {
    DoUpload(true);
}

void TFtpClientThread::DoUpload(bool passive) {
    ++FTryTimes;
    if (FTryTimes > 3)
        return;
    if (FTryTimes == 1)
        emit UploadBegin();
    QString error;
    if (Attempt(passive, &error))
        return;
    qCDebug(lcLumora).noquote() << QStringLiteral("[TFtpClientThread.DoUpload]:") << error;
    if (FTryTimes >= 3)
        emit UploadError();
    else
        DoUpload(false);
}

bool TFtpClientThread::Attempt(bool passive, QString* error) {
    const bool picture = FUploadType != UT_ShareFile;
    // Every attempt starts again from the unchanged root, so a retry lands
    // in the same folder as a first success would have.
    const QString folder =
        picture ? QStringLiteral("images")
                : QStringLiteral("ShareFiles/") + (IsSafePathPart(FUserID) ? FUserID : QString());
    const auto url = picture || IsSafePathPart(FUserID)
                         ? FtpUploadUrl(FHost, FPort, FRootDir, folder, FSaveName)
                         : std::nullopt;
    if (!url) {
        *error = QStringLiteral("unusable server address, folder or file name");
        return false;
    }
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the local file: ") + file.errorString();
        return false;
    }
    std::unique_ptr<CURL, TCurlEasyDeleter> curl(curl_easy_init());
    if (!curl) {
        *error = QStringLiteral("cannot start a transfer");
        return false;
    }
    CURL* c = curl.get();
    const QByteArray user = FUserName.toUtf8();
    const QByteArray pwd = FUserPwd.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url->constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, pwd.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadFromFile);
    curl_easy_setopt(c, CURLOPT_READDATA, &file);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size()));
    curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &TFtpTransferCallbacks::Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FTimeouts.ConnectMs));
    curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, static_cast<long>(FTimeouts.ConnectMs));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     static_cast<long>(std::max(1, (FTimeouts.ResponseMs + 999) / 1000)));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(FTimeouts.LowSpeedSeconds));
    if (!passive)
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    if (!picture)
        curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS,
                         static_cast<long>(CURLFTP_CREATE_DIR_RETRY));

    // The transfer's size is known from the start: it starts at 0 %. An
    // empty file reports no progress at all.
    FMaxProgres = file.size();
    FLastPercent = -1;
    FLastReportedBytes = 0;
    FLastReport.invalidate();
    if (FMaxProgres > 0) {
        FLastPercent = 0;
        FLastReport.start();
        emit UploadProgress(0);
    }
    // Only the return code counts: libcurl may leave text in its error
    // buffer after a good active-mode upload.
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        *error = QString::fromUtf8(curl_easy_strerror(rc));
        return false;
    }

    const QString fileName = BareFileName(FSaveName);
    switch (FUploadType) {
    case UT_RoomImg:
        msleep(static_cast<unsigned long>(std::max(0, FPictureSettleMs)));
        emit RoomImgUploaded(fileName, FRoomID);
        break;
    case UT_ImImg:
        msleep(static_cast<unsigned long>(std::max(0, FPictureSettleMs)));
        emit ImImgUploaded(fileName, FUserID);
        break;
    case UT_ShareFile:
        emit UploadEnd(FFileID);
        break;
    }
    return true;
}

void TFtpClientThread::OnProgress(qint64 done) {
    if (FMaxProgres <= 0 || done <= 0)
        return;
    const int percent =
        static_cast<int>(std::min<qint64>(100, (done * 100 + FMaxProgres - 1) / FMaxProgres));
    // An equal value is repeated only for bytes that moved after a second
    // without a report: a slow transfer is not a silent one.
    const bool moving = done > FLastReportedBytes && FLastReport.isValid() &&
                        FLastReport.elapsed() >= ProgressRepeatMs;
    if (percent == FLastPercent && !moving)
        return;
    FLastPercent = percent;
    FLastReportedBytes = done;
    FLastReport.start();
    emit UploadProgress(percent);
}
