#include "FileShareService.h"

#include "Directory.h"
#include "FileNames.h"
#include "JsonArrayWriter.h"
#include "Permissions.h"
#include "Router.h"
#include "ServerContext.h"
#include "ServerSession.h"

#include <JsonWriter.h>
#include <ProtocolNumbers.h>
#include <QDateTime>

namespace {
QLatin1StringView K(const char* key) {
    return QLatin1StringView(key);
}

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

TSharedFile* TFileShareService::OwnFile(TServerSession& session, const TJsonObject& m) {
    TSharedFile* file = FFiles.Find(m.I32(K("fileid")));
    if (!file || file->OwnerKey != session.User()->Key()) {
        session.LogProblem(
            QStringLiteral("shared file %1 is not the sender's").arg(m.I(K("fileid"))));
        return nullptr;
    }
    return file;
}

void TFileShareService::AddFile(TServerSession& session, const TJsonObject& m) {
    const TUserAccount& user = *session.User();
    TSharedFile file;
    file.OwnerKey = user.Key();
    file.UserId = user.UserId;
    file.FileName = TFileNames::BareName(m.S(K("filename")));
    file.FileSize = m.I(K("filesize"));
    file.SaveName = m.S(K("savename"));
    file.Pwd = m.S(K("pwd"));
    file.Mark = m.S(K("mark"));
    // The upload has not happened yet, whatever "isok" says.
    file.IsOk = false;
    const QString date = m.S(K("date"));
    file.Date = QDateTime::fromString(date, DateFormat).isValid() ? date : FContext.NowText();
    const bool valid = !file.FileName.isEmpty() && file.FileName.size() <= MaxNameLength &&
                       file.FileSize >= 0 && TFileNames::IsUploadName(file.SaveName) &&
                       file.Pwd.size() <= MaxPasswordLength && file.Mark.size() <= MaxMarkLength;
    const TSharedFile* added = valid ? FFiles.Add(std::move(file)) : nullptr;
    TJsonWriter answer;
    answer.AddBool(K("ok"), added != nullptr).AddInt(K("fileid"), added ? added->ID : 0);
    session.Send(PN_AddFileShare, answer);
    if (!added)
        session.LogProblem(QStringLiteral("shared file refused"));
}

void TFileShareService::UploadEnd(TServerSession& session, const TJsonObject& m) {
    TSharedFile* file = OwnFile(session, m);
    if (!file)
        return;
    file->IsOk = true;
    TJsonWriter answer;
    answer.AddInt(K("fileid"), file->ID);
    session.Send(PN_FileUpEnd, answer);
}

TJsonWriter TFileShareService::FileInfo(int id, const TSharedFile* file) {
    TJsonWriter info;
    info.AddInt(K("fileid"), id)
        .AddString(K("filename"), file ? file->FileName : QString())
        .AddString(K("pwd"), file ? file->Pwd : QString())
        .AddString(K("mark"), file ? file->Mark : QString());
    return info;
}

void TFileShareService::EditFile(TServerSession& session, const TJsonObject& m) {
    TSharedFile* file = OwnFile(session, m);
    const QString name = TFileNames::BareName(m.S(K("filename")));
    const QString pwd = m.S(K("pwd"));
    const QString mark = m.S(K("mark"));
    const bool ok = file && !name.isEmpty() && name.size() <= MaxNameLength &&
                    pwd.size() <= MaxPasswordLength && mark.size() <= MaxMarkLength;
    if (ok) {
        file->FileName = name;
        file->Pwd = pwd;
        file->Mark = mark;
    }
    // A refused edit still tells the window what the file holds now.
    TJsonWriter answer;
    answer.AddBool(K("ok"), ok).AddString(K("fileinfo"), FileInfo(m.I32(K("fileid")), file).Text());
    session.Send(PN_EditFileShare, answer);
}

void TFileShareService::DeleteFile(TServerSession& session, const TJsonObject& m) {
    const TSharedFile* file = OwnFile(session, m);
    const int id = m.I32(K("fileid"));
    const bool ok = file && FFiles.Remove(id);
    TJsonWriter answer;
    answer.AddBool(K("ok"), ok).AddInt(K("fileid"), id);
    session.Send(PN_DelFileShare, answer);
}

void TFileShareService::ListFiles(TServerSession& session, const TJsonObject& m) {
    const TUserAccount& viewer = *session.User();
    const TUserAccount* owner = FContext.Directory().FindUser(m.S(K("userid")));
    const bool own = owner && owner->Key() == viewer.Key();
    const bool ok = owner && (own || TPermissions::MayTalk(viewer, *owner));
    TJsonArrayWriter list;
    if (ok) {
        for (const TSharedFile* file : FFiles.FilesOf(owner->Key())) {
            // Others see only what can be downloaded.
            if (!own && !file->IsOk)
                continue;
            TJsonWriter entry;
            entry.AddInt(K("id"), file->ID)
                .AddString(K("userid"), file->UserId)
                .AddString(K("filename"), file->FileName)
                .AddInt(K("filesize"), file->FileSize)
                .AddString(K("savename"), file->SaveName)
                .AddString(K("date"), file->Date)
                .AddString(K("pwd"), file->Pwd)
                .AddString(K("mark"), file->Mark)
                .AddBool(K("isok"), file->IsOk);
            list.Add(entry);
        }
    }
    TJsonWriter answer;
    answer.AddBool(K("ok"), ok).AddString(K("filelist"), list.Text());
    session.Send(PN_ShareFileList, answer);
}
