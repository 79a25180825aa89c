#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

// Converts between the client's Unicode text and the code page used on the
// wire and in the option files (the service's installations use GBK).
// Characters the code page lacks are written as '?'; byte sequences that are
// not valid in the code page (bytes it assigns no character, including the
// codes the converter would give a private-use character) read as U+FFFD, one
// per sequence. An instance keeps converter state and is meant for one thread.
class TCodePage {
public:
    explicit TCodePage(const QString& name = SystemName());

    bool IsValid() const { return FValid; }
    QString Name() const { return FName; }

    QByteArray Encode(QStringView text);
    QString Decode(QByteArrayView bytes);

    // The process-wide code page name ("GBK" unless the option file names
    // another). An unknown name falls back to "GBK".
    static QString SystemName();
    static void SetSystemName(const QString& name);
    static bool IsKnown(const QString& name);

private:
    struct TEncodeTable;
    static const TEncodeTable* TableFor(const QString& name, QStringEncoder& encoder);
    bool EncodeByTable(QStringView text, QByteArray& out) const;
    static void ReplacePlaceholders(QString& text);

    const TEncodeTable* FTable = nullptr; // built on the first non-ASCII text
    bool FTableTried = false;
    QString FName;
    bool FValid = false;
    QStringEncoder FEncoder;
    QStringDecoder FDecoder;
};
