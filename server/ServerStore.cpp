#include "ServerStore.h"

#include "Directory.h"
#include "FileShareList.h"
#include "PasswordHash.h"
#include "Permissions.h"
#include "ServerLog.h"
#include "ServerRoom.h"
#include "UserAccount.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <RoomItem.h>

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QAtomicInt LastConnection;

bool Fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// Course times travel as seconds since 1970 of the local wall clock; the
// tables hold the wall-clock date itself.
QString DateText(quint32 secs) {
    if (secs == 0)
        return QString();
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(DateFormat);
}

qint64 Secs(const QVariant& value) {
    if (value.isNull())
        return 0;
    QDateTime when = QDateTime::fromString(value.toString(), DateFormat);
    if (!when.isValid())
        when = value.toDateTime();
    return when.isValid() ? qMax<qint64>(0, TRoomItem::WallClockSeconds(when)) : 0;
}

QString S(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

// Service settings kept as rows of srv_setting; the notices have a table
// of their own.
const QStringList SettingNames = {
    QStringLiteral("Quotation"),         QStringLiteral("Research"),
    QStringLiteral("Knowledge"),         QStringLiteral("Activities"),
    QStringLiteral("ftphost"),           QStringLiteral("ftpport"),
    QStringLiteral("ftpuser"),           QStringLiteral("ftppwd"),
    QStringLiteral("ftprootdir"),        QStringLiteral("imagewebroot"),
    QStringLiteral("filewebroot"),       QStringLiteral("friendlistwebroot"),
    QStringLiteral("systemappkey"),      QStringLiteral("systemappsecret"),
    QStringLiteral("systemoauth_token"), QStringLiteral("systemoauth_token_secret")};

} // namespace

TServerStore::TServerStore()
    : FConnection(
          QStringLiteral("lumora-server-store-%1").arg(LastConnection.fetchAndAddRelaxed(1))) {}

TServerStore::~TServerStore() {
    Close();
}

bool TServerStore::IsOpen() const {
    return FOpen;
}

void TServerStore::Close() {
    if (!QSqlDatabase::contains(FConnection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(FConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(FConnection);
    FOpen = false;
}

bool TServerStore::Open(const QString& fileName, QString* error) {
    Close();
    if (!QFileInfo::exists(fileName))
        return Fail(error,
                    QStringLiteral("no database %1 (make one with --init-demo)").arg(fileName));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnection);
    db.setDatabaseName(fileName);
    // The CRM windows write to the same file; wait briefly for their short
    // transactions instead of failing a login or a message.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
    if (!db.open())
        return Fail(error,
                    QStringLiteral("cannot open %1: %2").arg(fileName, db.lastError().text()));
    FOpen = true;
    // Each change is written at once; WAL keeps that cheap and safe.
    Exec(QStringLiteral("PRAGMA journal_mode=WAL"), {});
    Exec(QStringLiteral("PRAGMA synchronous=NORMAL"), {});
    for (const char* table :
         {"t_operator", "t_dept", "t_userrel", "T_ChatRoom", "srv_room", "srv_notice",
          "srv_sharedfile", "srv_roomhistory", "srv_token", "srv_setting"}) {
        if (!db.tables().contains(QLatin1String(table), Qt::CaseInsensitive)) {
            Close();
            return Fail(
                error, QStringLiteral("%1 lacks the table %2").arg(fileName, QLatin1String(table)));
        }
    }
    return true;
}

bool TServerStore::CreateFromData(const QString& fileName, const QString& sqlDir,
                                  const QByteArray& json, QString* error) {
    Close();
    if (QFileInfo::exists(fileName))
        return Fail(error, QStringLiteral("%1 exists already").arg(fileName));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnection);
        db.setDatabaseName(fileName);
        if (!db.open())
            return Fail(error,
                        QStringLiteral("cannot make %1: %2").arg(fileName, db.lastError().text()));
        FOpen = true;
        db.transaction();
        const QDir dir(sqlDir);
        if (!RunScript(dir.filePath(QStringLiteral("crm-schema.sql")), error) ||
            !RunScript(dir.filePath(QStringLiteral("server-schema.sql")), error) ||
            !RunOptionalScript(dir.filePath(QStringLiteral("server-crm-tables.sql")), error) ||
            !Import(json, error) || !SeedCustomers(dir, error)) {
            db.rollback();
            Close();
            QFile::remove(fileName);
            return false;
        }
        if (!db.commit()) {
            const QString text = db.lastError().text();
            Close();
            QFile::remove(fileName);
            return Fail(error, text);
        }
    }
    Close();
    return Open(fileName, error);
}

