#include "FileShareDispatcher.h"

#include "FileShareRules.h"
#include "frmFileShare.h"

#include <JsonObject.h>
#include <ProtocolNumbers.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QThreadPool>
#include <QTimer>
#include <ZelAppClient.h>
#include <algorithm>
#include <frmHintNotice.h>

namespace {
// A window that is gone or closed hears nothing more: no box pops up for a
// window the user has shut.
bool Listens(const QPointer<TfrmFileShare>& window) {
    return window && window->isVisible();
}
} // namespace

TFileShareDispatcher::TFileShareDispatcher(TZelAppClient* client,
                                           std::shared_ptr<TShareTransfers> transfers,
                                           QObject* parent)
    : QObject(parent), FClient(client), FTransfers(std::move(transfers)) {
    // Outliving the client object is harmless: its going clears the pointer.
    connect(FClient, &QObject::destroyed, this, [this] { FClient = nullptr; });
    connect(FClient, &TZelAppClient::RequestsLost, this, &TFileShareDispatcher::RequestsLost);
    FClient->OnFileShareReply = [this](TZelAppClient*, const TFileShareReply& reply) {
        Reply(reply);
    };
    FClient->OnEditFileShare = [this](TZelAppClient*, bool ok, const QString& info) {
        EditAnswer(ok, info);
    };
    FClient->OnDelFileShare = [this](TZelAppClient*, bool ok, int id) { DeleteAnswer(ok, id); };
}

TFileShareDispatcher::~TFileShareDispatcher() {
    if (!FClient)
        return;
    FClient->OnFileShareReply = nullptr;
    FClient->OnEditFileShare = nullptr;
    FClient->OnDelFileShare = nullptr;
}

void TFileShareDispatcher::RequestList(TfrmFileShare* asker, const QString& userId) {
    FPendingLists.push_back({asker, userId});
    FClient->GetShareFileList(userId);
}

void TFileShareDispatcher::RequestEdit(TfrmFileShare* asker, int id, const QString& fileName,
                                       const QString& pwd, const QString& mark) {
    FPendingEdits.push_back({asker, id});
    FClient->EditFileShare(id, fileName, pwd, mark);
}

void TFileShareDispatcher::RequestDelete(TfrmFileShare* asker, int id, const QString& saveName) {
    FPendingDeletes.push_back({asker, id});
    FClient->DelFileShare(id, saveName);
}

void TFileShareDispatcher::StartShare(TfrmFileShare* asker, const QString& path, const QString& pwd,
                                      const QString& mark) {
    auto upload = std::make_shared<TUpload>();
    upload->Window = asker;
    upload->Item.FileName = path;
    upload->Item.Pwd = pwd;
    upload->Item.Mark = mark;
    upload->Item.IsHavePwd = !pwd.isEmpty();
    upload->Item.UserId = FClient->MeInfo.UserId;
    upload->Item.IsOk = false;
    upload->Item.Date =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ++FUploadsInFlight;
    // Hashing a large file takes seconds; the window stays responsive.
    QPointer<TFileShareDispatcher> self(this);
    QThreadPool::globalInstance()->start([self, upload, path] {
        const FileShareRules::THashResult hash = FileShareRules::HashFile(path);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, upload, hash] {
                if (!self)
                    return;
                if (!hash.Ok) {
                    --self->FUploadsInFlight;
                    if (upload->Window)
                        upload->Window->UploadRefused();
                    return;
                }
                upload->Item.FileSize = hash.Size;
                upload->Item.SaveName = hash.SaveName;
                self->Registered(upload);
            },
            Qt::QueuedConnection);
    });
}

void TFileShareDispatcher::Registered(std::shared_ptr<TUpload> upload) {
    if (!FClient) {
        --FUploadsInFlight;
        return;
    }
    // The mark comes back with the answer, so a lost request or answer
    // never shifts the others onto the wrong file.
    upload->Tag = ++FLastTag;
    FPendingAdds.push_back(upload);
    if (upload->Window)
        upload->Window->UploadRegistering();
    FClient->AddFileShare(upload->Item, upload->Tag);
}

