#pragma once

#include <QString>
#include <map>
#include <vector>

// One shared file as registered by its owner.
struct TSharedFile {
    int ID = 0;
    QString OwnerKey; // the owner's account key
    QString UserId;   // the owner's user ID as written
    QString FileName; // bare name
    qint64 FileSize = 0;
    QString SaveName; // name on the file server
    QString Date;
    QString Pwd;
    QString Mark;
    bool IsOk = false; // the upload finished
};

// The shared files of every user, kept in memory while the server runs.
class TFileShareList {
public:
    static constexpr int MaxFilesPerUser = 500;

    // Gives the file the next ID; nullptr when the owner has too many files.
    TSharedFile* Add(TSharedFile file);
    // Puts back a file under its own ID (loading the store).
    void Restore(TSharedFile file);
    TSharedFile* Find(int id);
    bool Remove(int id);
    // By ID, oldest first.
    std::vector<const TSharedFile*> FilesOf(const QString& ownerKey) const;

private:
    std::map<int, TSharedFile> FFiles;
    int FLastId = 0;
};