bool TServerStore::RunScript(const QString& fileName, QString* error) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Fail(error, QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
    QString script;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QLatin1String("--")))
            script += line + QLatin1Char('\n');
    }
    for (const QString& statement : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (statement.trimmed().isEmpty())
            continue;
        if (!Exec(statement, {}, error))
            return Fail(error, QFileInfo(fileName).fileName() + QStringLiteral(": ") +
                                   (error ? *error : QString()));
    }
    return true;
}

bool TServerStore::SeedCustomers(const QDir& sqlDir, QString* error) {
    // The customer tables belong to the CRM's schema; a schema without them
    // gets no customers rather than a failed demo.
    if (!HasTable(QStringLiteral("t_customer")) || !HasTable(QStringLiteral("t_custtrace")))
        return true;
    return RunOptionalScript(sqlDir.filePath(QStringLiteral("crm-demo-customers.sql")), error);
}

bool TServerStore::RunOptionalScript(const QString& fileName, QString* error) {
    return !QFileInfo::exists(fileName) || RunScript(fileName, error);
}

bool TServerStore::HasTable(const QString& table) const {
    return FOpen &&
           QSqlDatabase::database(FConnection, false).tables().contains(table, Qt::CaseInsensitive);
}

bool TServerStore::Exec(const QString& sql, const QVariantList& values, QString* error) const {
    if (!FOpen)
        return false;
    QSqlQuery query(QSqlDatabase::database(FConnection, false));
    if (!query.prepare(sql)) {
        const QString text = query.lastError().text();
        qCWarning(lcServer).noquote() << "database statement refused:" << text;
        return Fail(error, text);
    }
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        const QString text = query.lastError().text();
        qCWarning(lcServer).noquote() << "database write failed:" << text;
        return Fail(error, text);
    }
    return true;
}

// --- making a database from a data file -------------------------------------

