#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// One goods of the dictionary (table t_goods).
struct TGoodsRow {
    QString TypeEN; // goods code in the exchange's letter case
    QString Type;   // goods name
    QString Unit;   // contract multiplier per lot
    QString Belong; // exchange
};

// The goods dictionary "Dict.mdb" (an SQLite file) of the program's data
// folder, read whole: the composer and every assistant window list all of
// it, and an instruction's unit is looked up by code. Reading it once per
// file and sharing the rows keeps opening a window or a drop-down cheap.
class TGoodsDictionary {
public:
    // PathInfo().DataPath() + "Dict.mdb".
    static QString DefaultFile();

    // The rows of `file` in the dictionary's order (by exchange); a file
    // changed on disk is read again. Nothing, with the reason in *error,
    // when the file is missing or is no goods dictionary.
    static std::shared_ptr<const TGoodsDictionary> Open(const QString& file,
                                                        QString* error = nullptr);

    const QList<TGoodsRow>& Rows() const { return FRows; }
    // The goods of a code: exact first, then ignoring letter case (a code
    // typed or received in the other case still names one goods).
    const TGoodsRow* FindByCode(const QString& code) const;

    explicit TGoodsDictionary(QList<TGoodsRow> rows) : FRows(std::move(rows)) {}

private:
    QList<TGoodsRow> FRows;
};

// The goods data file (UTF-8 CSV: a header "TypeEN,Type,Unit,Belong", "#"
// comment lines) as rows; nothing, with the line in *error, when a line is
// malformed.
std::optional<QList<TGoodsRow>> ReadGoodsCsv(const QByteArray& csv, QString* error = nullptr);

// Writes a fresh dictionary file from rows (replacing `file`).
bool WriteGoodsDictionary(const QList<TGoodsRow>& rows, const QString& file,
                          QString* error = nullptr);
