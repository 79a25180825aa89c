#include "Directory.h"

#include "BarList.h"
#include "PasswordHash.h"
#include "Permissions.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <RoomItem.h>

namespace {

QString Str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

int Int(const QJsonObject& o, const char* key, int def = 0) {
    return o.value(QLatin1String(key)).toInt(def);
}

bool Fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

} // namespace

bool TDirectory::Load(const QString& fileName, QString* error) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(error, QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
    // A data file is a few kilobytes; anything huge is a mistake.
    constexpr qint64 maxBytes = 16 * 1024 * 1024;
    if (file.size() > maxBytes)
        return Fail(error, QStringLiteral("%1 is larger than 16 MiB").arg(fileName));
    if (!LoadJson(file.readAll(), error)) {
        if (error)
            *error = fileName + QStringLiteral(": ") + *error;
        return false;
    }
    return true;
}

bool TDirectory::LoadJson(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Fail(error, QStringLiteral("not JSON (%1 at offset %2)")
                               .arg(parseError.errorString())
                               .arg(parseError.offset));
    if (!doc.isObject())
        return Fail(error, QStringLiteral("the top level is not an object"));
    // Read into a fresh directory so a bad file leaves this one untouched.
    TDirectory loaded;
    const QJsonObject root = doc.object();
    loaded.ReadService(root);
    if (!loaded.ReadUsers(root, error) || !loaded.ReadRooms(root, error))
        return false;
    *this = std::move(loaded);
    return true;
}

void TDirectory::ReadService(const QJsonObject& root) {
    const QJsonObject s = root.value(QLatin1String("service")).toObject();
    FService.Quotation = Str(s, "Quotation");
    FService.Research = Str(s, "Research");
    FService.Knowledge = Str(s, "Knowledge");
    FService.Activities = Str(s, "Activities");
    FService.FtpHost = Str(s, "ftphost");
    FService.FtpPort = Int(s, "ftpport", 21);
    FService.FtpUser = Str(s, "ftpuser");
    FService.FtpPwd = Str(s, "ftppwd");
    FService.FtpRootDir = Str(s, "ftprootdir");
    FService.ImageWebRoot = Str(s, "imagewebroot");
    FService.FileWebRoot = Str(s, "filewebroot");
    FService.FriendListWebRoot = Str(s, "friendlistwebroot");
    FService.SystemAppKey = Str(s, "systemappkey");
    FService.SystemAppSecret = Str(s, "systemappsecret");
    FService.SystemOauthToken = Str(s, "systemoauth_token");
    FService.SystemOauthTokenSecret = Str(s, "systemoauth_token_secret");
    FService.SystemNotice = Str(s, "systemnotice");
    const QJsonObject notices = s.value(QLatin1String("deptnotices")).toObject();
    for (auto it = notices.begin(); it != notices.end(); ++it)
        FService.SetDeptNotice(it.key(), it.value().toString());
}

