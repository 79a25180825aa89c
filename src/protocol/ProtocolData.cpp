#include "ProtocolData.h"

#include "JsonObject.h"
#include "JsonWriter.h"

#include <Log.h>

QString MakeProtocolData(int Protocol, QStringView Data) {
    QString frame;
    frame.reserve(Data.size() + Data.size() / 8 + 48);
    frame.append(QLatin1String("{\"protocol\":"));
    frame.append(QString::number(Protocol));
    frame.append(QLatin1String(",\"data\":"));
    TJsonWriter::AppendQuoted(frame, Data);
    frame.append(QLatin1String(",\"version\":"));
    frame.append(QString::number(ProtocolVersion));
    frame.append(QLatin1Char('}'));
    return frame;
}

bool ResolveProtocolData(QStringView Frame, int& Protocol, QString& Data, int& Version) {
    thread_local TJsonDocument document;
    if (!document.Parse(Frame) || !document.IsObject()) {
        // The frame may carry private text: log its size, not its content.
        WriteLog(QStringLiteral("ResolveProtocolData"),
                 (document.IsValid() ? QStringLiteral("not an object") : document.Error()) +
                     QStringLiteral("\r\n(frame of %1 characters)").arg(Frame.size()));
        return false;
    }
    const TJsonObject root = document.Root();
    Protocol = root.I32(QLatin1String("protocol"));
    Data = root.S(QLatin1String("data"));
    Version = root.I32(QLatin1String("version"));
    return true;
}
