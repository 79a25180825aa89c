/*
 * Reads, edits and writes an INI file as a list of lines, so that whatever is not edited keeps its
 * exact bytes. Parse splits the bytes and ParseLine classifies each line, storing the decoded name
 * and value beside the raw bytes; ToBytes joins raw bytes and line ends again. Lookups walk the
 * list and compare trimmed names without regard to case. An edit must therefore update the raw
 * bytes and the decoded fields together, or the saved file and the values in memory would differ.
 */
#include "IniDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace {
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// A carriage return counts as space because Parse can leave one at the end of a line's text. A
// line feed cannot occur there, as Parse splits on it.
bool IsSpaceChar(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\r';
}

QString TrimSpaces(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsSpaceChar(text[begin].unicode()))
        ++begin;
    while (end > begin && IsSpaceChar(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin).toString();
}

// Trims before decoding. This works for GBK, whose trail bytes start at 0x40 and so cannot be
// mistaken for one of these space characters.
QByteArray TrimBytes(const QByteArray& raw) {
    qsizetype begin = 0;
    qsizetype end = raw.size();
    while (begin < end && IsSpaceChar(static_cast<unsigned char>(raw[begin])))
        ++begin;
    while (end > begin && IsSpaceChar(static_cast<unsigned char>(raw[end - 1])))
        --end;
    return raw.mid(begin, end - begin);
}

bool IsQuote(QChar c) {
    return c == u'"' || c == u'\'';
}

// Takes off one pair at most, and only if both ends are the same quote character. The size test
// keeps a lone quote as it is, since it would otherwise match itself.
QString Unquote(const QString& value) {
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// A value that reading would change (outer spaces, an outer pair of quotes)
// is written inside quotes, so every value reads back as written. A line
// break would start a new line of the file, so it becomes a space.
QString QuoteForWrite(QString value) {
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // front() and back() below need at least one character.
    if (value.isEmpty())
        return value;
    const bool outerSpace =
        IsSpaceChar(value.front().unicode()) || IsSpaceChar(value.back().unicode());
    // Unquote shortens the value exactly when reading would strip a pair. So 'a' is written as
    // "'a'" and reads back with its single quotes, while a"b needs no quoting.
    if (outerSpace || Unquote(value).size() != value.size())
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool HasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}
} // namespace

TIniDocument::TIniDocument(const QString& codePage) : FCodePage(codePage) {}

QString TIniDocument::TrimName(const QString& name) {
    return TrimSpaces(name);
}

// SetValue does not test names itself, so callers check first. A name such as a]b would read back
// as a, because ParseLine stops at the first closing bracket.
bool TIniDocument::IsValidSectionName(const QString& section) {
    const QString name = TrimSpaces(section);
    return !name.isEmpty() && !name.contains(QLatin1Char(']')) && !HasLineBreak(name);
}

// Rejects names that would read back as something else: a=b would become key a, a leading
// semicolon a comment, and a leading bracket a section.
bool TIniDocument::IsValidKeyName(const QString& key) {
    const QString name = TrimSpaces(key);
    return !name.isEmpty() && !name.contains(QLatin1Char('=')) && !HasLineBreak(name) &&
           !name.startsWith(QLatin1Char(';')) && !name.startsWith(QLatin1Char('['));
}

TIniDocument::TLoadResult TIniDocument::Load(const QString& fileName, qint64 maxBytes) {
    // Cleared before any check, so a missing or failed file leaves an empty document and not the
    // previous content.
    FLines.clear();
    const QFileInfo info(fileName);
    // A link whose target is gone does not exist for QFileInfo but is still a link. It goes on to
    // the isFile test and counts as Failed, not Missing.
    if (!info.exists() && !info.isSymLink())
        return TLoadResult::Missing;
    // A device or a pipe would block or never end; only regular files are
    // option files.
    if (!info.isFile())
        return TLoadResult::Failed;
    if (info.size() > maxBytes)
        return TLoadResult::Failed;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return TLoadResult::Failed;
    // Checked again: the file may have grown since it was measured.
    const QByteArray bytes = file.readAll();
    if (bytes.size() > maxBytes || file.error() != QFileDevice::NoError)
        return TLoadResult::Failed;
    Parse(bytes);
    return TLoadResult::Loaded;
}

