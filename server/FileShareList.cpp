#include "FileShareList.h"

TSharedFile* TFileShareList::Add(TSharedFile file) {
    if (FilesOf(file.OwnerKey).size() >= static_cast<size_t>(MaxFilesPerUser))
        return nullptr;
    file.ID = ++FLastId;
    return &FFiles.emplace(file.ID, std::move(file)).first->second;
}

void TFileShareList::Restore(TSharedFile file) {
    FLastId = qMax(FLastId, file.ID);
    FFiles.insert_or_assign(file.ID, std::move(file));
}

TSharedFile* TFileShareList::Find(int id) {
    const auto it = FFiles.find(id);
    return it == FFiles.end() ? nullptr : &it->second;
}

bool TFileShareList::Remove(int id) {
    return FFiles.erase(id) != 0;
}

std::vector<const TSharedFile*> TFileShareList::FilesOf(const QString& ownerKey) const {
    std::vector<const TSharedFile*> files;
    for (const auto& [id, file] : FFiles) {
        if (file.OwnerKey == ownerKey)
            files.push_back(&file);
    }
    return files;
}
