#pragma once

#include "ChatFeatures.h"

class TPictureUploads;

// Sends a room message's pictures to the picture server; the server is told
// when each is in place, and every member's waiting picture turns into it.
class TRoomPictureUploader : public IRoomPictureUploader {
public:
    explicit TRoomPictureUploader(TPictureUploads* uploads) : FUploads(uploads) {}
    void StartUpload(int roomId, const TPictureUpload& upload) override;

private:
    TPictureUploads* FUploads;
};

// "选择图片": an open-picture dialog; the chosen file's digest is computed
// off the GUI thread, then the picture goes to the editor.
class TRoomPictureSource : public IRoomPictureSource {
public:
    void PickPicture(QWidget* anchor, TPicked picked) override;
    // The dialog's filters, the first listing every picture kind.
    static QStringList PictureFilters();
};