void TFileShareDispatcher::Reply(const TFileShareReply& reply) {
    switch (reply.Protocol) {
    case PN_AddFileShare:
        AddAnswer(reply.Ok, reply.FileID, reply.RequestTag);
        break;
    case PN_FileUpEnd:
        UploadEndAnswer(reply.Ok, reply.FileID);
        break;
    case PN_ShareFileList:
        ListAnswer(reply);
        break;
    default:
        break;
    }
}

void TFileShareDispatcher::AddAnswer(bool ok, int fileId, int tag) {
    // Without the echoed mark (a server that does not know it) the oldest
    // registration is the one answered; a mark that matches nothing answers
    // a request already told it failed.
    auto it = tag == 0 ? FPendingAdds.begin()
                       : std::find_if(FPendingAdds.begin(), FPendingAdds.end(),
                                      [tag](const auto& u) { return u->Tag == tag; });
    if (it == FPendingAdds.end())
        return;
    std::shared_ptr<TUpload> upload = *it;
    FPendingAdds.erase(it);
    if (!ok) {
        --FUploadsInFlight;
        if (upload->Window)
            upload->Window->UploadRefused();
        return;
    }
    upload->Item.ID = fileId;
    TShareUploadJob job;
    job.Host = FClient->FtpHost();
    job.Port = FClient->FtpPort();
    job.UserName = FClient->FtpUser();
    job.UserPwd = FClient->FtpPwd();
    job.RootDir = FClient->FtpRootDir();
    job.OwnerId = upload->Item.UserId;
    job.FileName = upload->Item.FileName;
    job.SaveName = upload->Item.SaveName;
    job.FileID = fileId;
    QPointer<TFileShareDispatcher> self(this);
    TShareUploadReport report;
    report.Begin = [upload] {
        if (upload->Window)
            upload->Window->UploadBegin();
    };
    report.Progress = [upload](int percent) {
        if (upload->Window)
            upload->Window->UploadProgress(percent);
    };
    report.Error = [self, upload] {
        if (self)
            --self->FUploadsInFlight;
        if (upload->Window)
            upload->Window->UploadError();
    };
    report.End = [self, upload] {
        if (!self)
            return;
        if (!self->FClient) {
            --self->FUploadsInFlight;
            return;
        }
        self->FPendingEnds[upload->Item.ID] = upload;
        self->FClient->FileUpEnd(upload->Item.ID);
    };
    FTransfers->StartUpload(job, std::move(report));
}

void TFileShareDispatcher::UploadEndAnswer(bool ok, int fileId) {
    auto it = FPendingEnds.find(fileId);
    if (it == FPendingEnds.end())
        return;
    std::shared_ptr<TUpload> upload = it->second;
    FPendingEnds.erase(it);
    --FUploadsInFlight;
    if (!upload->Window)
        return;
    // Refused: the bytes did not reach the file server as registered.
    if (ok)
        upload->Window->UploadFinished(upload->Item);
    else
        upload->Window->UploadError();
}

void TFileShareDispatcher::ListAnswer(const TFileShareReply& reply) {
    // The owner the answer names, else the owner of its files; only a
    // server that says neither is answered in the order asked.
    QString owner = reply.OwnerId;
    if (owner.isEmpty()) {
        const std::vector<TFileItem> items = FileShareRules::ParseList(reply.FileList);
        if (!items.empty())
            owner = items.front().UserId;
    }
    std::vector<QPointer<TfrmFileShare>> windows;
    if (owner.isEmpty()) {
        if (FPendingLists.empty())
            return;
        windows.push_back(FPendingLists.front().Window);
        FPendingLists.pop_front();
    } else {
        // Every open request for that owner wants this list; one answer
        // settles them all.
        for (auto it = FPendingLists.begin(); it != FPendingLists.end();) {
            if (it->UserId.compare(owner, Qt::CaseInsensitive) != 0) {
                ++it;
                continue;
            }
            if (std::find(windows.begin(), windows.end(), it->Window) == windows.end())
                windows.push_back(it->Window);
            it = FPendingLists.erase(it);
        }
    }
    for (const QPointer<TfrmFileShare>& window : windows)
        if (window)
            window->ListAnswer(reply.Ok, reply.FileList);
}