bool TDirectory::ReadUsers(const QJsonObject& root, QString* error) {
    const QJsonArray users = root.value(QLatin1String("users")).toArray();
    if (users.isEmpty())
        return Fail(error, QStringLiteral("no \"users\""));
    QMap<TUserAccount*, QJsonArray> subscriptions;
    for (qsizetype i = 0; i < users.size(); ++i) {
        const QJsonObject u = users[i].toObject();
        auto account = std::make_unique<TUserAccount>();
        account->UserId = Str(u, "userid").trimmed();
        account->Password = Str(u, "password");
        account->PasswordHash = Str(u, "passwordhash");
        account->UpOperId = Str(u, "upoperid").trimmed();
        account->NickName = Str(u, "nickname");
        account->UserType = Int(u, "usertype", 1);
        account->Sex = Int(u, "sex");
        account->Deptid = Str(u, "deptid");
        account->DeptName = Str(u, "deptname");
        account->PhoneNum = Str(u, "phonenum");
        account->EnumModule = Str(u, "enummodule");
        account->IBTeach = u.value(QLatin1String("ibteach")).toBool();
        account->Disabled = u.value(QLatin1String("disabled")).toBool();
        account->PhoneMesCount = qMax(0, Int(u, "phonemescount"));
        account->OauthToken = Str(u, "oauth_token");
        account->OauthTokenSecret = Str(u, "oauth_token_secret");
        const QString where = QStringLiteral("users[%1]").arg(i);
        if (account->UserId.isEmpty() || account->UserId.contains(QLatin1Char('|')))
            return Fail(error, where + QStringLiteral(": missing or invalid \"userid\""));
        if (account->Password.isEmpty() && !TPasswordHash::IsHash(account->PasswordHash))
            return Fail(error, where + QStringLiteral(": missing \"password\""));
        if (!TPermissions::IsKnownUserType(account->UserType))
            return Fail(error,
                        where + QStringLiteral(": unknown \"usertype\" %1").arg(account->UserType));
        if (account->NickName.isEmpty())
            account->NickName = account->UserId;
        const QString key = account->Key();
        if (FUsers.count(key))
            return Fail(error,
                        where + QStringLiteral(": user \"%1\" given twice").arg(account->UserId));
        subscriptions.insert(account.get(), u.value(QLatin1String("subscriptions")).toArray());
        FUserOrder.push_back(account.get());
        FUsers.emplace(key, std::move(account));
    }
    for (auto it = subscriptions.begin(); it != subscriptions.end(); ++it) {
        for (const QJsonValue& v : it.value()) {
            const TUserAccount* expert = FindUser(v.toString());
            if (!expert || expert->UserType != TPermissions::Expert)
                return Fail(error,
                            QStringLiteral("user \"%1\" subscribes to \"%2\", which is no expert")
                                .arg(it.key()->UserId, v.toString()));
            it.key()->Subscriptions.insert(expert->Key());
        }
    }
    return ReadRelations(root, error);
}

bool TDirectory::ReadRelations(const QJsonObject& root, QString* error) {
    const QJsonArray relations = root.value(QLatin1String("relations")).toArray();
    for (qsizetype i = 0; i < relations.size(); ++i) {
        const QJsonObject r = relations[i].toObject();
        TUserAccount* expert = FindUser(Str(r, "expertid"));
        TUserAccount* follower = FindUser(Str(r, "custid"));
        if (!expert || !follower || expert == follower)
            return Fail(error, QStringLiteral("relations[%1]: \"expertid\" and \"custid\" must "
                                              "name two users of \"users\"")
                                   .arg(i));
        expert->Related.insert(follower->Key());
        follower->Related.insert(expert->Key());
        if (r.value(QLatin1String("getsms")).toBool() && expert->UserType == TPermissions::Expert)
            follower->Subscriptions.insert(expert->Key());
    }
    // A superior (an IB agent, a manager) and the users under him know each other.
    for (const auto& [key, user] : FUsers) {
        TUserAccount* superior = user->UpOperId.isEmpty() ? nullptr : FindUser(user->UpOperId);
        if (superior && superior != user.get()) {
            user->Related.insert(superior->Key());
            superior->Related.insert(key);
        }
    }
    return true;
}

