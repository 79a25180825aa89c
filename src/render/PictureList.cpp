#include "PictureList.h"

#include "MessageHtml.h"

#include <QFileInfo>
#include <QStringList>

void TPictureList::Add(const TImageItem& item) {
    for (const TImageItem& have : FItems)
        if (have.Md5.compare(item.Md5, Qt::CaseInsensitive) == 0)
            return;
    FItems.push_back(item);
}

std::vector<TPictureUpload> TPictureList::UploadsFor(const QString& text) const {
    std::vector<TPictureUpload> out;
    for (const TImageItem& p : FItems) {
        const QFileInfo file(p.ImgFile);
        if (!file.isFile() || !text.contains(ImgTag(p.Md5), Qt::CaseInsensitive))
            continue;
        const QString ext = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
        out.push_back({p.ImgFile, p.Md5.toLower() + ext});
    }
    return out;
}

QString PictureListText(const std::vector<TPictureUpload>& uploads) {
    QStringList names;
    for (const TPictureUpload& u : uploads)
        names.append(u.SaveName);
    return MakePictureListJson(names);
}
