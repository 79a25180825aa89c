#include "JsonObject.h"

#include "JsonWriter.h"

#include <QLocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

namespace {

using Encoding = rapidjson::UTF16<char16_t>;
using Document = rapidjson::GenericDocument<Encoding, rapidjson::MemoryPoolAllocator<>>;

// Forwards parse events to the document and refuses nesting beyond the limit.
class TDepthLimitedHandler {
public:
    TDepthLimitedHandler(Document& target, int maxDepth) : FTarget(target), FMaxDepth(maxDepth) {}

    bool Null() { return FTarget.Null(); }
    bool Bool(bool b) { return FTarget.Bool(b); }
    bool Int(int i) { return FTarget.Int(i); }
    bool Uint(unsigned i) { return FTarget.Uint(i); }
    bool Int64(int64_t i) { return FTarget.Int64(i); }
    bool Uint64(uint64_t i) { return FTarget.Uint64(i); }
    bool Double(double d) { return FTarget.Double(d); }
    bool RawNumber(const char16_t* s, rapidjson::SizeType n, bool copy) {
        return FTarget.RawNumber(s, n, copy);
    }
    bool String(const char16_t* s, rapidjson::SizeType n, bool copy) {
        return FTarget.String(s, n, copy);
    }
    bool Key(const char16_t* s, rapidjson::SizeType n, bool copy) {
        return FTarget.Key(s, n, copy);
    }
    bool StartObject() { return Enter() && FTarget.StartObject(); }
    bool EndObject(rapidjson::SizeType n) {
        --FDepth;
        return FTarget.EndObject(n);
    }
    bool StartArray() { return Enter() && FTarget.StartArray(); }
    bool EndArray(rapidjson::SizeType n) {
        --FDepth;
        return FTarget.EndArray(n);
    }

    bool TooDeep() const { return FTooDeep; }

private:
    bool Enter() {
        if (++FDepth > FMaxDepth) {
            FTooDeep = true;
            return false;
        }
        return true;
    }

    Document& FTarget;
    int FMaxDepth;
    int FDepth = 0;
    bool FTooDeep = false;
};

bool KeyEquals(const TJsonValue& name, QLatin1StringView key) {
    if (name.GetStringLength() != static_cast<rapidjson::SizeType>(key.size()))
        return false;
    const char16_t* s = name.GetString();
    const char* k = key.data();
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (s[i] != static_cast<char16_t>(static_cast<unsigned char>(k[i])))
            return false;
    }
    return true;
}

QString StringOf(const TJsonValue& v) {
    return QString::fromUtf16(v.GetString(), v.GetStringLength());
}

qint64 RoundToInt64(double d) {
    if (std::isnan(d))
        return 0;
    const double r = std::nearbyint(d);
    // Doubles outside the 64-bit range saturate instead of overflowing.
    if (r >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (r <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(r);
}

} // namespace

const TJsonValue* TJsonObject::Find(TJsonKey key) const {
    if (!IsValid())
        return nullptr;
    // A key given twice counts with its last value.
    const TJsonValue* found = nullptr;
    for (auto it = FValue->MemberBegin(); it != FValue->MemberEnd(); ++it) {
        if (KeyEquals(it->name, key.View))
            found = &it->value;
    }
    return found;
}

QString TJsonObject::S(TJsonKey key) const {
    return ToString(Find(key));
}

qint64 TJsonObject::I(TJsonKey key) const {
    return ToInt(Find(key));
}

bool TJsonObject::B(TJsonKey key) const {
    return ToBool(Find(key));
}

std::vector<TJsonObject> TJsonObject::Objects(TJsonKey key, bool* present) const {
    std::vector<TJsonObject> result;
    const TJsonValue* v = Find(key);
    const bool isArray = v && v->IsArray();
    if (present)
        *present = isArray;
    if (!isArray)
        return result;
    result.reserve(v->Size());
    for (auto it = v->Begin(); it != v->End(); ++it)
        result.emplace_back(&*it);
    return result;
}

QString TJsonObject::ToString(const TJsonValue* value) {
    if (!value || value->IsNull())
        return {};
    if (value->IsString())
        return StringOf(*value);
    QString text;
    AppendJsonText(text, *value);
    return text;
}

qint64 TJsonObject::ToInt(const TJsonValue* value) {
    if (!value)
        return 0;
    if (value->IsInt64())
        return value->GetInt64();
    if (value->IsUint64())
        return std::numeric_limits<qint64>::max(); // beyond 64-bit signed
    if (value->IsDouble())
        return RoundToInt64(value->GetDouble());
    if (value->IsBool())
        return value->GetBool() ? 1 : 0;
    if (value->IsString()) {
        bool ok = false;
        const qint64 n = StringOf(*value).toLongLong(&ok, 10);
        return ok ? n : 0;
    }
    return 0;
}

bool TJsonObject::ToBool(const TJsonValue* value) {
    if (!value || value->IsNull())
        return false;
    if (value->IsBool())
        return value->GetBool();
    if (value->IsInt64())
        return value->GetInt64() != 0;
    if (value->IsNumber())
        return value->GetDouble() != 0.0;
    if (value->IsString())
        return value->GetStringLength() > 0;
    return true; // objects and arrays
}

void TJsonObject::AppendJsonText(QString& out, const TJsonValue& value, int depth) {
    if (depth > TJsonDocument::MaxDepth) {
        out.append(QLatin1String("null"));
        return;
    }
    switch (value.GetType()) {
    case rapidjson::kNullType:
        out.append(QLatin1String("null"));
        break;
    case rapidjson::kFalseType:
        out.append(QLatin1String("false"));
        break;
    case rapidjson::kTrueType:
        out.append(QLatin1String("true"));
        break;
    case rapidjson::kStringType:
        TJsonWriter::AppendQuoted(out, QStringView(value.GetString(), value.GetStringLength()));
        break;
    case rapidjson::kNumberType:
        if (value.IsInt64())
            out.append(QString::number(value.GetInt64()));
        else if (value.IsUint64())
            out.append(QString::number(value.GetUint64()));
        else
            out.append(QString::number(value.GetDouble(), 'g', QLocale::FloatingPointShortest));
        break;
    case rapidjson::kObjectType: {
        out.append(QLatin1Char('{'));
        bool first = true;
        for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
            if (!first)
                out.append(QLatin1Char(','));
            first = false;
            TJsonWriter::AppendQuoted(
                out, QStringView(it->name.GetString(), it->name.GetStringLength()));
            out.append(QLatin1Char(':'));
            AppendJsonText(out, it->value, depth + 1);
        }
        out.append(QLatin1Char('}'));
        break;
    }
    case rapidjson::kArrayType: {
        out.append(QLatin1Char('['));
        bool first = true;
        for (auto it = value.Begin(); it != value.End(); ++it) {
            if (!first)
                out.append(QLatin1Char(','));
            first = false;
            AppendJsonText(out, *it, depth + 1);
        }
        out.append(QLatin1Char(']'));
        break;
    }
    }
}

