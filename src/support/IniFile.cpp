/*
 * Answers each option read or write by loading the whole file into a local TIniDocument, querying
 * or editing that, and saving it back after an edit. Only the file name and code page name outlive
 * a call. Typed reads go through ReadString() and ParseInteger(); typed writes go through
 * WriteString() to WriteStrings(), which checks the names before it opens the file. Reads treat a
 * missing file and a failed load alike, while writes and erasures must tell them apart.
 */
#include "IniFile.h"

#include "CodePage.h"
#include "IniDocument.h"

#include <limits>
#include <optional>

namespace {
using TLoadResult = TIniDocument::TLoadResult;

// The integer forms Delphi's option readers accepted: decimal with an
// optional sign, or hexadecimal written "0x..." or "$..." (taken as the
// 32-bit pattern, so "$FFFFFFFF" is -1).
std::optional<int> ParseInteger(const QString& text) {
    bool ok = false;
    // Stays null when no hex prefix is found, which sends the text to the decimal parse. A sign
    // before the prefix, as in "-$10", ends up there too and is refused.
    QStringView hex;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        hex = QStringView(text).mid(2);
    else if (text.startsWith(QLatin1Char('$')))
        hex = QStringView(text).mid(1);
    if (!hex.isNull()) {
        const uint value = hex.toUInt(&ok, 16);
        // toUInt() accepts a leading plus, so a sign after the prefix, as in "0x+5", has to be
        // refused by hand. The empty test must come before front(), which needs at least one
        // character.
        if (!ok || hex.isEmpty() || hex.front() == u'+' || hex.front() == u'-')
            return std::nullopt;
        return static_cast<int>(value);
    }
    // Parsed in 64 bits so that the range test sees the real number: "2147483648" is refused,
    // while "$80000000" passes the hex branch as the lowest int.
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}
} // namespace

TIniFile::TIniFile(const QString& fileName, const QString& codePage)
    : FFileName(fileName), FCodePage(codePage) {}

// Resolved at each call: the process-wide code page is set from the option
// file after some option objects already exist.
QString TIniFile::CodePage() const {
    return FCodePage.isEmpty() ? TCodePage::SystemName() : FCodePage;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    TIniDocument doc(CodePage());
    if (doc.Load(FFileName, MaxFileBytes) != TLoadResult::Loaded)
        return def;
    // The default stands in for an absent key only; a key present with an empty value returns that
    // empty text.
    return doc.Value(section, key).value_or(def);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    // A missing file or key arrives as an empty string, which ParseInteger() refuses, so def
    // covers absent and malformed values alike.
    return ParseInteger(ReadString(section, key, QString())).value_or(def);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    return WriteStrings(section, {{key, value}});
}

bool TIniFile::WriteStrings(const QString& section,
                            const QList<std::pair<QString, QString>>& values) {
    if (!TIniDocument::IsValidSectionName(section))
        return false;
    for (const auto& [key, value] : values) {
        if (!TIniDocument::IsValidKeyName(key))
            return false;
    }
    TIniDocument doc(CodePage());
    // A file we could not read is never overwritten with a fresh one.
    if (doc.Load(FFileName, MaxFileBytes) == TLoadResult::Failed)
        return false;
    // Pairs are applied in list order, so a key given twice ends with its later value. A missing
    // file gets here as an empty document, and the save then creates it.
    for (const auto& [key, value] : values)
        doc.SetValue(section, key, value);
    return doc.Save(FFileName);
}

bool TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString& section) const {
    TIniDocument doc(CodePage());
    return doc.Load(FFileName, MaxFileBytes) == TLoadResult::Loaded && doc.HasSection(section);
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    TIniDocument doc(CodePage());
    // Tells a key with an empty value from an absent one, which ReadString() with an empty default
    // cannot.
    return doc.Load(FFileName, MaxFileBytes) == TLoadResult::Loaded &&
           doc.Value(section, key).has_value();
}

// Erasing what is not there succeeds without touching the file.
bool TIniFile::EraseSection(const QString& section) {
    TIniDocument doc(CodePage());
    switch (doc.Load(FFileName, MaxFileBytes)) {
    case TLoadResult::Missing:
        return true;
    case TLoadResult::Failed:
        return false;
    case TLoadResult::Loaded:
        break;
    }
    return !doc.RemoveSection(section) || doc.Save(FFileName);
}

bool TIniFile::DeleteKey(const QString& section, const QString& key) {
    TIniDocument doc(CodePage());
    switch (doc.Load(FFileName, MaxFileBytes)) {
    case TLoadResult::Missing:
        return true;
    case TLoadResult::Failed:
        return false;
    case TLoadResult::Loaded:
        break;
    }
    // Save() runs only when RemoveKey() reports a removal; otherwise the call succeeds without a
    // rewrite.
    return !doc.RemoveKey(section, key) || doc.Save(FFileName);
}

QStringList TIniFile::ReadSections() const {
    TIniDocument doc(CodePage());
    if (doc.Load(FFileName, MaxFileBytes) != TLoadResult::Loaded)
        return {};
    return doc.Sections();
}

QStringList TIniFile::ReadSection(const QString& section) const {
    TIniDocument doc(CodePage());
    if (doc.Load(FFileName, MaxFileBytes) != TLoadResult::Loaded)
        return {};
    return doc.Keys(section);
}