bool TServerStore::Import(const QByteArray& json, QString* error) {
    // The data file is checked the way the server reads it before anything
    // is written.
    TDirectory check;
    if (!check.LoadJson(json, error))
        return false;
    const QJsonObject root = QJsonDocument::fromJson(json).object();

    for (const auto& [id, name] :
         {std::pair{1, "客户"}, std::pair{2, "专家"}, std::pair{3, "部门管理员"},
          std::pair{4, "CTA-IB"}, std::pair{99, "超级管理员"}}) {
        if (!Exec(QStringLiteral("INSERT INTO T_OperType (TypeID, TypeName) VALUES (?, ?)"),
                  {id, QString::fromUtf8(name)}, error))
            return false;
    }

    // Departments: those listed, then any only named by a user.
    QMap<QString, QString> deptNames;
    for (const QJsonValue& v : root.value(QLatin1String("departments")).toArray()) {
        const QJsonObject d = v.toObject();
        const QString id = S(d, "deptid");
        if (id.isEmpty() || deptNames.contains(id.toLower()))
            return Fail(error, QStringLiteral("departments: missing or repeated \"deptid\""));
        deptNames.insert(id.toLower(), id);
        if (!Exec(QStringLiteral("INSERT INTO t_dept (DeptID, DeptName, DeptEnumModule, SmsNum) "
                                 "VALUES (?, ?, ?, ?)"),
                  {id, S(d, "deptname"), S(d, "enummodule"),
                   d.value(QLatin1String("smsnum")).toInt()},
                  error))
            return false;
    }
    const QString now = QDateTime::currentDateTime().toString(DateFormat);
    for (const TUserAccount* user : check.Users()) {
        if (!user->Deptid.isEmpty() && !deptNames.contains(user->Deptid.toLower())) {
            deptNames.insert(user->Deptid.toLower(), user->Deptid);
            if (!Exec(QStringLiteral("INSERT INTO t_dept (DeptID, DeptName) VALUES (?, ?)"),
                      {user->Deptid, user->DeptName}, error))
                return false;
        }
        const QString hash =
            user->PasswordHash.isEmpty() ? TPasswordHash::Make(user->Password) : user->PasswordHash;
        if (!Exec(
                QStringLiteral(
                    "INSERT INTO t_operator (OperID, OperName, OperSex, Type, EnumModule, DeptID, "
                    "Mobile1, UseFlag, IBTeach, SmsNum, RegDate, UpOperID, password) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {user->UserId, user->NickName, user->Sex, user->UserType, user->EnumModule,
                 user->Deptid, user->PhoneNum, user->Disabled ? 0 : 1, user->IBTeach ? 1 : 0,
                 user->PhoneMesCount, now, user->UpOperId, hash},
                error))
            return false;
    }

    // Relations: one row per expert and follower; a subscription is a
    // relation with GetSms.
    QMap<QPair<QString, QString>, bool> relations;
    for (const QJsonValue& v : root.value(QLatin1String("relations")).toArray()) {
        const QJsonObject r = v.toObject();
        const TUserAccount* expert = check.FindUser(S(r, "expertid"));
        const TUserAccount* follower = check.FindUser(S(r, "custid"));
        relations[{expert->UserId, follower->UserId}] |= r.value(QLatin1String("getsms")).toBool();
    }
    for (const TUserAccount* user : check.Users()) {
        for (const QString& expertKey : user->Subscriptions)
            relations[{check.FindUser(expertKey)->UserId, user->UserId}] = true;
    }
    for (auto it = relations.begin(); it != relations.end(); ++it) {
        if (!Exec(
                QStringLiteral("INSERT INTO t_userrel (expertid, custid, GetSms) VALUES (?, ?, ?)"),
                {it.key().first, it.key().second, it.value() ? 1 : 0}, error))
            return false;
    }

    for (const TServerRoom* room : check.Rooms()) {
        if (!Exec(QStringLiteral("INSERT INTO T_ChatRoom (RoomID, RoomName, UserID, CreateTime, "
                                 "SDate, EDate) VALUES (?, ?, ?, ?, ?, ?)"),
                  {room->RoomID, room->RoomName, room->CreateUser, room->CreateTime,
                   DateText(room->SVBeginTime), DateText(room->SVEndTime)},
                  error) ||
            !Exec(QStringLiteral("INSERT INTO srv_room (RoomID, DeptID, RoomPwd, RoomMark, Notice, "
                                 "AssistantList, BackList) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {room->RoomID, room->Deptid, room->RoomPwd, room->Mark, room->Notice,
                   room->AssistantList, room->BackList},
                  error))
            return false;
    }

    const QJsonObject service = root.value(QLatin1String("service")).toObject();
    for (const QString& name : SettingNames) {
        const QJsonValue value = service.value(name);
        const QString text = value.isDouble() ? QString::number(value.toInt()) : value.toString();
        if (!Exec(QStringLiteral("INSERT INTO srv_setting (Name, Value) VALUES (?, ?)"),
                  {name, text}, error))
            return false;
    }
    if (!Exec(QStringLiteral(
                  "INSERT INTO srv_notice (Scope, DeptID, Content) VALUES ('system', '', ?)"),
              {S(service, "systemnotice")}, error))
        return false;
    const QJsonObject deptNotices = service.value(QLatin1String("deptnotices")).toObject();
    for (auto it = deptNotices.begin(); it != deptNotices.end(); ++it) {
        if (!Exec(QStringLiteral(
                      "INSERT INTO srv_notice (Scope, DeptID, Content) VALUES ('dept', ?, ?)"),
                  {it.key(), it.value().toString()}, error))
            return false;
    }
    return true;
}

// --- loading ----------------------------------------------------------------

