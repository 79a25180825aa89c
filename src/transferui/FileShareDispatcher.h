#pragma once

#include "ShareTransfers.h"

#include <FileItem.h>
#include <QObject>
#include <QPointer>
#include <ZelAppClient.h>
#include <deque>
#include <map>
#include <memory>

class TfrmFileShare;

// The one owner of the client object's file-share events. Several file-share
// windows may be open at once; each answer goes to the window that asked
// (lists and registrations in the order they were sent, edits, deletes and
// completions by file ID). Uploads belong to this object, not to a window:
// a window closed while its file is on its way still gets the file finished
// on the server (10030), so the file does not stay hidden forever.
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

private:
    struct TUpload {
        QPointer<TfrmFileShare> Window;
        TFileItem Item;
    };
    struct TByIdRequest {
        QPointer<TfrmFileShare> Window;
        int ID = 0;
    };
    void Registered(std::shared_ptr<TUpload> upload);
    void AddAnswer(bool ok, int fileId);
    void UploadEndAnswer(int fileId);
    void ListAnswer(bool ok, const QString& list);
    void EditAnswer(bool ok, const QString& info);
    void DeleteAnswer(bool ok, int fileId);
    static QPointer<TfrmFileShare> TakeById(std::deque<TByIdRequest>& pending, int id);

    // The client may go first when both belong to the main window.
    TZelAppClient* FClient; // nulled when the client object goes first
    std::shared_ptr<TShareTransfers> FTransfers;
    std::deque<QPointer<TfrmFileShare>> FPendingLists;
    std::deque<std::shared_ptr<TUpload>> FPendingAdds;
    std::map<int, std::shared_ptr<TUpload>> FPendingEnds;
    std::deque<TByIdRequest> FPendingEdits;
    std::deque<TByIdRequest> FPendingDeletes;
    int FUploadsInFlight = 0;
};
