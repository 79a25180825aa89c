#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// A Windows-compatible INI file: "[Section]" and "Key=Value" lines in the
// configured code page, CRLF line ends. Section and key names compare
// case-insensitively. Reading tolerates LF-only files, blank lines, ";"
// comments, spaces around names and values, and a value wrapped in one pair
// of matching quotes (the quotes are dropped, as Windows does).
//
// Every call opens the file, does its work and closes it again, so several
// readers and writers of one file (the main window, the room windows) never
// hold stale copies. A write keeps every other line exactly as it was and
// replaces the file atomically. A missing file or key yields the default.
//
// Needs no application object (the fuzzer drives it bare).
class TIniFile {
public:
    // An empty code page name means the process-wide one.
    explicit TIniFile(const QString& fileName, const QString& codePage = QString());

    QString FileName() const { return FFileName; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, or hexadecimal after "0x" or "$"; anything else gives def.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // A number: true unless 0. A missing or non-numeric value gives def.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // Writes return false when the file could not be read or written, or
    // when a name could not stand in the file (a section with "]", a key with
    // "=", a line break, an empty name).
    bool WriteString(const QString& section, const QString& key, const QString& value);
    // Several keys of one section with one rewrite of the file (each rewrite
    // waits for the disk). Writes nothing when any name is refused.
    bool WriteStrings(const QString& section, const QList<std::pair<QString, QString>>& values);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value); // 1 / 0

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& key);
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const; // key names

    // Files larger than this are not option files; they are neither read nor
    // rewritten.
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

private:
    QString CodePage() const;

    QString FFileName;
    QString FCodePage;
};
