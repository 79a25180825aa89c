#pragma once

#include <ImageItem.h>
#include <QString>
#include <vector>

// The pictures of a message being composed, shared by the talk window and
// the room window: what was inserted, and what goes with the text when it
// is sent.

// A picture to upload once its message has left; SaveName is the name the
// message's picture list carries (the digest and the file's extension).
struct TPictureUpload {
    QString LocalFile;
    QString SaveName;
    friend bool operator==(const TPictureUpload&, const TPictureUpload&) = default;
};

// The pictures inserted into an input box since the last send.
class TPictureList {
public:
    // A picture inserted again (same digest) is kept once, so it is listed
    // and uploaded once however often its tag occurs.
    void Add(const TImageItem& item);
    // The pictures that go with this text, in insertion order: those whose
    // file still exists and whose tag is still in the text.
    std::vector<TPictureUpload> UploadsFor(const QString& text) const;
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }

private:
    std::vector<TImageItem> FItems;
};

// {"imagelist":[{"filename":...},...]}; an empty array without pictures.
QString PictureListText(const std::vector<TPictureUpload>& uploads);
