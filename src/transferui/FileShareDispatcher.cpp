#include "FileShareDispatcher.h"

#include "FileShareRules.h"
#include "frmFileShare.h"

#include <JsonObject.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QThreadPool>
#include <ZelAppClient.h>

TFileShareDispatcher::TFileShareDispatcher(TZelAppClient* client,
                                           std::shared_ptr<TShareTransfers> transfers,
                                           QObject* parent)
    : QObject(parent), FClient(client), FTransfers(std::move(transfers)) {
    // Outliving the client object is harmless: its going clears the pointer.
    connect(FClient, &QObject::destroyed, this, [this] { FClient = nullptr; });
    FClient->OnGetFileList = [this](TZelAppClient*, bool ok, const QString& list) {
        ListAnswer(ok, list);
    };
    FClient->OnAddFileShare = [this](TZelAppClient*, bool ok, int id) { AddAnswer(ok, id); };
    FClient->OnFileUpEnd = [this](TZelAppClient*, int id) { UploadEndAnswer(id); };
    FClient->OnEditFileShare = [this](TZelAppClient*, bool ok, const QString& info) {
        EditAnswer(ok, info);
    };
    FClient->OnDelFileShare = [this](TZelAppClient*, bool ok, int id) { DeleteAnswer(ok, id); };
}

TFileShareDispatcher::~TFileShareDispatcher() {
    if (!FClient)
        return;
    FClient->OnGetFileList = nullptr;
    FClient->OnAddFileShare = nullptr;
    FClient->OnFileUpEnd = nullptr;
    FClient->OnEditFileShare = nullptr;
    FClient->OnDelFileShare = nullptr;
}

void TFileShareDispatcher::RequestList(TfrmFileShare* asker, const QString& userId) {
    FPendingLists.emplace_back(asker);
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
    // Answers to 10027 carry no reference to the request; the server answers
    // in order, so the records wait in the order they were sent.
    FPendingAdds.push_back(upload);
    FClient->AddFileShare(upload->Item);
}

void TFileShareDispatcher::AddAnswer(bool ok, int fileId) {
    if (FPendingAdds.empty())
        return;
    std::shared_ptr<TUpload> upload = FPendingAdds.front();
    FPendingAdds.pop_front();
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
    job.OwnerId = FClient->MeInfo.UserId;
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
        self->FPendingEnds[upload->Item.ID] = upload;
        self->FClient->FileUpEnd(upload->Item.ID);
    };
    FTransfers->StartUpload(job, std::move(report));
}

void TFileShareDispatcher::UploadEndAnswer(int fileId) {
    auto it = FPendingEnds.find(fileId);
    if (it == FPendingEnds.end())
        return;
    std::shared_ptr<TUpload> upload = it->second;
    FPendingEnds.erase(it);
    --FUploadsInFlight;
    if (upload->Window)
        upload->Window->UploadFinished(upload->Item);
}

void TFileShareDispatcher::ListAnswer(bool ok, const QString& list) {
    if (FPendingLists.empty())
        return;
    QPointer<TfrmFileShare> window = FPendingLists.front();
    FPendingLists.pop_front();
    if (window)
        window->ListAnswer(ok, list);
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
