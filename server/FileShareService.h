#pragma once

#include "FileShareList.h"

#include <JsonObject.h>

class TJsonWriter;
class TRouter;
class TServerContext;
class TServerSession;
struct TUserAccount;

// Shared files: registering before the FTP upload, marking it finished,
// editing, deleting and listing. The owner changes his files, and so do the
// administrators over him (his department's, or a super administrator), as
// the file-share window offers them; his contacts see the files whose upload
// finished.
class TFileShareService {
public:
    static constexpr int MaxNameLength = 255;
    static constexpr int MaxPasswordLength = 64;
    static constexpr int MaxMarkLength = 200;

    TFileShareService(TServerContext& context, TRouter& router);

    // The FTP root on this machine. With it, a finished upload must lie under
    // ShareFiles/<owner>/ with its registered size (the size bounds what a
    // downloader accepts), and deleting a file removes bytes no other record
    // uses. Empty: neither is checked.
    void SetShareDir(const QString& dir) { FShareDir = dir; }

    const TFileShareList& Files() const { return FFiles; }
    TFileShareList& Files() { return FFiles; }

private:
    void AddFile(TServerSession& session, const TJsonObject& m);
    void UploadEnd(TServerSession& session, const TJsonObject& m);
    void EditFile(TServerSession& session, const TJsonObject& m);
    void DeleteFile(TServerSession& session, const TJsonObject& m);
    void ListFiles(TServerSession& session, const TJsonObject& m);
    // The file the message names when the sender owns it, or, with
    // adminsToo, administers its owner.
    TSharedFile* FileOf(TServerSession& session, const TJsonObject& m, bool adminsToo);
    static TJsonWriter FileInfo(int id, const TSharedFile* file);
    // Where the file's bytes lie under the share folder; empty when unknown.
    QString LocalPath(const TSharedFile& file) const;

    TServerContext& FContext;
    TFileShareList FFiles;
    QString FShareDir;
};
