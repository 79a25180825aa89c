#pragma once

// Starts picture uploads for the room and talk windows and tells the server
// when a picture is in place.
//
//   TPictureUploads uploads(&client);     // lives as long as the client
//   uploads.CreateSendImgThread(UT_RoomImg, roomId, {}, saveName, localFile);
//
// Room picture stored → client.SendImageUploadEnd(roomId, name) unless the
// room is 0; one-to-one picture stored → client.SendIMImageUploadEnd(userId,
// name). Progress and failures of pictures are not shown to anyone. The FTP
// address, account and root come from the client's login answer at the
// moment each upload starts.

#include "FtpClientThread.h"
#include "UploadType.h"

#include <QObject>
#include <QString>

class TZelAppClient;

class TPictureUploads : public QObject {
    Q_OBJECT
public:
    explicit TPictureUploads(TZelAppClient* client, QObject* parent = nullptr);

    void CreateSendImgThread(TUploadType uploadType, int roomId, const QString& userId,
                             const QString& saveName, const QString& fileName);

    // For tests: shorter pauses and time-outs than the defaults.
    void SetPictureSettleMs(int ms) { FPictureSettleMs = ms; }
    void SetTimeouts(const TFtpTimeouts& t) { FTimeouts = t; }

signals:
    // After the client was told; for windows that want to know.
    void PictureStored(TUploadType uploadType, const QString& fileName);
    void PictureFailed(TUploadType uploadType, const QString& saveName);

private:
    TZelAppClient* FClient;
    int FPictureSettleMs = 3000;
    TFtpTimeouts FTimeouts;
};
