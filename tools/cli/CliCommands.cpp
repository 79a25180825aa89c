#include "CliCommands.h"

#include <JsonObject.h>
#include <ZelAppClient.h>

namespace {

QString TypeName(const TJsonValue& v) {
    if (v.IsString())
        return QStringLiteral("a string");
    if (v.IsBool())
        return QStringLiteral("a boolean");
    if (v.IsInt64() || v.IsUint64())
        return QStringLiteral("an integer");
    if (v.IsNumber())
        return QStringLiteral("a number with a fraction");
    if (v.IsNull())
        return QStringLiteral("null");
    return v.IsArray() ? QStringLiteral("an array") : QStringLiteral("an object");
}

} // namespace

TCliCommands::TCliCommands(TZelAppClient& client) : FClient(client) {
    AddAll();
}

void TCliCommands::Add(const QString& name, std::map<QString, TFieldType> fields,
                       std::function<void(const TJsonObject&)> run) {
    FCommands[name] = TCommand{std::move(fields), std::move(run)};
}

QString TCliCommands::Run(const QString& line) {
    TJsonDocument doc;
    if (!doc.Parse(line))
        return QStringLiteral("not JSON (%1)").arg(doc.Error());
    if (!doc.IsObject())
        return QStringLiteral("a command is a JSON object like {\"cmd\":\"SendMes\",...}");
    const TJsonObject o = doc.Root();
    const TJsonValue* cmd = o.Find("cmd");
    if (!cmd || !cmd->IsString())
        return QStringLiteral("the member \"cmd\" (a string) is missing");
    const QString name = TJsonObject::ToString(cmd);
    const auto found = FCommands.find(name);
    if (found == FCommands.end())
        return QStringLiteral("unknown command \"%1\" (see --help for the list)").arg(name);
    const TCommand& command = found->second;
    // Check every member before anything is sent.
    const TJsonValue& object = *o.Value();
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        const QString key = QString::fromUtf16(it->name.GetString(), it->name.GetStringLength());
        if (key == QLatin1String("cmd"))
            continue;
        const auto field = command.fields.find(key);
        if (field == command.fields.end())
            return QStringLiteral("%1 has no field \"%2\"").arg(name, key);
        const TJsonValue& v = it->value;
        const bool ok = field->second == TFieldType::String    ? v.IsString()
                        : field->second == TFieldType::Integer ? (v.IsInt64() || v.IsUint64())
                                                               : v.IsBool();
        if (!ok) {
            const QString want = field->second == TFieldType::String ? QStringLiteral("a string")
                                 : field->second == TFieldType::Integer
                                     ? QStringLiteral("an integer")
                                     : QStringLiteral("true or false");
            return QStringLiteral("%1: \"%2\" must be %3, not %4")
                .arg(name, key, want, TypeName(v));
        }
    }
    command.run(o);
    return QString();
}

QStringList TCliCommands::Describe() const {
    QStringList lines;
    for (const auto& [name, command] : FCommands) {
        QString line = name;
        for (const auto& [field, type] : command.fields) {
            line += QLatin1Char(' ') + field + QLatin1Char(':') +
                    (type == TFieldType::String    ? QStringLiteral("s")
                     : type == TFieldType::Integer ? QStringLiteral("i")
                                                   : QStringLiteral("b"));
        }
        lines << line;
    }
    return lines;
}

