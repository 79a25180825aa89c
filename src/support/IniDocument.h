#pragma once

#include "CodePage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The lines of one INI file, parsed, with the original bytes of each line
// kept so that a rewrite changes only the lines it must. Used by TIniFile
// for the length of one call.
//
// A section may appear more than once in a hand-edited file; all its
// occurrences count as one section (the first value of a key wins), so a
// value just written is always the value read back.
class TIniDocument {
public:
    enum class TLoadResult { Loaded, Missing, Failed };

    explicit TIniDocument(const QString& codePage);

    // A missing file loads as an empty document. Anything but a regular
    // file, an unreadable file or one over maxBytes fails.
    TLoadResult Load(const QString& fileName, qint64 maxBytes);
    void Parse(const QByteArray& bytes);
    QByteArray ToBytes() const;
    // Atomic replace; creates the file's folder when missing.
    bool Save(const QString& fileName) const;

    std::optional<QString> Value(const QString& section, const QString& key) const;
    void SetValue(const QString& section, const QString& key, const QString& value);
    bool HasSection(const QString& section) const;
    bool RemoveSection(const QString& section);
    bool RemoveKey(const QString& section, const QString& key);
    QStringList Sections() const;
    QStringList Keys(const QString& section) const;

    static bool IsValidSectionName(const QString& section);
    static bool IsValidKeyName(const QString& key);
    // Trims spaces and tabs only: a full-width space is part of a name.
    static QString TrimName(const QString& name);

private:
    enum class TKind { Blank, Comment, Other, Section, Key };
    struct TLine {
        QByteArray Raw; // without the line end
        QByteArray End; // "\r\n", "\n", or empty on a last line without one
        TKind Kind = TKind::Other;
        QString Name; // section or key name
        QString Value;
    };

    TLine ParseLine(const QByteArray& raw, const QByteArray& end) const;
    TLine MakeLine(const QString& text, TKind kind, const QString& name,
                   const QString& value) const;
    qsizetype FindKeyLine(const QString& section, const QString& key) const;
    qsizetype FindSectionLine(const QString& section) const;
    void InsertLine(qsizetype at, TLine line);

    mutable TCodePage FCodePage;
    QList<TLine> FLines;
};