namespace {
bool HasControlCharacter(QStringView text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20)
            return true;
    return false;
}
} // namespace

// The wire's writers escape only quote, backslash, slash and NUL, so a line
// feed, carriage return or tab inside a string arrives raw. A strict reader
// would refuse the whole frame; such characters are escaped on the way into
// the buffer (inside strings only: outside they are plain white space).
void TJsonDocument::CopyToBuffer(QStringView text) {
    const bool raw = HasControlCharacter(text);
    // An escaped control character takes six places (\u001f).
    const qsizetype need = (raw ? text.size() * 6 : text.size()) + 1;
    if (need > FCapacity) {
        FBuffer.reset(new char16_t[need]);
        FCapacity = need;
    }
    if (!raw) {
        if (!text.isEmpty())
            std::memcpy(FBuffer.get(), text.utf16(), text.size() * sizeof(char16_t));
        FBuffer[text.size()] = 0;
        return;
    }
    char16_t* out = FBuffer.get();
    bool inString = false;
    bool escaped = false;
    static constexpr char16_t Hex[] = u"0123456789abcdef";
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == u'\\') {
                escaped = true;
            } else if (c == u'"') {
                inString = false;
            } else if (c < 0x20) {
                *out++ = u'\\';
                *out++ = u'u';
                *out++ = u'0';
                *out++ = u'0';
                *out++ = Hex[c >> 4];
                *out++ = Hex[c & 0xF];
                continue;
            }
        } else if (c == u'"') {
            inString = true;
        }
        *out++ = c;
    }
    *out = 0;
}

bool TJsonDocument::Parse(QStringView text) {
    FValid = false;
    FError.clear();
    // Copy into an own zero-terminated buffer that the in-place parser may
    // overwrite; the buffer is reused across parses of the same document.
    CopyToBuffer(text);

    FDocument.SetNull();
    FDocument.GetAllocator().Clear();

    rapidjson::GenericReader<Encoding, Encoding> reader;
    rapidjson::GenericInsituStringStream<Encoding> stream(FBuffer.get());
    bool tooDeep = false;
    rapidjson::ParseResult result;
    auto generator = [&](Document& target) {
        TDepthLimitedHandler handler(target, MaxDepth);
        result = reader.Parse<rapidjson::kParseInsituFlag | rapidjson::kParseStopWhenDoneFlag |
                              rapidjson::kParseIterativeFlag>(stream, handler);
        tooDeep = handler.TooDeep();
        return !result.IsError();
    };
    FDocument.Populate(generator);
    if (result.IsError()) {
        FDocument.SetNull();
        FError = tooDeep ? QStringLiteral("nested deeper than %1 levels").arg(MaxDepth)
                         : QStringLiteral("%1 at offset %2")
                               .arg(QString::fromUtf8(rapidjson::GetParseError_En(result.Code())))
                               .arg(result.Offset());
        return false;
    }
    FValid = true;
    return true;
}