QByteArray TServerStore::DirectoryJson(QString* error) const {
    const QSqlDatabase db = QSqlDatabase::database(FConnection, false);
    QSqlQuery q(db);
    QJsonObject root;

    QJsonObject service;
    if (!q.exec(QStringLiteral("SELECT Name, Value FROM srv_setting"))) {
        Fail(error, q.lastError().text());
        return {};
    }
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (name == QLatin1String("ftpport"))
            service.insert(name, q.value(1).toInt());
        else
            service.insert(name, q.value(1).toString());
    }
    QJsonObject deptNotices;
    q.exec(QStringLiteral("SELECT Scope, DeptID, Content FROM srv_notice"));
    while (q.next()) {
        if (q.value(0).toString() == QLatin1String("system"))
            service.insert(QStringLiteral("systemnotice"), q.value(2).toString());
        else
            deptNotices.insert(q.value(1).toString(), q.value(2).toString());
    }
    service.insert(QStringLiteral("deptnotices"), deptNotices);
    root.insert(QStringLiteral("service"), service);

    QJsonArray users;
    if (!q.exec(QStringLiteral(
            "SELECT o.OperID, o.OperName, o.OperSex, o.Type, o.EnumModule, o.DeptID, d.DeptName, "
            "o.Mobile1, o.UseFlag, o.IBTeach, o.SmsNum, o.UpOperID, o.password, t.Token, "
            "t.TokenSecret FROM t_operator o LEFT JOIN t_dept d ON d.DeptID = o.DeptID "
            "LEFT JOIN srv_token t ON t.OperID = o.OperID ORDER BY o.rowid"))) {
        Fail(error, q.lastError().text());
        return {};
    }
    while (q.next()) {
        QJsonObject u;
        u.insert(QStringLiteral("userid"), q.value(0).toString());
        u.insert(QStringLiteral("nickname"), q.value(1).toString());
        u.insert(QStringLiteral("sex"), q.value(2).toInt());
        u.insert(QStringLiteral("usertype"), q.value(3).toInt());
        u.insert(QStringLiteral("enummodule"), q.value(4).toString());
        u.insert(QStringLiteral("deptid"), q.value(5).toString());
        u.insert(QStringLiteral("deptname"), q.value(6).toString());
        u.insert(QStringLiteral("phonenum"), q.value(7).toString());
        // UseFlag empty counts as allowed, as in the CRM's user window.
        u.insert(QStringLiteral("disabled"), !q.value(8).isNull() && q.value(8).toInt() == 0);
        u.insert(QStringLiteral("ibteach"), q.value(9).toInt() != 0);
        u.insert(QStringLiteral("phonemescount"), q.value(10).toInt());
        u.insert(QStringLiteral("upoperid"), q.value(11).toString());
        // The CRM's own password windows write the text itself; such a
        // password is hashed at the user's next login.
        const QString password = q.value(12).toString();
        u.insert(TPasswordHash::IsHash(password) ? QStringLiteral("passwordhash")
                                                 : QStringLiteral("password"),
                 password);
        u.insert(QStringLiteral("oauth_token"), q.value(13).toString());
        u.insert(QStringLiteral("oauth_token_secret"), q.value(14).toString());
        users.append(u);
    }
    root.insert(QStringLiteral("users"), users);

    QJsonArray relations;
    q.exec(QStringLiteral("SELECT expertid, custid, GetSms FROM t_userrel"));
    while (q.next()) {
        QJsonObject r;
        r.insert(QStringLiteral("expertid"), q.value(0).toString());
        r.insert(QStringLiteral("custid"), q.value(1).toString());
        r.insert(QStringLiteral("getsms"), q.value(2).toInt() != 0);
        relations.append(r);
    }
    root.insert(QStringLiteral("relations"), relations);

    QJsonArray rooms;
    // A room made by the CRM's course window has no srv_room row yet: it
    // belongs to its teacher's department.
    if (!q.exec(QStringLiteral(
            "SELECT c.RoomID, c.RoomName, c.UserID, c.CreateTime, c.SDate, c.EDate, "
            "COALESCE(r.DeptID, o.DeptID), r.RoomPwd, r.RoomMark, r.Notice, r.AssistantList, "
            "r.BackList FROM T_ChatRoom c LEFT JOIN srv_room r ON r.RoomID = c.RoomID "
            "LEFT JOIN t_operator o ON o.OperID = c.UserID ORDER BY c.RoomID"))) {
        Fail(error, q.lastError().text());
        return {};
    }
    while (q.next()) {
        QJsonObject r;
        r.insert(QStringLiteral("roomid"), q.value(0).toInt());
        r.insert(QStringLiteral("roomname"), q.value(1).toString());
        r.insert(QStringLiteral("createuser"), q.value(2).toString());
        r.insert(QStringLiteral("createtime"), q.value(3).toString());
        r.insert(QStringLiteral("svbegintime"), Secs(q.value(4)));
        r.insert(QStringLiteral("svendtime"), Secs(q.value(5)));
        r.insert(QStringLiteral("deptid"), q.value(6).toString());
        r.insert(QStringLiteral("roompwd"), q.value(7).toString());
        r.insert(QStringLiteral("roommark"), q.value(8).toString());
        r.insert(QStringLiteral("notice"), q.value(9).toString());
        r.insert(QStringLiteral("assistantlist"), q.value(10).toString());
        r.insert(QStringLiteral("backlist"), q.value(11).toString());
        rooms.append(r);
    }
    root.insert(QStringLiteral("rooms"), rooms);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool TServerStore::Load(TDirectory& directory, TFileShareList& files, QString* error) {
    if (!FOpen)
        return Fail(error, QStringLiteral("the database is not open"));
    const QByteArray json = DirectoryJson(error);
    if (json.isEmpty())
        return false;
    if (!directory.LoadJson(json, error)) {
        if (error)
            *error = QStringLiteral("the database's content: ") + *error;
        return false;
    }
    return LoadHistory(directory, error) && LoadFiles(files, error);
}

