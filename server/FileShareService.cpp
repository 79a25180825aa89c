#include "FileShareService.h"

#include "Directory.h"
#include "FileNames.h"
#include "JsonArrayWriter.h"
#include "Permissions.h"
#include "Router.h"
#include "ServerContext.h"
#include "ServerSession.h"
#include "ServerStore.h"

#include <JsonWriter.h>
#include <ProtocolNumbers.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString DateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
} // namespace

TFileShareService::TFileShareService(TServerContext& context, TRouter& router) : FContext(context) {
    using A = TRouter::TAccess;
    auto bind = [this](void (TFileShareService::*handler)(TServerSession&, const TJsonObject&)) {
        return [this, handler](TServerSession& s, const TJsonObject& m) { (this->*handler)(s, m); };
    };
    router.Add(PN_AddFileShare, A::LoggedIn, bind(&TFileShareService::AddFile));
    router.Add(PN_FileUpEnd, A::LoggedIn, bind(&TFileShareService::UploadEnd));
    router.Add(PN_EditFileShare, A::LoggedIn, bind(&TFileShareService::EditFile));
    router.Add(PN_DelFileShare, A::LoggedIn, bind(&TFileShareService::DeleteFile));
    router.Add(PN_ShareFileList, A::LoggedIn, bind(&TFileShareService::ListFiles));
}

TSharedFile* TFileShareService::FileOf(TServerSession& session, const TJsonObject& m,
                                       bool adminsToo) {
    TSharedFile* file = FFiles.Find(m.I32("fileid"));
    const TUserAccount& sender = *session.User();
    bool allowed = file && file->OwnerKey == sender.Key();
    if (file && !allowed && adminsToo) {
        const TUserAccount* owner = FContext.Directory().FindUser(file->UserId);
        allowed = owner && TPermissions::IsAdminOf(sender, owner->Deptid);
    }
    if (!allowed) {
        session.LogProblem(QStringLiteral("shared file %1 is not the sender's").arg(m.I("fileid")));
        return nullptr;
    }
    return file;
}

void TFileShareService::AddFile(TServerSession& session, const TJsonObject& m) {
    const TUserAccount& user = *session.User();
    TSharedFile file;
    file.OwnerKey = user.Key();
    file.UserId = user.UserId;
    file.FileName = TFileNames::BareName(m.S("filename"));
    file.FileSize = m.I("filesize");
    file.SaveName = m.S("savename");
    file.Pwd = m.S("pwd");
    file.Mark = m.S("mark");
    // The upload has not happened yet, whatever "isok" says.
    file.IsOk = false;
    const QString date = m.S("date");
    file.Date = QDateTime::fromString(date, DateFormat).isValid() ? date : FContext.NowText();
    const bool valid = !file.FileName.isEmpty() && file.FileName.size() <= MaxNameLength &&
                       file.FileSize >= 0 && TFileNames::IsUploadName(file.SaveName) &&
                       file.Pwd.size() <= MaxPasswordLength && file.Mark.size() <= MaxMarkLength;
    const TSharedFile* added = valid ? FFiles.Add(std::move(file)) : nullptr;
    if (added)
        FContext.Store().SaveFile(*added);
    TJsonWriter answer;
    answer.AddBool("ok", added != nullptr).AddInt("fileid", added ? added->ID : 0);
    // A client with several registrations open tells the answers apart by
    // the mark it gave the request.
    if (m.Has("reqid"))
        answer.AddInt("reqid", m.I("reqid"));
    session.Send(PN_AddFileShare, answer);
    if (!added)
        session.LogProblem(QStringLiteral("shared file refused"));
}

QString TFileShareService::LocalPath(const TSharedFile& file) const {
    const QString owner = TFileNames::BareName(file.UserId);
    if (FShareDir.isEmpty() || owner != file.UserId || owner.isEmpty() ||
        !TFileNames::IsUploadName(file.SaveName))
        return {};
    return QDir(FShareDir).filePath(QStringLiteral("ShareFiles/") + owner + u'/' + file.SaveName);
}

