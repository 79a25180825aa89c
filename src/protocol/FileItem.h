#pragma once

#include <QString>

// One shared file.
struct TFileItem {
    int ID = 0;
    QString FileName; // full local path while uploading; the bare name in lists
    qint64 FileSize = 0;
    QString SaveName; // lowercase MD5 of the content plus the file's extension
    QString UserId;
    bool IsOk = false; // the upload completed
    QString Pwd;       // download password; empty means none
    QString Mark;
    QString Date; // "yyyy-mm-dd HH:mm:ss"
    bool IsHavePwd = false;
};