QPointer<TfrmFileShare> TFileShareDispatcher::TakeById(std::deque<TByIdRequest>& pending, int id) {
    auto it = std::find_if(pending.begin(), pending.end(),
                           [id](const TByIdRequest& r) { return r.ID == id; });
    // An answer whose ID matches nothing settles the oldest request, so a
    // confused server cannot leave a window locked behind it.
    if (it == pending.end())
        it = pending.begin();
    if (it == pending.end())
        return {};
    QPointer<TfrmFileShare> window = it->Window;
    pending.erase(it);
    return window;
}

void TFileShareDispatcher::EditAnswer(bool ok, const QString& info) {
    TJsonDocument doc(info);
    const QPointer<TfrmFileShare> window = TakeById(FPendingEdits, doc.Root().I32("fileid"));
    if (window)
        window->EditAnswer(ok, info);
}

void TFileShareDispatcher::DeleteAnswer(bool ok, int fileId) {
    const QPointer<TfrmFileShare> window = TakeById(FPendingDeletes, fileId);
    if (window)
        window->DeleteAnswer(ok, fileId);
}

void TFileShareDispatcher::RequestsLost() {
    // Taken out first: a window told of its failure may ask again at once.
    const auto lists = std::exchange(FPendingLists, {});
    const auto adds = std::exchange(FPendingAdds, {});
    const auto ends = std::exchange(FPendingEnds, {});
    const auto edits = std::exchange(FPendingEdits, {});
    const auto deletes = std::exchange(FPendingDeletes, {});
    FUploadsInFlight -= static_cast<int>(adds.size() + ends.size());

    std::vector<QPointer<TfrmFileShare>> told;
    for (const TListRequest& r : lists) {
        if (!Listens(r.Window) || std::find(told.begin(), told.end(), r.Window) != told.end())
            continue;
        told.push_back(r.Window);
        r.Window->ListAnswer(false, QString());
    }
    for (const auto& upload : adds)
        if (Listens(upload->Window))
            upload->Window->UploadRefused();
    // The file is on the file server but not finished: it stays hidden from
    // others, and the window says the upload went wrong.
    for (const auto& [id, upload] : ends)
        if (Listens(upload->Window))
            upload->Window->UploadError();
    for (const TByIdRequest& r : edits)
        if (Listens(r.Window))
            r.Window->EditAnswer(false, QString());
    for (const TByIdRequest& r : deletes)
        if (Listens(r.Window))
            r.Window->DeleteAnswer(false, r.ID);
}

void TFileShareDispatcher::KeepDownloads(std::unique_ptr<TShareDownloads> downloads) {
    if (downloads && downloads->Pending() > 0)
        FBackground.push_back(std::move(downloads));
}

void TFileShareDispatcher::BackgroundDownloadDone(const QString& savePath, bool saved) {
    const QString path = savePath.toHtmlEscaped();
    if (saved)
        TfrmHintNotice::ShowHint(QStringLiteral("文件下载完成"),
                                 QStringLiteral("文件已保存到：<br>%1").arg(path));
    else
        TfrmHintNotice::ShowHint(QStringLiteral("文件下载失败"),
                                 QStringLiteral("文件未能下载：<br>%1").arg(path));
    // Not from inside the queue's own report.
    QTimer::singleShot(0, this, &TFileShareDispatcher::DropFinishedDownloads);
}

void TFileShareDispatcher::DropFinishedDownloads() {
    std::erase_if(FBackground, [](const auto& d) { return d->Pending() == 0; });
}