// Each line keeps its own end, so files with mixed line ends survive a save. For "a=1\r\nb=2" the
// result is a=1 with CRLF and b=2 with an empty end. A final line feed does not produce an extra
// empty line.
void TIniDocument::Parse(const QByteArray& bytes) {
    FLines.clear();
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        QByteArray raw;
        QByteArray end;
        if (newline < 0) {
            // A last line without "\n" keeps even a final "\r" as text, so
            // a line added after it gets a whole line end.
            raw = bytes.mid(start);
            start = bytes.size();
        } else {
            raw = bytes.mid(start, newline - start);
            end = QByteArrayLiteral("\n");
            start = newline + 1;
            if (raw.endsWith('\r')) {
                raw.chop(1);
                end = kCrLf;
            }
        }
        FLines.append(ParseLine(raw, end));
    }
}

TIniDocument::TLine TIniDocument::ParseLine(const QByteArray& raw, const QByteArray& end) const {
    // Starts as Other with the raw bytes in place, so a line that fits no form below is still
    // written back as it was.
    TLine line{raw, end, TKind::Other, {}, {}};
    const QByteArray trimmed = TrimBytes(raw);
    if (trimmed.isEmpty()) {
        line.Kind = TKind::Blank;
        return line;
    }
    if (trimmed.front() == ';') {
        line.Kind = TKind::Comment;
        return line;
    }
    // Decode before looking for "]" or "=": in a multi-byte code page such
    // as GBK a trail byte can equal "]".
    const QString text = FCodePage.Decode(trimmed);
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        line.Kind = TKind::Section;
        // Without a closing bracket the length -1 takes the rest of the line, so "[Main" still
        // opens section Main. Text after the bracket stays in the raw bytes only.
        line.Name = TrimSpaces(QStringView(text).mid(1, close < 0 ? -1 : close - 1));
        return line;
    }
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    // No equals sign, or one at the very start, means there is no key name.
    if (equals <= 0)
        return line;
    line.Name = TrimSpaces(QStringView(text).left(equals));
    if (line.Name.isEmpty())
        return line;
    line.Kind = TKind::Key;
    // Only the first equals sign separates: in a=b=c the value is b=c.
    line.Value = Unquote(TrimSpaces(QStringView(text).mid(equals + 1)));
    return line;
}

TIniDocument::TLine TIniDocument::MakeLine(const QString& text, TKind kind, const QString& name,
                                           const QString& value) const {
    return TLine{FCodePage.Encode(text), kCrLf, kind, name, value};
}

QByteArray TIniDocument::ToBytes() const {
    QByteArray out;
    for (const TLine& line : FLines)
        out += line.Raw + line.End;
    return out;
}

