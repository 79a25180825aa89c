#include "RoomPictures.h"

#include "FileDigest.h"
#include "PictureFileFilters.h"
#include "PictureUploads.h"

#include <QFileDialog>
#include <QPointer>

void TRoomPictureUploader::StartUpload(int roomId, const TPictureUpload& upload) {
    FUploads->CreateSendImgThread(UT_RoomImg, roomId, QString(), upload.SaveName, upload.LocalFile);
}

QStringList TRoomPictureSource::PictureFilters() {
    return PictureFileFilters();
}

void TRoomPictureSource::PickPicture(QWidget* anchor, TPicked picked) {
    auto* dialog = new QFileDialog(anchor ? anchor->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters(PictureFilters());
    QPointer<QWidget> target(anchor);
    // Not modal in the event loop: frames keep flowing while it is open.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [target, picked](const QString& path) {
                         if (!target || path.isEmpty())
                             return;
                         Md5OfFileLater(path, target.data(), [path, picked](const QString& md5) {
                             if (!md5.isEmpty())
                                 picked(TPendingPicture{path, md5});
                         });
                     });
    dialog->open();
}