void TFileShareService::UploadEnd(TServerSession& session, const TJsonObject& m) {
    TSharedFile* file = FileOf(session, m, false);
    bool ok = file != nullptr;
    if (file && !FShareDir.isEmpty()) {
        // Others download by the registered size; a file that is missing or
        // of another size stays unfinished and hidden.
        const QFileInfo bytes(LocalPath(*file));
        if (!bytes.isFile() || bytes.size() != file->FileSize) {
            session.LogProblem(
                QStringLiteral("shared file %1 is not on the file server as registered")
                    .arg(file->ID));
            ok = false;
        }
    }
    if (ok) {
        file->IsOk = true;
        FContext.Store().SaveFile(*file);
    }
    // Answered either way: the uploader's window waits for it.
    TJsonWriter answer;
    answer.AddInt("fileid", m.I32("fileid")).AddBool("ok", ok);
    session.Send(PN_FileUpEnd, answer);
}

TJsonWriter TFileShareService::FileInfo(int id, const TSharedFile* file) {
    TJsonWriter info;
    info.AddInt("fileid", id)
        .AddString("filename", file ? file->FileName : QString())
        .AddString("pwd", file ? file->Pwd : QString())
        .AddString("mark", file ? file->Mark : QString());
    return info;
}

void TFileShareService::EditFile(TServerSession& session, const TJsonObject& m) {
    TSharedFile* file = FileOf(session, m, true);
    const QString name = TFileNames::BareName(m.S("filename"));
    const QString pwd = m.S("pwd");
    const QString mark = m.S("mark");
    const bool ok = file && !name.isEmpty() && name.size() <= MaxNameLength &&
                    pwd.size() <= MaxPasswordLength && mark.size() <= MaxMarkLength;
    if (ok) {
        file->FileName = name;
        file->Pwd = pwd;
        file->Mark = mark;
        FContext.Store().SaveFile(*file);
    }
    // A refused edit still tells the window what the file holds now.
    TJsonWriter answer;
    answer.AddBool("ok", ok).AddString("fileinfo", FileInfo(m.I32("fileid"), file).Text());
    session.Send(PN_EditFileShare, answer);
}

void TFileShareService::DeleteFile(TServerSession& session, const TJsonObject& m) {
    const TSharedFile* file = FileOf(session, m, true);
    const int id = m.I32("fileid");
    const QString path = file ? LocalPath(*file) : QString();
    const QString ownerKey = file ? file->OwnerKey : QString();
    const QString saveName = file ? file->SaveName : QString();
    const bool ok = file && FFiles.Remove(id);
    if (ok) {
        FContext.Store().DeleteFile(id);
        // The same content shared twice is one file on the server.
        bool used = false;
        for (const TSharedFile* other : FFiles.FilesOf(ownerKey))
            used = used || other->SaveName == saveName;
        if (!path.isEmpty() && !used)
            QFile::remove(path);
    }
    TJsonWriter answer;
    answer.AddBool("ok", ok).AddInt("fileid", id);
    session.Send(PN_DelFileShare, answer);
}

void TFileShareService::ListFiles(TServerSession& session, const TJsonObject& m) {
    const TUserAccount& viewer = *session.User();
    const TUserAccount* owner = FContext.Directory().FindUser(m.S("userid"));
    const bool own = owner && owner->Key() == viewer.Key();
    const bool ok = owner && (own || TPermissions::MayTalk(viewer, *owner));
    TJsonArrayWriter list;
    if (ok) {
        for (const TSharedFile* file : FFiles.FilesOf(owner->Key())) {
            // Others see only what can be downloaded.
            if (!own && !file->IsOk)
                continue;
            TJsonWriter entry;
            entry.AddInt("id", file->ID)
                .AddString("userid", file->UserId)
                .AddString("filename", file->FileName)
                .AddInt("filesize", file->FileSize)
                .AddString("savename", file->SaveName)
                .AddString("date", file->Date)
                .AddString("pwd", file->Pwd)
                .AddString("mark", file->Mark)
                .AddBool("isok", file->IsOk);
            list.Add(entry);
        }
    }
    // The owner asked about, as asked: a client with several lists open
    // tells the answers apart by it.
    TJsonWriter answer;
    answer.AddBool("ok", ok).AddString("filelist", list.Text()).AddString("userid", m.S("userid"));
    session.Send(PN_ShareFileList, answer);
}