// QSaveFile writes to a temporary file and replaces the target on commit, so a failed write leaves
// the old file in place. If the folder could not be made, opening fails and false is returned.
bool TIniDocument::Save(const QString& fileName) const {
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = ToBytes();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Returns the first match when a section name occurs more than once.
qsizetype TIniDocument::FindSectionLine(const QString& section) const {
    const QString name = TrimSpaces(section);
    for (qsizetype i = 0; i < FLines.size(); ++i) {
        if (FLines[i].Kind == TKind::Section && SameName(FLines[i].Name, name))
            return i;
    }
    return -1;
}

// Each header sets inside anew, so repeated sections of one name are searched as if they were
// joined and the first matching key wins. Keys above the first header are not found.
qsizetype TIniDocument::FindKeyLine(const QString& section, const QString& key) const {
    const QString sectionName = TrimSpaces(section);
    const QString keyName = TrimSpaces(key);
    bool inside = false;
    for (qsizetype i = 0; i < FLines.size(); ++i) {
        const TLine& line = FLines[i];
        if (line.Kind == TKind::Section)
            inside = SameName(line.Name, sectionName);
        else if (inside && line.Kind == TKind::Key && SameName(line.Name, keyName))
            return i;
    }
    return -1;
}

// nullopt means the key is absent; a key with nothing after the equals sign gives an empty string.
std::optional<QString> TIniDocument::Value(const QString& section, const QString& key) const {
    const qsizetype at = FindKeyLine(section, key);
    if (at < 0)
        return std::nullopt;
    return FLines[at].Value;
}

bool TIniDocument::HasSection(const QString& section) const {
    return FindSectionLine(section) >= 0;
}

void TIniDocument::InsertLine(qsizetype at, TLine line) {
    // The last line of a file may have no line end. Without this, inserting b=2 after a=1 would
    // save as a=1b=2.
    if (at > 0 && FLines[at - 1].End.isEmpty())
        FLines[at - 1].End = kCrLf;
    FLines.insert(at, std::move(line));
}

void TIniDocument::SetValue(const QString& section, const QString& key, const QString& value) {
    const QString sectionName = TrimSpaces(section);
    const QString keyName = TrimSpaces(key);
    const QString written = QuoteForWrite(value);

    const qsizetype keyLine = FindKeyLine(sectionName, keyName);
    if (keyLine >= 0) {
        // Keep the spelling the file already uses for the key.
        TLine& line = FLines[keyLine];
        // The line is rebuilt, so "Size = 12" becomes "Size=14" without the spaces around the
        // equals sign. Its line end is kept.
        line.Raw = FCodePage.Encode(QString(line.Name + QLatin1Char('=') + written));
        // Goes through the same steps as ParseLine, so Value gives the same result now as after
        // saving and loading.
        line.Value = Unquote(TrimSpaces(written));
        return;
    }
    TLine line = MakeLine(keyName + QLatin1Char('=') + written, TKind::Key, keyName,
                          Unquote(TrimSpaces(written)));
    const qsizetype header = FindSectionLine(sectionName);
    if (header >= 0) {
        // After the section's last key: blank lines and the comments that
        // introduce the next section stay where they are.
        qsizetype at = header + 1;
        for (qsizetype i = header + 1; i < FLines.size() && FLines[i].Kind != TKind::Section; ++i) {
            if (FLines[i].Kind == TKind::Key)
                at = i + 1;
        }
        InsertLine(at, std::move(line));
        return;
    }
    // A new section is set off by one blank line, except at the top of an empty document or when a
    // blank line is already last.
    if (!FLines.isEmpty() && FLines.back().Kind != TKind::Blank)
        InsertLine(FLines.size(), TLine{{}, kCrLf, TKind::Blank, {}, {}});
    InsertLine(FLines.size(), MakeLine(QLatin1Char('[') + sectionName + QLatin1Char(']'),
                                       TKind::Section, sectionName, {}));
    InsertLine(FLines.size(), std::move(line));
}

// Removes every section of this name, each from its header up to the next header. Comments in that
// span go too, including those written just above the following section.
bool TIniDocument::RemoveSection(const QString& section) {
    const QString name = TrimSpaces(section);
    bool removed = false;
    bool inside = false;
    bool removedAtEnd = false;
    QList<TLine> kept;
    kept.reserve(FLines.size());
    for (TLine& line : FLines) {
        if (line.Kind == TKind::Section)
            inside = SameName(line.Name, name);
        if (inside)
            removed = true;
        else
            kept.append(std::move(line));
        // Overwritten for each line, so after the loop it tells whether the last line of the file
        // was removed.
        removedAtEnd = inside;
    }
    FLines = std::move(kept);
    // The blank line that separated the erased last section goes with it.
    if (removedAtEnd) {
        while (!FLines.isEmpty() && FLines.back().Kind == TKind::Blank)
            FLines.removeLast();
    }
    return removed;
}

// Removes every occurrence of the key, also in repeated sections. If only the first went, a later
// duplicate would become the value that Value returns.
bool TIniDocument::RemoveKey(const QString& section, const QString& key) {
    const QString sectionName = TrimSpaces(section);
    const QString keyName = TrimSpaces(key);
    bool inside = false;
    QList<TLine> kept;
    kept.reserve(FLines.size());
    for (TLine& line : FLines) {
        if (line.Kind == TKind::Section)
            inside = SameName(line.Name, sectionName);
        if (!(inside && line.Kind == TKind::Key && SameName(line.Name, keyName)))
            kept.append(std::move(line));
    }
    // Compared before FLines is replaced; the lines moved out of it still count towards its size.
    const bool removed = kept.size() != FLines.size();
    FLines = std::move(kept);
    return removed;
}

// Hostile files may hold millions of names, so duplicates are found through
// a set of case-folded names rather than a scan of the list.
QStringList TIniDocument::Sections() const {
    QStringList names;
    QSet<QString> seen;
    for (const TLine& line : FLines) {
        if (line.Kind != TKind::Section)
            continue;
        const QString folded = line.Name.toCaseFolded();
        if (!seen.contains(folded)) {
            seen.insert(folded);
            // The first spelling met is the one listed, in file order.
            names.append(line.Name);
        }
    }
    return names;
}

// Keys of repeated sections with this name are merged into one list. An unknown section gives an
// empty list, the same as a section without keys.
QStringList TIniDocument::Keys(const QString& section) const {
    const QString name = TrimSpaces(section);
    QStringList keys;
    QSet<QString> seen;
    bool inside = false;
    for (const TLine& line : FLines) {
        if (line.Kind == TKind::Section) {
            inside = SameName(line.Name, name);
            continue;
        }
        if (!inside || line.Kind != TKind::Key)
            continue;
        const QString folded = line.Name.toCaseFolded();
        if (!seen.contains(folded)) {
            seen.insert(folded);
            keys.append(line.Name);
        }
    }
    return keys;
}