bool TDirectory::ReadRooms(const QJsonObject& root, QString* error) {
    const QJsonArray rooms = root.value(QLatin1String("rooms")).toArray();
    for (qsizetype i = 0; i < rooms.size(); ++i) {
        const QJsonObject r = rooms[i].toObject();
        auto room = std::make_unique<TServerRoom>();
        room->RoomID = Int(r, "roomid");
        room->RoomName = Str(r, "roomname");
        room->Deptid = Str(r, "deptid");
        room->CreateUser = Str(r, "createuser");
        room->RoomPwd = Str(r, "roompwd");
        room->Mark = Str(r, "roommark");
        room->Notice = Str(r, "notice");
        room->AssistantList = TBarList::Normalize(Str(r, "assistantlist"));
        room->BackList = TBarList::Normalize(Str(r, "backlist"));
        room->CreateTime = Str(r, "createtime");
        room->SVBeginTime = static_cast<quint32>(r.value(QLatin1String("svbegintime")).toInteger());
        room->SVEndTime = static_cast<quint32>(r.value(QLatin1String("svendtime")).toInteger());
        // A course given relative to the time the data is loaded (demo data).
        const QJsonObject course = r.value(QLatin1String("course")).toObject();
        if (!course.isEmpty()) {
            const qint64 now = TRoomItem::WallClockSeconds(QDateTime::currentDateTime());
            room->SVBeginTime = static_cast<quint32>(now + 60 * Int(course, "startminutes"));
            room->SVEndTime = static_cast<quint32>(now + 60 * Int(course, "endminutes"));
        }
        const QString where = QStringLiteral("rooms[%1]").arg(i);
        if (room->RoomID <= 0)
            return Fail(error, where + QStringLiteral(": \"roomid\" must be a positive number"));
        if (FRooms.count(room->RoomID))
            return Fail(error, where + QStringLiteral(": room %1 given twice").arg(room->RoomID));
        if (room->RoomName.isEmpty() || room->Deptid.isEmpty())
            return Fail(error,
                        where + QStringLiteral(": \"roomname\" and \"deptid\" are required"));
        const TUserAccount* owner = FindUser(room->CreateUser);
        if (!owner || owner->UserType != TPermissions::Expert)
            return Fail(error,
                        where + QStringLiteral(": \"createuser\" must be an expert of \"users\""));
        room->CreateUser = owner->UserId;
        FLastRoomId = qMax(FLastRoomId, room->RoomID);
        FRooms.emplace(room->RoomID, std::move(room));
    }
    return true;
}

TUserAccount* TDirectory::FindUser(const QString& userId) const {
    const auto it = FUsers.find(TUserAccount::KeyOf(userId));
    return it == FUsers.end() ? nullptr : it->second.get();
}

TDirectory::TLoginCheck TDirectory::Authenticate(const QString& userId, const QString& password,
                                                 TUserAccount** user) const {
    return Admit(userId, CheckSecret(SecretOf(userId), password), user);
}

TDirectory::TStoredSecret TDirectory::SecretOf(const QString& userId) const {
    TStoredSecret secret;
    if (const TUserAccount* account = FindUser(userId)) {
        secret.Exists = true;
        secret.Hash = account->PasswordHash;
        secret.Plain = account->Password;
    }
    return secret;
}

bool TDirectory::CheckSecret(const TStoredSecret& secret, const QString& password) {
    if (!secret.Exists) {
        TPasswordHash::Waste(password);
        return false;
    }
    if (!secret.Hash.isEmpty())
        return TPasswordHash::Verify(secret.Hash, password);
    return TPermissions::SecretsEqual(secret.Plain, password);
}

TDirectory::TLoginCheck TDirectory::Admit(const QString& userId, bool matches,
                                          TUserAccount** user) const {
    if (user)
        *user = nullptr;
    TUserAccount* account = FindUser(userId);
    if (!matches || !account)
        return TLoginCheck::WrongUserOrPassword;
    // Only someone who knows the password learns that the account is barred.
    if (account->Disabled)
        return TLoginCheck::Barred;
    if (user)
        *user = account;
    return TLoginCheck::Ok;
}

TServerRoom* TDirectory::FindRoom(int roomId) const {
    const auto it = FRooms.find(roomId);
    return it == FRooms.end() ? nullptr : it->second.get();
}

std::vector<TServerRoom*> TDirectory::Rooms() const {
    std::vector<TServerRoom*> rooms;
    rooms.reserve(FRooms.size());
    for (const auto& [id, room] : FRooms)
        rooms.push_back(room.get());
    return rooms;
}

TServerRoom* TDirectory::AddRoom(std::unique_ptr<TServerRoom> room) {
    room->RoomID = ++FLastRoomId;
    TServerRoom* added = room.get();
    FRooms.emplace(added->RoomID, std::move(room));
    return added;
}

void TDirectory::RemoveRoom(int roomId) {
    FRooms.erase(roomId);
}
