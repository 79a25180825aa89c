#pragma once

#include <JsonWriter.h>
#include <QString>

// Writes a JSON array of flat objects with the wire's escaping, for the few
// messages that carry lists: the contact list, the room list, the members of
// a room and the shared-file list.
class TJsonArrayWriter {
public:
    TJsonArrayWriter& Add(const TJsonWriter& object);
    bool IsEmpty() const { return FText.isEmpty(); }
    // The array's text, "[...]".
    QString Text() const;
    // The text of an object with one member holding this array:
    // {"key":[...]}.
    QString ObjectText(TJsonKey key) const;

private:
    QString FText; // the elements, comma-separated
};
