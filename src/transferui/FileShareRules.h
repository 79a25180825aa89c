#pragma once

#include <FileItem.h>
#include <QString>
#include <QUrl>
#include <vector>

// The file-share window's decisions, kept free of widgets so they are easy to
// check: how a list text becomes records, which icon a file gets, what a
// search keeps, and which received names may become a web address or a
// proposed local file name.
namespace FileShareRules {

// Icon row of a file by its extension, ignoring case; 10 for anything else.
int IconIndex(const QString& fileName);
// "是" when the file has a download password, "否" otherwise.
QString EncryptedText(const TFileItem& item);

// The records of a list text, in array order. Anything that is not an array
// of objects yields no records; an element that is not an object is skipped.
std::vector<TFileItem> ParseList(const QString& listText);
// The records whose file name holds the keyword, ignoring case.
std::vector<TFileItem> Search(const std::vector<TFileItem>& items, const QString& keyword);

// Edit and delete are offered on one's own share and to administrators
// (types 3 and 99) on anyone's.
bool MayManage(int myUserType, const QString& myUserId, const QString& ownerId);
// Upload only on one's own share: an upload always lands there, whoever's
// window it starts from.
bool MayUpload(const QString& myUserId, const QString& ownerId);

// A name under which the file server keeps an upload: 32 hexadecimal
// digits, optionally a dot and an extension of letters and digits.
bool IsUploadName(const QString& saveName);
// The download address root + owner + "/" + save name, or an empty URL when
// the save name is not an upload name (a hostile list could otherwise steer
// the download anywhere on the web server).
QUrl DownloadUrl(const QString& fileWebRoot, const QString& ownerId, const QString& saveName);
// A bare local file name proposed in the save dialog: folders, control and
// reserved characters and leading dots removed; fallback when nothing is left.
QString ProposedSaveName(const QString& receivedName, const QString& fallback);

// The record's MD5 save name: the lower-case hexadecimal digest of the file's
// contents followed by the extension as written in the path (with its dot).
// Reads the file in pieces; empty when it cannot be read. Runs off the GUI
// thread.
struct THashResult {
    bool Ok = false;
    qint64 Size = 0;
    QString SaveName;
};
THashResult HashFile(const QString& path);

} // namespace FileShareRules