void TCliCommands::AddAll() {
    using T = TFieldType;
    TZelAppClient& c = FClient;

    Add(QStringLiteral("Connect"), {}, [&c](const TJsonObject&) { c.Connect(); });
    Add(QStringLiteral("SendData"), {{QStringLiteral("frame"), T::String}},
        [&c](const TJsonObject& o) { c.SendData(o.S("frame")); });
    Add(QStringLiteral("CreateRoom"),
        {{QStringLiteral("roomname"), T::String},
         {QStringLiteral("roompwd"), T::String},
         {QStringLiteral("roommark"), T::String},
         {QStringLiteral("roomnotice"), T::String},
         {QStringLiteral("userid"), T::String},
         {QStringLiteral("deptid"), T::String}},
        [&c](const TJsonObject& o) {
            c.CreateRoom(o.S("roomname"), o.S("roompwd"), o.S("roommark"), o.S("roomnotice"),
                         o.S("userid"), o.S("deptid"));
        });
    Add(QStringLiteral("EditRoom"),
        {{QStringLiteral("roomid"), T::Integer},
         {QStringLiteral("roomname"), T::String},
         {QStringLiteral("roompwd"), T::String},
         {QStringLiteral("roommark"), T::String},
         {QStringLiteral("deptid"), T::String},
         {QStringLiteral("createuser"), T::String}},
        [&c](const TJsonObject& o) {
            c.EditRoom(o.I32("roomid"), o.S("roomname"), o.S("roompwd"), o.S("roommark"),
                       o.S("deptid"), o.S("createuser"));
        });
    Add(QStringLiteral("DeleteRoom"),
        {{QStringLiteral("roomid"), T::Integer}, {QStringLiteral("createuser"), T::String}},
        [&c](const TJsonObject& o) { c.DeleteRoom(o.I32("roomid"), o.S("createuser")); });
    Add(QStringLiteral("EnterRoom"),
        {{QStringLiteral("deptid"), T::String},
         {QStringLiteral("roomid"), T::Integer},
         {QStringLiteral("createuser"), T::String},
         {QStringLiteral("roompwd"), T::String}},
        [&c](const TJsonObject& o) {
            c.EnterRoom(o.S("deptid"), o.I32("roomid"), o.S("createuser"), o.S("roompwd"));
        });
    Add(QStringLiteral("ExitRoom"),
        {{QStringLiteral("roomid"), T::Integer},
         {QStringLiteral("createuser"), T::String},
         {QStringLiteral("deptid"), T::String}},
        [&c](const TJsonObject& o) {
            c.ExitRoom(o.I32("roomid"), o.S("createuser"), o.S("deptid"));
        });
    Add(QStringLiteral("SendMes"),
        {{QStringLiteral("roomid"), T::Integer},
         {QStringLiteral("deptid"), T::String},
         {QStringLiteral("touser"), T::String},
         {QStringLiteral("tousertype"), T::Integer},
         {QStringLiteral("content"), T::String},
         {QStringLiteral("font"), T::String},
         {QStringLiteral("isalone"), T::Boolean},
         {QStringLiteral("imgdata"), T::String}},
        [&c](const TJsonObject& o) {
            TMessageItem m;
            m.RoomID = o.I32("roomid");
            m.Deptid = o.S("deptid");
            m.ToUser = o.S("touser");
            m.TouserType = o.I32("tousertype");
            m.Content = o.S("content");
            m.FontString = o.S("font");
            m.IsAlone = o.B("isalone");
            m.ImgData = o.S("imgdata");
            c.SendMes(m);
        });
    Add(QStringLiteral("SendCmd"),
        {{QStringLiteral("roomid"), T::Integer},
         {QStringLiteral("deptid"), T::String},
         {QStringLiteral("content"), T::String},
         {QStringLiteral("font"), T::String},
         {QStringLiteral("hidestr"), T::String}},
        [&c](const TJsonObject& o) {
            TOrderItem item;
            item.RoomID = o.I32("roomid");
            item.Deptid = o.S("deptid");
            item.Content = o.S("content");
            item.FontString = o.S("font");
            item.HideString = o.S("hidestr");
            c.SendCmd(item);
        });
    Add(QStringLiteral("SendNotice"),
        {{QStringLiteral("roomid"), T::Integer},
         {QStringLiteral("noticetype"), T::Integer},
         {QStringLiteral("content"), T::String}},
        [&c](const TJsonObject& o) {
            c.SendNotice(o.I32("roomid"), o.I32("noticetype"), o.S("content"));
        });
    const std::map<QString, TFieldType> roomUser = {{QStringLiteral("roomid"), T::Integer},
                                                    {QStringLiteral("userid"), T::String},
                                                    {QStringLiteral("deptid"), T::String}};
    Add(QStringLiteral("KickUser"), roomUser,
        [&c](const TJsonObject& o) { c.KickUser(o.I32("roomid"), o.S("userid"), o.S("deptid")); });
    Add(QStringLiteral("SetAssistant"), roomUser, [&c](const TJsonObject& o) {
        c.SetAssistant(o.I32("roomid"), o.S("userid"), o.S("deptid"));
    });
    Add(QStringLiteral("ChageBackList"),
        {{QStringLiteral("roomid"), T::Integer},
         {QStringLiteral("backlist"), T::String},
         {QStringLiteral("deptid"), T::String}},
        [&c](const TJsonObject& o) {
            c.ChageBackList(o.I32("roomid"), o.S("backlist"), o.S("deptid"));
        });
    Add(QStringLiteral("ChageAssistant"),
        {{QStringLiteral("roomid"), T::Integer},
         {QStringLiteral("assistant"), T::String},
         {QStringLiteral("deptid"), T::String}},
        [&c](const TJsonObject& o) {
            c.ChageAssistant(o.I32("roomid"), o.S("assistant"), o.S("deptid"));
        });
    Add(QStringLiteral("DisConnectUser"),
        {{QStringLiteral("userid"), T::String}, {QStringLiteral("reason"), T::String}},
        [&c](const TJsonObject& o) { c.DisConnectUser(o.S("userid"), o.S("reason")); });
    Add(QStringLiteral("SendIMMessage"),
        {{QStringLiteral("touser"), T::String},
         {QStringLiteral("tousertype"), T::Integer},
         {QStringLiteral("content"), T::String},
         {QStringLiteral("font"), T::String},
         {QStringLiteral("imgdata"), T::String}},
        [&c](const TJsonObject& o) {
            TMessageItem m;
            m.ToUser = o.S("touser");
            m.TouserType = o.I32("tousertype");
            m.Content = o.S("content");
            m.FontString = o.S("font");
            m.ImgData = o.S("imgdata");
            c.SendIMMessage(m);
        });
    Add(QStringLiteral("SendIMImageUploadEnd"),
        {{QStringLiteral("touserid"), T::String}, {QStringLiteral("md5filename"), T::String}},
        [&c](const TJsonObject& o) {
            c.SendIMImageUploadEnd(o.S("touserid"), o.S("md5filename"));
        });
    Add(QStringLiteral("SendImageUploadEnd"),
        {{QStringLiteral("roomid"), T::Integer}, {QStringLiteral("md5filename"), T::String}},
        [&c](const TJsonObject& o) { c.SendImageUploadEnd(o.I32("roomid"), o.S("md5filename")); });
    Add(QStringLiteral("SendPhoneMessage"),
        {{QStringLiteral("touserlist"), T::String},
         {QStringLiteral("content"), T::String},
         {QStringLiteral("isontime"), T::Boolean},
         {QStringLiteral("senddate"), T::String}},
        [&c](const TJsonObject& o) {
            TPhoneMesItem p;
            p.ToUserList = o.S("touserlist");
            p.Content = o.S("content");
            p.IsOnTime = o.B("isontime");
            p.SendDate = o.S("senddate");
            c.SendPhoneMessage(p);
        });
    Add(QStringLiteral("GetCmdCms"),
        {{QStringLiteral("expertid"), T::String}, {QStringLiteral("isgetcms"), T::Boolean}},
        [&c](const TJsonObject& o) { c.GetCmdCms(o.S("expertid"), o.B("isgetcms")); });
    Add(QStringLiteral("SetNoDisturb"), {{QStringLiteral("allowdisturb"), T::Boolean}},
        [&c](const TJsonObject& o) { c.SetNoDisturb(o.B("allowdisturb")); });
    Add(QStringLiteral("AddFileShare"),
        {{QStringLiteral("filename"), T::String},
         {QStringLiteral("filesize"), T::Integer},
         {QStringLiteral("savename"), T::String},
         {QStringLiteral("pwd"), T::String},
         {QStringLiteral("mark"), T::String},
         {QStringLiteral("isok"), T::Boolean},
         {QStringLiteral("date"), T::String}},
        [&c](const TJsonObject& o) {
            TFileItem f;
            f.FileName = o.S("filename");
            f.FileSize = o.I("filesize");
            f.SaveName = o.S("savename");
            f.Pwd = o.S("pwd");
            f.Mark = o.S("mark");
            f.IsOk = o.B("isok");
            f.Date = o.S("date");
            c.AddFileShare(f);
        });
    Add(QStringLiteral("FileUpEnd"), {{QStringLiteral("fileid"), T::Integer}},
        [&c](const TJsonObject& o) { c.FileUpEnd(o.I32("fileid")); });
    Add(QStringLiteral("EditFileShare"),
        {{QStringLiteral("fileid"), T::Integer},
         {QStringLiteral("filename"), T::String},
         {QStringLiteral("pwd"), T::String},
         {QStringLiteral("mark"), T::String}},
        [&c](const TJsonObject& o) {
            c.EditFileShare(o.I32("fileid"), o.S("filename"), o.S("pwd"), o.S("mark"));
        });
    Add(QStringLiteral("DelFileShare"),
        {{QStringLiteral("fileid"), T::Integer}, {QStringLiteral("savename"), T::String}},
        [&c](const TJsonObject& o) { c.DelFileShare(o.I32("fileid"), o.S("savename")); });
    Add(QStringLiteral("GetShareFileList"), {{QStringLiteral("userid"), T::String}},
        [&c](const TJsonObject& o) { c.GetShareFileList(o.S("userid")); });
    Add(QStringLiteral("PlayMusic"),
        {{QStringLiteral("roomid"), T::Integer},
         {QStringLiteral("deptid"), T::String},
         {QStringLiteral("musicfilename"), T::String},
         {QStringLiteral("musicplaytype"), T::Integer},
         {QStringLiteral("isloop"), T::Boolean}},
        [&c](const TJsonObject& o) {
            TMusicItem m;
            m.RoomID = o.I32("roomid");
            m.Deptid = o.S("deptid");
            m.FileName = o.S("musicfilename");
            m.PlayType = static_cast<TPlayType>(o.I32("musicplaytype"));
            m.IsLoop = o.B("isloop");
            c.PlayMusic(m);
        });
    Add(QStringLiteral("SendMusicPositon"),
        {{QStringLiteral("roomid"), T::Integer}, {QStringLiteral("touser"), T::String}},
        [&c](const TJsonObject& o) { c.SendMusicPositon(o.I32("roomid"), o.S("touser")); });
    Add(QStringLiteral("Updateoauth_token"),
        {{QStringLiteral("oauth_token"), T::String},
         {QStringLiteral("oauth_token_secret"), T::String}},
        [&c](const TJsonObject& o) {
            c.Updateoauth_token(o.S("oauth_token"), o.S("oauth_token_secret"));
        });
}
