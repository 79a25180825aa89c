#pragma once

#include "HistoryType.h"

#include <QList>
#include <QString>
#include <QVariantList>

// Which conversation the viewer shows.
struct THistoryFilter {
    THistoryType HistoryType = HT_PubMes;
    QString DeptID;
    int RoomID = 0;
    QString FromUser; // the user himself (HT_AloneMes, HT_ImMes)
    QString ToUser;   // the contact (HT_ImMes)
};

// One table range of a family: its rows are those of Table meeting Where,
// whose "?" placeholders take Values in order.
struct THistoryArm {
    QString Table;
    QString Where;
    QVariantList Values;
};

// The statements of one family. Every value is bound, never spliced into
// the text. A one-to-one conversation is two arms (each direction uses its
// own index range); the others are one. A family that needs a user and has
// none is empty (no arms): it would otherwise match other people's rows.
//
// Rows are ordered newest first by CreateTime, then ID, so equal times keep
// a stable order.
class THistoryFamily {
public:
    explicit THistoryFamily(const THistoryFilter& filter);

    const QList<THistoryArm>& Arms() const { return FArms; }
    bool IsEmpty() const { return FArms.isEmpty(); }

    // The ID (first column) of every row, newest first.
    QString KeysSql() const;
    // The CreateTime of the row with a given ID (all arms share one table).
    QString TimeSql() const;
    QVariantList KeysValues() const;

    // Up to pageSize rows (ID, FromNickName, Content, font, CreateTime),
    // newest first, starting at the row with the key (time, id) and going
    // back in time.
    QString PageSql(int pageSize) const;
    QVariantList PageValues(const QString& time, qint64 id) const;

    // One row: the number of the family's rows newer than the key
    // (time, id), then whether the row with that ID belongs to the family.
    QString PlaceSql() const;
    QVariantList PlaceValues(const QString& time, qint64 id) const;

    // One DELETE per arm.
    QString DeleteSql(const THistoryArm& arm) const;

private:
    QList<THistoryArm> FArms;
};
