#pragma once

#include "ShareTransfers.h"

#include <FileItem.h>
#include <FileShareReply.h>
#include <QObject>
#include <QPointer>
#include <ZelAppClient.h>
#include <deque>
#include <map>
#include <memory>
#include <vector>

class TfrmFileShare;

// The one owner of the client object's file-share events. Several file-share
// windows may be open at once; each answer goes to the window that asked:
// registrations by the mark the request carried (in the order sent when the
// server does not echo it), lists by the owner the answer names, edits,
// deletes and completions by file ID. When the link ends or a new login
// discards what was waiting to leave, every open request is told it failed.
// Uploads belong to this object, not to a window: a window closed while its
// file is on its way still gets the file finished on the server (10030), so
// the file does not stay hidden forever; downloads of a closed window run
// on here too.
class TFileShareDispatcher : public QObject {
    Q_OBJECT
public:
    TFileShareDispatcher(TZelAppClient* client, std::shared_ptr<TShareTransfers> transfers,
                         QObject* parent = nullptr);
    ~TFileShareDispatcher() override;

    TZelAppClient* Client() const { return FClient; }
    TShareTransfers* Transfers() const { return FTransfers.get(); }

    void RequestList(TfrmFileShare* asker, const QString& userId);
    void RequestEdit(TfrmFileShare* asker, int id, const QString& fileName, const QString& pwd,
                     const QString& mark);
    void RequestDelete(TfrmFileShare* asker, int id, const QString& saveName);
    // Hashes the file on a pool thread, registers it (10027), uploads it
    // and reports its end (10030). Several may run at once.
    void StartShare(TfrmFileShare* asker, const QString& path, const QString& pwd,
                    const QString& mark);

    // Uploads registered or running, for the window's and the tests' sake.
    int UploadsInFlight() const { return FUploadsInFlight; }

    // The download queue of a window that closed with downloads the user
    // had chosen a place for: they run to their end here, and each end is
    // told in a hint popup naming the file.
    void KeepDownloads(std::unique_ptr<TShareDownloads> downloads);
    void BackgroundDownloadDone(const QString& savePath, bool saved);
    int BackgroundDownloads() const { return static_cast<int>(FBackground.size()); }

private:
    struct TUpload {
        QPointer<TfrmFileShare> Window;
        TFileItem Item;
        int Tag = 0;
    };
    struct TListRequest {
        QPointer<TfrmFileShare> Window;
        QString UserId;
    };
    struct TByIdRequest {
        QPointer<TfrmFileShare> Window;
        int ID = 0;
    };
    void Registered(std::shared_ptr<TUpload> upload);
    void Reply(const TFileShareReply& reply);
    void AddAnswer(bool ok, int fileId, int tag);
    void UploadEndAnswer(bool ok, int fileId);
    void ListAnswer(const TFileShareReply& reply);
    void EditAnswer(bool ok, const QString& info);
    void DeleteAnswer(bool ok, int fileId);
    void RequestsLost();
    void DropFinishedDownloads();
    static QPointer<TfrmFileShare> TakeById(std::deque<TByIdRequest>& pending, int id);

    // The client may go first when both belong to the main window.
    TZelAppClient* FClient; // nulled when the client object goes first
    std::shared_ptr<TShareTransfers> FTransfers;
    std::deque<TListRequest> FPendingLists;
    std::deque<std::shared_ptr<TUpload>> FPendingAdds;
    std::map<int, std::shared_ptr<TUpload>> FPendingEnds;
    std::deque<TByIdRequest> FPendingEdits;
    std::deque<TByIdRequest> FPendingDeletes;
    std::vector<std::unique_ptr<TShareDownloads>> FBackground;
    int FUploadsInFlight = 0;
    int FLastTag = 0;
};