bool TServerStore::LoadHistory(TDirectory& directory, QString* error) const {
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    if (!q.exec(
            QStringLiteral("SELECT RoomID, Protocol, Body FROM srv_roomhistory ORDER BY HistID")))
        return Fail(error, q.lastError().text());
    while (q.next()) {
        if (TServerRoom* room = directory.FindRoom(q.value(0).toInt()))
            room->Remember(q.value(1).toInt(), q.value(2).toString());
    }
    return true;
}

bool TServerStore::LoadFiles(TFileShareList& files, QString* error) const {
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    if (!q.exec(
            QStringLiteral("SELECT FileID, OperID, FileName, FileSize, SaveName, FileDate, Pwd, "
                           "Mark, IsOk FROM srv_sharedfile ORDER BY FileID")))
        return Fail(error, q.lastError().text());
    while (q.next()) {
        TSharedFile file;
        file.ID = q.value(0).toInt();
        file.UserId = q.value(1).toString();
        file.OwnerKey = TUserAccount::KeyOf(file.UserId);
        file.FileName = q.value(2).toString();
        file.FileSize = q.value(3).toLongLong();
        file.SaveName = q.value(4).toString();
        file.Date = q.value(5).toString();
        file.Pwd = q.value(6).toString();
        file.Mark = q.value(7).toString();
        file.IsOk = q.value(8).toInt() != 0;
        files.Restore(std::move(file));
    }
    return true;
}

// --- rows the CRM changes while the server runs -----------------------------

TServerStore::TRefresh TServerStore::RefreshUser(TUserAccount& user) const {
    if (!FOpen)
        return TRefresh::NoStore;
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    q.prepare(QStringLiteral(
        "SELECT o.OperName, o.OperSex, o.Type, o.EnumModule, o.DeptID, d.DeptName, o.Mobile1, "
        "o.UseFlag, o.IBTeach, o.SmsNum, o.password FROM t_operator o "
        "LEFT JOIN t_dept d ON d.DeptID = o.DeptID WHERE o.OperID = ?"));
    q.addBindValue(user.UserId);
    if (!q.exec()) {
        // A database that cannot be read keeps the server on what it has.
        qCWarning(lcServer).noquote() << "cannot re-read an account:" << q.lastError().text();
        return TRefresh::NoStore;
    }
    if (!q.next())
        return TRefresh::Gone;
    const QString nickName = q.value(0).toString();
    user.NickName = nickName.isEmpty() ? user.UserId : nickName;
    user.Sex = q.value(1).toInt();
    // A type this server does not know would open no window at all; the
    // account keeps the one it had.
    if (TPermissions::IsKnownUserType(q.value(2).toInt()))
        user.UserType = q.value(2).toInt();
    user.EnumModule = q.value(3).toString();
    user.Deptid = q.value(4).toString();
    user.DeptName = q.value(5).toString();
    user.PhoneNum = q.value(6).toString();
    // UseFlag empty counts as allowed, as at start.
    user.Disabled = !q.value(7).isNull() && q.value(7).toInt() == 0;
    user.IBTeach = q.value(8).toInt() != 0;
    user.PhoneMesCount = qMax(0, q.value(9).toInt());
    // An emptied password column never lets an empty password in: the
    // account keeps the secret it had.
    const QString password = q.value(10).toString();
    if (TPasswordHash::IsHash(password)) {
        user.PasswordHash = password;
        user.Password.clear();
    } else if (!password.isEmpty()) {
        user.Password = password;
        user.PasswordHash.clear();
    }
    return TRefresh::Refreshed;
}

