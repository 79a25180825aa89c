#pragma once

#include <QString>

// The envelope around every message: {"protocol":N,"data":"<message object
// as text>","version":27}. The inner text is escaped a second time when the
// envelope is written.
constexpr int ProtocolVersion = 27;

QString MakeProtocolData(int Protocol, QStringView Data);

// Reads an envelope. Returns false (and logs why, without the frame's
// content) when the text is not a JSON object; missing members read as 0 or
// empty.
bool ResolveProtocolData(QStringView Frame, int& Protocol, QString& Data, int& Version);
