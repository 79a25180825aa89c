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
    const TJsonValue* cmd = o.Find(QLatin1String("cmd"));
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
    auto S = [](const TJsonObject& o, const char* k) { return o.S(QLatin1String(k)); };
    auto I = [](const TJsonObject& o, const char* k) { return o.I32(QLatin1String(k)); };
    auto B = [](const TJsonObject& o, const char* k) { return o.B(QLatin1String(k)); };

    Add(QStringLiteral("Connect"), {}, [&c](const TJsonObject&) { c.Connect(); });
    Add(QStringLiteral("SendData"), {{QStringLiteral("frame"), T::String}},
        [&c, S](const TJsonObject& o) { c.SendData(S(o, "frame")); });
    Add(QStringLiteral("CreateRoom"),
        {{QStringLiteral("roomname"), T::String},
         {QStringLiteral("roompwd"), T::String},
         {QStringLiteral("roommark"), T::String},
         {QStringLiteral("roomnotice"), T::String},
         {QStringLiteral("userid"), T::String},
         {QStringLiteral("deptid"), T::String}},
        [&c, S](const TJsonObject& o) {
            c.CreateRoom(S(o, "roomname"), S(o, "roompwd"), S(o, "roommark"), S(o, "roomnotice"),
                         S(o, "userid"), S(o, "deptid"));
        });
    Add(QStringLiteral("EditRoom"),
        {{QStringLiteral("roomid"), T::Integer},
         {QStringLiteral("roomname"), T::String},
         {QStringLiteral("roompwd"), T::String},
         {QStringLiteral("roommark"), T::String},
         {QStringLiteral("deptid"), T::String},
         {QStringLiteral("createuser"), T::String}},
        [&c, S, I](const TJsonObject& o) {
            c.EditRoom(I(o, "roomid"), S(o, "roomname"), S(o, "roompwd"), S(o, "roommark"),
                       S(o, "deptid"), S(o, "createuser"));
        });
    Add(QStringLiteral("DeleteRoom"),
        {{QStringLiteral("roomid"), T::Integer}, {QStringLiteral("createuser"), T::String}},
        [&c, S, I](const TJsonObject& o) { c.DeleteRoom(I(o, "roomid"), S(o, "createuser")); });
    Add(QStringLiteral("EnterRoom"),
        {{QStringLiteral("deptid"), T::String},
         {QStringLiteral("roomid"), T::Integer},
         {QStringLiteral("createuser"), T::String},
         {QStringLiteral("roompwd"), T::String}},
        [&c, S, I](const TJsonObject& o) {
            c.EnterRoom(S(o, "deptid"), I(o, "roomid"), S(o, "createuser"), S(o, "roompwd"));
        });
    Add(QStringLiteral("ExitRoom"),
        {{QStringLiteral("roomid"), T::Integer},
         {QStringLiteral("createuser"), T::String},
         {QStringLiteral("deptid"), T::String}},
        [&c, S, I](const TJsonObject& o) {
            c.ExitRoom(I(o, "roomid"), S(o, "createuser"), S(o, "deptid"));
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
        [&c, S, I, B](const TJsonObject& o) {
            TMessageItem m;
            m.RoomID = I(o, "roomid");
            m.Deptid = S(o, "deptid");
            m.ToUser = S(o, "touser");
            m.TouserType = I(o, "tousertype");
            m.Content = S(o, "content");
            m.FontString = S(o, "font");
            m.IsAlone = B(o, "isalone");
            m.ImgData = S(o, "imgdata");
            c.SendMes(m);
        });
    Add(QStringLiteral("SendCmd"),
        {{QStringLiteral("roomid"), T::Integer},
         {QStringLiteral("deptid"), T::String},
         {QStringLiteral("content"), T::String},
         {QStringLiteral("font"), T::String},
         {QStringLiteral("hidestr"), T::String}},
        [&c, S, I](const TJsonObject& o) {
            TOrderItem item;
            item.RoomID = I(o, "roomid");
            item.Deptid = S(o, "deptid");
            item.Content = S(o, "content");
            item.FontString = S(o, "font");
            item.HideString = S(o, "hidestr");
            c.SendCmd(item);
        });
    Add(QStringLiteral("SendNotice"),
        {{QStringLiteral("roomid"), T::Integer},
         {QStringLiteral("noticetype"), T::Integer},
         {QStringLiteral("content"), T::String}},
        [&c, S, I](const TJsonObject& o) {
            c.SendNotice(I(o, "roomid"), I(o, "noticetype"), S(o, "content"));
        });
    const std::map<QString, TFieldType> roomUser = {{QStringLiteral("roomid"), T::Integer},
                                                    {QStringLiteral("userid"), T::String},
                                                    {QStringLiteral("deptid"), T::String}};
    Add(QStringLiteral("KickUser"), roomUser, [&c, S, I](const TJsonObject& o) {
        c.KickUser(I(o, "roomid"), S(o, "userid"), S(o, "deptid"));
    });
    Add(QStringLiteral("SetAssistant"), roomUser, [&c, S, I](const TJsonObject& o) {
        c.SetAssistant(I(o, "roomid"), S(o, "userid"), S(o, "deptid"));
    });
    Add(QStringLiteral("ChageBackList"),
        {{QStringLiteral("roomid"), T::Integer},
         {QStringLiteral("backlist"), T::String},
         {QStringLiteral("deptid"), T::String}},
        [&c, S, I](const TJsonObject& o) {
            c.ChageBackList(I(o, "roomid"), S(o, "backlist"), S(o, "deptid"));
        });
    Add(QStringLiteral("ChageAssistant"),
        {{QStringLiteral("roomid"), T::Integer},
         {QStringLiteral("assistant"), T::String},
         {QStringLiteral("deptid"), T::String}},
        [&c, S, I](const TJsonObject& o) {
            c.ChageAssistant(I(o, "roomid"), S(o, "assistant"), S(o, "deptid"));
        });
    Add(QStringLiteral("DisConnectUser"),
        {{QStringLiteral("userid"), T::String}, {QStringLiteral("reason"), T::String}},
        [&c, S](const TJsonObject& o) { c.DisConnectUser(S(o, "userid"), S(o, "reason")); });
    Add(QStringLiteral("SendIMMessage"),
        {{QStringLiteral("touser"), T::String},
         {QStringLiteral("tousertype"), T::Integer},
         {QStringLiteral("content"), T::String},
         {QStringLiteral("font"), T::String},
         {QStringLiteral("imgdata"), T::String}},
        [&c, S, I](const TJsonObject& o) {
            TMessageItem m;
            m.ToUser = S(o, "touser");
            m.TouserType = I(o, "tousertype");
            m.Content = S(o, "content");
            m.FontString = S(o, "font");
            m.ImgData = S(o, "imgdata");
            c.SendIMMessage(m);
        });
    Add(QStringLiteral("SendIMImageUploadEnd"),
        {{QStringLiteral("touserid"), T::String}, {QStringLiteral("md5filename"), T::String}},
        [&c, S](const TJsonObject& o) {
            c.SendIMImageUploadEnd(S(o, "touserid"), S(o, "md5filename"));
        });
    Add(QStringLiteral("SendImageUploadEnd"),
        {{QStringLiteral("roomid"), T::Integer}, {QStringLiteral("md5filename"), T::String}},
        [&c, S, I](const TJsonObject& o) {
            c.SendImageUploadEnd(I(o, "roomid"), S(o, "md5filename"));
        });
    Add(QStringLiteral("SendPhoneMessage"),
        {{QStringLiteral("touserlist"), T::String},
         {QStringLiteral("content"), T::String},
         {QStringLiteral("isontime"), T::Boolean},
         {QStringLiteral("senddate"), T::String}},
        [&c, S, B](const TJsonObject& o) {
            TPhoneMesItem p;
            p.ToUserList = S(o, "touserlist");
            p.Content = S(o, "content");
            p.IsOnTime = B(o, "isontime");
            p.SendDate = S(o, "senddate");
            c.SendPhoneMessage(p);
        });
    Add(QStringLiteral("GetCmdCms"),
        {{QStringLiteral("expertid"), T::String}, {QStringLiteral("isgetcms"), T::Boolean}},
        [&c, S, B](const TJsonObject& o) { c.GetCmdCms(S(o, "expertid"), B(o, "isgetcms")); });
    Add(QStringLiteral("SetNoDisturb"), {{QStringLiteral("allowdisturb"), T::Boolean}},
        [&c, B](const TJsonObject& o) { c.SetNoDisturb(B(o, "allowdisturb")); });
    Add(QStringLiteral("AddFileShare"),
        {{QStringLiteral("filename"), T::String},
         {QStringLiteral("filesize"), T::Integer},
         {QStringLiteral("savename"), T::String},
         {QStringLiteral("pwd"), T::String},
         {QStringLiteral("mark"), T::String},
         {QStringLiteral("isok"), T::Boolean},
         {QStringLiteral("date"), T::String}},
        [&c, S, B](const TJsonObject& o) {
            TFileItem f;
            f.FileName = S(o, "filename");
            f.FileSize = o.I(QLatin1String("filesize"));
            f.SaveName = S(o, "savename");
            f.Pwd = S(o, "pwd");
            f.Mark = S(o, "mark");
            f.IsOk = B(o, "isok");
            f.Date = S(o, "date");
            c.AddFileShare(f);
        });
    Add(QStringLiteral("FileUpEnd"), {{QStringLiteral("fileid"), T::Integer}},
        [&c, I](const TJsonObject& o) { c.FileUpEnd(I(o, "fileid")); });
    Add(QStringLiteral("EditFileShare"),
        {{QStringLiteral("fileid"), T::Integer},
         {QStringLiteral("filename"), T::String},
         {QStringLiteral("pwd"), T::String},
         {QStringLiteral("mark"), T::String}},
        [&c, S, I](const TJsonObject& o) {
            c.EditFileShare(I(o, "fileid"), S(o, "filename"), S(o, "pwd"), S(o, "mark"));
        });
    Add(QStringLiteral("DelFileShare"),
        {{QStringLiteral("fileid"), T::Integer}, {QStringLiteral("savename"), T::String}},
        [&c, S, I](const TJsonObject& o) { c.DelFileShare(I(o, "fileid"), S(o, "savename")); });
    Add(QStringLiteral("GetShareFileList"), {{QStringLiteral("userid"), T::String}},
        [&c, S](const TJsonObject& o) { c.GetShareFileList(S(o, "userid")); });
    Add(QStringLiteral("PlayMusic"),
        {{QStringLiteral("roomid"), T::Integer},
         {QStringLiteral("deptid"), T::String},
         {QStringLiteral("musicfilename"), T::String},
         {QStringLiteral("musicplaytype"), T::Integer},
         {QStringLiteral("isloop"), T::Boolean}},
        [&c, S, I, B](const TJsonObject& o) {
            TMusicItem m;
            m.RoomID = I(o, "roomid");
            m.Deptid = S(o, "deptid");
            m.FileName = S(o, "musicfilename");
            m.PlayType = static_cast<TPlayType>(I(o, "musicplaytype"));
            m.IsLoop = B(o, "isloop");
            c.PlayMusic(m);
        });
    Add(QStringLiteral("SendMusicPositon"),
        {{QStringLiteral("roomid"), T::Integer}, {QStringLiteral("touser"), T::String}},
        [&c, S, I](const TJsonObject& o) { c.SendMusicPositon(I(o, "roomid"), S(o, "touser")); });
    Add(QStringLiteral("Updateoauth_token"),
        {{QStringLiteral("oauth_token"), T::String},
         {QStringLiteral("oauth_token_secret"), T::String}},
        [&c, S](const TJsonObject& o) {
            c.Updateoauth_token(S(o, "oauth_token"), S(o, "oauth_token_secret"));
        });
}