void TServerStore::RefreshSmsBalance(TUserAccount& user) const {
    if (!FOpen)
        return;
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    q.prepare(QStringLiteral("SELECT SmsNum FROM t_operator WHERE OperID = ?"));
    q.addBindValue(user.UserId);
    if (q.exec() && q.next())
        user.PhoneMesCount = qMax(0, q.value(0).toInt());
}

bool TServerStore::SpendSms(TUserAccount& user, int count) {
    if (count < 0)
        return false;
    if (!FOpen) {
        if (user.PhoneMesCount < count)
            return false;
        user.PhoneMesCount -= count;
        return true;
    }
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    // Taken where the balance is, in one statement: a top-up the CRM wrote
    // since the balance was read is neither lost nor spent twice.
    q.prepare(QStringLiteral("UPDATE t_operator SET SmsNum = SmsNum - ? "
                             "WHERE OperID = ? AND SmsNum >= ?"));
    q.addBindValue(count);
    q.addBindValue(user.UserId);
    q.addBindValue(count);
    const bool ok = q.exec() && q.numRowsAffected() == 1;
    if (!ok && q.lastError().isValid())
        qCWarning(lcServer).noquote() << "database write failed:" << q.lastError().text();
    RefreshSmsBalance(user);
    return ok;
}

void TServerStore::RefundSms(TUserAccount& user, int count) {
    if (count <= 0)
        return;
    if (!FOpen) {
        user.PhoneMesCount += count;
        return;
    }
    Exec(QStringLiteral("UPDATE t_operator SET SmsNum = COALESCE(SmsNum, 0) + ? WHERE OperID = ?"),
         {count, user.UserId});
    RefreshSmsBalance(user);
}

void TServerStore::NoteLogin(const TUserAccount& user) {
    Exec(QStringLiteral("UPDATE t_operator SET logintimes = COALESCE(logintimes, 0) + 1, "
                        "LoginDate = ? WHERE OperID = ?"),
         {QDateTime::currentDateTime().toString(DateFormat), user.UserId});
}

void TServerStore::RefreshCourseTimes(TDirectory& directory) const {
    if (!FOpen)
        return;
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    if (!q.exec(QStringLiteral("SELECT RoomID, SDate, EDate FROM T_ChatRoom"))) {
        qCWarning(lcServer).noquote() << "course times not re-read:" << q.lastError().text();
        return;
    }
    while (q.next()) {
        if (TServerRoom* room = directory.FindRoom(q.value(0).toInt())) {
            room->SVBeginTime = static_cast<quint32>(Secs(q.value(1)));
            room->SVEndTime = static_cast<quint32>(Secs(q.value(2)));
        }
    }
}

TDeptServicePages TServerStore::DeptServicePages(const QString& deptid) const {
    TDeptServicePages pages;
    // Databases made before the table existed simply have none.
    if (deptid.isEmpty() || !HasTable(QStringLiteral("T_DeptService")))
        return pages;
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    q.prepare(QStringLiteral("SELECT Quotation, Research, Knowledge, Activities "
                             "FROM T_DeptService WHERE DeptID = ?"));
    q.addBindValue(deptid);
    if (q.exec() && q.next()) {
        pages.Quotation = q.value(0).toString().trimmed();
        pages.Research = q.value(1).toString().trimmed();
        pages.Knowledge = q.value(2).toString().trimmed();
        pages.Activities = q.value(3).toString().trimmed();
    }
    return pages;
}

// --- writes -----------------------------------------------------------------

void TServerStore::SaveRoom(const TServerRoom& room) {
    if (!FOpen)
        return;
    QSqlDatabase db = QSqlDatabase::database(FConnection, false);
    db.transaction();
    const bool ok =
        Exec(QStringLiteral("DELETE FROM T_ChatRoom WHERE RoomID = ?"), {room.RoomID}) &&
        Exec(QStringLiteral("DELETE FROM srv_room WHERE RoomID = ?"), {room.RoomID}) &&
        Exec(QStringLiteral("INSERT INTO T_ChatRoom (RoomID, RoomName, UserID, CreateTime, SDate, "
                            "EDate) VALUES (?, ?, ?, ?, ?, ?)"),
             {room.RoomID, room.RoomName, room.CreateUser, room.CreateTime,
              DateText(room.SVBeginTime), DateText(room.SVEndTime)}) &&
        Exec(QStringLiteral("INSERT INTO srv_room (RoomID, DeptID, RoomPwd, RoomMark, Notice, "
                            "AssistantList, BackList) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {room.RoomID, room.Deptid, room.RoomPwd, room.Mark, room.Notice, room.AssistantList,
              room.BackList});
    if (ok)
        db.commit();
    else
        db.rollback();
}

