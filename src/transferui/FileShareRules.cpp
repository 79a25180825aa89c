#include "FileShareRules.h"

#include <BareFileName.h>
#include <FileDigest.h>
#include <JsonObject.h>
#include <QFileInfo>
#include <QRegularExpression>

namespace FileShareRules {

int IconIndex(const QString& fileName) {
    const int dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return 10;
    const QString ext = fileName.mid(dot).toLower();
    static const struct {
        const char16_t* Ext;
        int Index;
    } table[] = {{u".rar", 0},  {u".zip", 0}, {u".doc", 1},  {u".wps", 1}, {u".xls", 2},
                 {u".xlsl", 2}, {u".htm", 3}, {u".html", 3}, {u".asp", 3}, {u".bat", 4},
                 {u".ini", 5},  {u".inf", 5}, {u".exe", 6},  {u".com", 6}, {u".txt", 7},
                 {u".dll", 8},  {u".jpg", 9}, {u".jpeg", 9}, {u".bmp", 9}, {u".gif", 9},
                 {u".png", 9}};
    for (const auto& row : table)
        if (ext == QStringView(row.Ext))
            return row.Index;
    return 10;
}

QString EncryptedText(const TFileItem& item) {
    return item.Pwd.isEmpty() ? QStringLiteral("否") : QStringLiteral("是");
}

std::vector<TFileItem> ParseList(const QString& listText) {
    std::vector<TFileItem> items;
    TJsonDocument doc(listText);
    const TJsonValue* root = doc.Root().Value();
    if (!doc.IsValid() || !root || !root->IsArray())
        return items;
    items.reserve(root->Size());
    for (const TJsonValue& element : root->GetArray()) {
        const TJsonObject o(&element);
        if (!o.IsValid())
            continue;
        TFileItem item;
        item.ID = o.I32("id");
        item.UserId = o.S("userid");
        item.FileName = o.S("filename");
        item.FileSize = o.I("filesize");
        item.SaveName = o.S("savename");
        item.Date = o.S("date");
        item.Pwd = o.S("pwd");
        item.Mark = o.S("mark");
        item.IsOk = o.B("isok");
        item.IsHavePwd = !item.Pwd.isEmpty();
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<TFileItem> Search(const std::vector<TFileItem>& items, const QString& keyword) {
    std::vector<TFileItem> found;
    for (const TFileItem& item : items)
        if (item.FileName.contains(keyword, Qt::CaseInsensitive))
            found.push_back(item);
    return found;
}

bool MayManage(int myUserType, const QString& myUserId, const QString& ownerId) {
    return myUserType == 3 || myUserType == 99 ||
           myUserId.compare(ownerId, Qt::CaseInsensitive) == 0;
}

bool MayUpload(const QString& myUserId, const QString& ownerId) {
    return !myUserId.isEmpty() && myUserId.compare(ownerId, Qt::CaseInsensitive) == 0;
}

bool IsUploadName(const QString& saveName) {
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{32}(\\.[0-9A-Za-z]{1,16})?$"));
    return pattern.match(saveName).hasMatch();
}

QUrl DownloadUrl(const QString& fileWebRoot, const QString& ownerId, const QString& saveName) {
    if (!IsUploadName(saveName) || ownerId.isEmpty())
        return {};
    QUrl root(fileWebRoot);
    if (!root.isValid() || (root.scheme() != u"http" && root.scheme() != u"https"))
        return {};
    // The owner ID is one path segment, whatever it holds.
    QString text = fileWebRoot;
    if (!text.endsWith(u'/'))
        text += u'/';
    text += QString::fromLatin1(QUrl::toPercentEncoding(ownerId)) + u'/' + saveName;
    return QUrl(text, QUrl::StrictMode);
}

QString ProposedSaveName(const QString& receivedName, const QString& fallback) {
    QString name = BareFileName(receivedName);
    QString clean;
    clean.reserve(name.size());
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"<>:\"/\\|?*").contains(c))
            continue;
        clean += c;
    }
    clean = clean.trimmed();
    while (clean.startsWith(u'.'))
        clean.remove(0, 1);
    clean = clean.left(200);
    return clean.isEmpty() ? fallback : clean;
}

THashResult HashFile(const QString& path) {
    THashResult result;
    const QString md5 = Md5OfFile(path);
    if (md5.isEmpty())
        return result;
    result.Size = QFileInfo(path).size();
    const QString bare = BareFileName(path);
    const int dot = bare.lastIndexOf(u'.');
    result.SaveName = md5 + (dot >= 0 ? bare.mid(dot) : QString());
    result.Ok = true;
    return result;
}

} // namespace FileShareRules
