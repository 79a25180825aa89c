#pragma once

#include <ImageItem.h>
#include <QFuture>
#include <QImage>
#include <QString>

// A finished capture file, or why there is none.
struct TCaptureFile {
    TImageItem Item; // empty ImgFile when the capture failed
    QString Error;
    bool Ok() const { return !Item.ImgFile.isEmpty(); }
};

// Encodes the picture as JPEG (the encoder's default quality) and writes it
// into `folder` as a new GUID text with ".jpg"; the item's Md5 is the digest
// of the JPEG file's bytes, not of the name.
TCaptureFile SaveCapture(const QImage& picture, const QString& folder);

// The same off the GUI thread; attach the continuation with a context
// object (QFuture::then(context, ...)) so it runs on that object's thread.
QFuture<TCaptureFile> SaveCaptureInBackground(const QImage& picture, const QString& folder);