void TServerStore::DeleteRoom(int roomId) {
    Exec(QStringLiteral("DELETE FROM T_ChatRoom WHERE RoomID = ?"), {roomId});
    Exec(QStringLiteral("DELETE FROM srv_room WHERE RoomID = ?"), {roomId});
    Exec(QStringLiteral("DELETE FROM srv_roomhistory WHERE RoomID = ?"), {roomId});
}

void TServerStore::AddHistory(int roomId, int protocol, const QString& text) {
    if (!Exec(
            QStringLiteral("INSERT INTO srv_roomhistory (RoomID, Protocol, Body) VALUES (?, ?, ?)"),
            {roomId, protocol, text}))
        return;
    // Only the newest entries are replayed; the rest go.
    Exec(QStringLiteral("DELETE FROM srv_roomhistory WHERE RoomID = ? AND HistID NOT IN "
                        "(SELECT HistID FROM srv_roomhistory WHERE RoomID = ? "
                        "ORDER BY HistID DESC LIMIT ?)"),
         {roomId, roomId, HistoryLength});
}

void TServerStore::SaveUserState(const TUserAccount& user) {
    Exec(QStringLiteral("DELETE FROM srv_token WHERE OperID = ?"), {user.UserId});
    if (!user.OauthToken.isEmpty() || !user.OauthTokenSecret.isEmpty())
        Exec(QStringLiteral("INSERT INTO srv_token (OperID, Token, TokenSecret) VALUES (?, ?, ?)"),
             {user.UserId, user.OauthToken, user.OauthTokenSecret});
}

void TServerStore::SavePasswordHash(const TUserAccount& user) {
    Exec(QStringLiteral("UPDATE t_operator SET password = ? WHERE OperID = ?"),
         {user.PasswordHash, user.UserId});
}

void TServerStore::SaveSubscription(const TUserAccount& follower, const TUserAccount& expert,
                                    bool on) {
    if (!FOpen)
        return;
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM t_userrel WHERE expertid = ? AND custid = ?"));
    q.addBindValue(expert.UserId);
    q.addBindValue(follower.UserId);
    const bool exists = q.exec() && q.next() && q.value(0).toInt() > 0;
    if (exists)
        Exec(QStringLiteral("UPDATE t_userrel SET GetSms = ? WHERE expertid = ? AND custid = ?"),
             {on ? 1 : 0, expert.UserId, follower.UserId});
    else if (on)
        Exec(QStringLiteral("INSERT INTO t_userrel (expertid, custid, GetSms) VALUES (?, ?, 1)"),
             {expert.UserId, follower.UserId});
}

void TServerStore::SaveNotice(const QString& scope, const QString& deptid, const QString& content) {
    Exec(QStringLiteral("DELETE FROM srv_notice WHERE Scope = ? AND DeptID = ?"), {scope, deptid});
    Exec(QStringLiteral("INSERT INTO srv_notice (Scope, DeptID, Content) VALUES (?, ?, ?)"),
         {scope, deptid, content});
}

void TServerStore::SaveFile(const TSharedFile& file) {
    Exec(QStringLiteral("DELETE FROM srv_sharedfile WHERE FileID = ?"), {file.ID});
    Exec(QStringLiteral("INSERT INTO srv_sharedfile (FileID, OperID, FileName, FileSize, SaveName, "
                        "FileDate, Pwd, Mark, IsOk) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {file.ID, file.UserId, file.FileName, file.FileSize, file.SaveName, file.Date, file.Pwd,
          file.Mark, file.IsOk ? 1 : 0});
}

void TServerStore::DeleteFile(int fileId) {
    Exec(QStringLiteral("DELETE FROM srv_sharedfile WHERE FileID = ?"), {fileId});
}

void TServerStore::SaveSettings(const QMap<QString, QString>& settings) {
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        Exec(QStringLiteral("DELETE FROM srv_setting WHERE Name = ?"), {it.key()});
        Exec(QStringLiteral("INSERT INTO srv_setting (Name, Value) VALUES (?, ?)"),
             {it.key(), it.value()});
    }
}
