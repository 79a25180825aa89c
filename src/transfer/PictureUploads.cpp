#include "PictureUploads.h"

#include "ZelAppClient.h"

TPictureUploads::TPictureUploads(TZelAppClient* client, QObject* parent)
    : QObject(parent), FClient(client) {}

void TPictureUploads::CreateSendImgThread(TUploadType uploadType, int roomId, const QString& userId,
                                          const QString& saveName, const QString& fileName) {
    auto* worker = new TFtpClientThread;
    worker->SetHost(FClient->FtpHost());
    worker->SetPort(FClient->FtpPort());
    worker->SetUserName(FClient->FtpUser());
    worker->SetUserPwd(FClient->FtpPwd());
    worker->SetRootDir(FClient->FtpRootDir());
    worker->SetSaveName(saveName);
    worker->SetFileName(fileName);
    worker->SetUploadType(uploadType);
    worker->SetRoomID(roomId);
    worker->SetUserID(userId);
    worker->SetPictureSettleMs(FPictureSettleMs);
    worker->SetTimeouts(FTimeouts);
    // Reports come from the worker thread and run here, on this object's
    // thread, with their own copies of the names.
    connect(worker, &TFtpClientThread::RoomImgUploaded, this,
            [this](const QString& name, int room) {
                if (room != 0)
                    FClient->SendImageUploadEnd(room, name);
                emit PictureStored(UT_RoomImg, name);
            });
    connect(worker, &TFtpClientThread::ImImgUploaded, this,
            [this](const QString& name, const QString& user) {
                FClient->SendIMImageUploadEnd(user, name);
                emit PictureStored(UT_ImImg, name);
            });
    connect(worker, &TFtpClientThread::UploadError, this,
            [this, uploadType, saveName] { emit PictureFailed(uploadType, saveName); });
    worker->start();
}
