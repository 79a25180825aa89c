#pragma once

#include "JsonKey.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <rapidjson/document.h>
#include <vector>

// Values of a parsed message are read through typed getters that never fail:
// a missing key reads as empty, 0 or false, and a value of another JSON type
// is converted (see each getter).
using TJsonValue = rapidjson::GenericValue<rapidjson::UTF16<char16_t>>;

// A view of one JSON object inside a TJsonDocument; valid while the document
// lives. Cheap to copy.
class TJsonObject {
public:
    TJsonObject() = default;
    explicit TJsonObject(const TJsonValue* value) : FValue(value) {}

    bool IsValid() const { return FValue && FValue->IsObject(); }
    bool Has(TJsonKey key) const { return Find(key) != nullptr; }

    // String: a non-string value yields its JSON text (a number its digits);
    // null and a missing key yield an empty string.
    QString S(TJsonKey key) const;
    // Integer: a number is rounded to the nearest (ties to even); true/false
    // give 1/0; a string is read as a decimal integer, 0 when it is not one.
    qint64 I(TJsonKey key) const;
    // Integer as the 32-bit value the domain objects keep.
    int I32(TJsonKey key) const { return static_cast<int>(I(key)); }
    // Boolean: a number is true when not 0; a string is true when not empty;
    // an object or array is true; null is false.
    bool B(TJsonKey key) const;

    // The objects of an array member, in order; non-object elements read as
    // invalid objects whose getters return empty values. present tells
    // whether the key held an array at all.
    std::vector<TJsonObject> Objects(TJsonKey key, bool* present = nullptr) const;

    const TJsonValue* Find(TJsonKey key) const;
    // The underlying value, for code that walks every member.
    const TJsonValue* Value() const { return FValue; }

    // Conversions of one value, shared by the getters.
    static QString ToString(const TJsonValue* value);
    static qint64 ToInt(const TJsonValue* value);
    static bool ToBool(const TJsonValue* value);
    // The JSON text of a value with the wire's escaping.
    static void AppendJsonText(QString& out, const TJsonValue& value, int depth = 0);

private:
    const TJsonValue* FValue = nullptr;
};

// Parses one JSON text. Characters after the first complete value are
// ignored. Values nested deeper than MaxDepth are refused, so hostile input
// cannot exhaust the stack or the heap through nesting.
class TJsonDocument {
public:
    static constexpr int MaxDepth = 64;

    TJsonDocument() = default;
    explicit TJsonDocument(QStringView text) { Parse(text); }
    TJsonDocument(const TJsonDocument&) = delete;
    TJsonDocument& operator=(const TJsonDocument&) = delete;

    // Returns whether the text held a complete JSON value.
    bool Parse(QStringView text);

    bool IsValid() const { return FValid; }
    bool IsObject() const { return FValid && FDocument.IsObject(); }
    TJsonObject Root() const { return TJsonObject(FValid ? &FDocument : nullptr); }
    // Why parsing failed, for diagnostics.
    QString Error() const { return FError; }

private:
    using Allocator = rapidjson::MemoryPoolAllocator<>;
    using Document = rapidjson::GenericDocument<rapidjson::UTF16<char16_t>, Allocator>;
    // The parser works in place: strings point into this buffer.
    void CopyToBuffer(QStringView text);

    std::unique_ptr<char16_t[]> FBuffer;
    qsizetype FCapacity = 0;
    // Values of a typical message fit into this pool, so parsing allocates
    // nothing beyond the text buffer; larger messages spill to the heap and
    // the spill is released at the next parse.
    alignas(8) char FPool[16 * 1024];
    Allocator FAllocator{FPool, sizeof FPool};
    Document FDocument{&FAllocator};
    bool FValid = false;
    QString FError;
};
