#pragma once

#include <QString>

// A file-share answer (10027 registered, 10030 upload finished, 10031 list)
// with what ties it to its request, for code that keeps several requests
// open at once. Keys a server does not send read as empty or 0.
struct TFileShareReply {
    int Protocol = 0;
    // 10030: an answer without "ok" is a success (the file is finished).
    bool Ok = false;
    int FileID = 0;
    // 10027: the "reqid" the registration carried, echoed; 0 when the
    // server does not echo it.
    int RequestTag = 0;
    // 10031: the owner whose list this is ("userid"); empty when the
    // server does not say.
    QString OwnerId;
    QString FileList;
};
