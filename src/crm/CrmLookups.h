#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// The coded columns of the CRM tables and the words staff see for them.
enum class TCrmCode {
    Sex,
    Property,
    Trait,
    TradeMethod,
    MobileOperator,
    YesNo,
    GoodsType,
    MarketType,
    Online
};

// Stored value → shown word. A null value shows as empty text; a value
// without a word of its own shows as the code's catch-all (or empty).
QString CrmCodeToText(TCrmCode code, const QVariant& stored);
// Typed or chosen word → value to store (booleans as 0/1). Unknown or
// empty text stores 0.
int CrmTextToCode(TCrmCode code, const QString& text);
// The words in the order of their values, for pickers.
QStringList CrmCodeWords(TCrmCode code);

inline QString SexToText(const QVariant& v) {
    return CrmCodeToText(TCrmCode::Sex, v);
}
inline int TextToSex(const QString& t) {
    return CrmTextToCode(TCrmCode::Sex, t);
}
inline QString PropertyToText(const QVariant& v) {
    return CrmCodeToText(TCrmCode::Property, v);
}
inline int TextToProperty(const QString& t) {
    return CrmTextToCode(TCrmCode::Property, t);
}
inline QString TraitToText(const QVariant& v) {
    return CrmCodeToText(TCrmCode::Trait, v);
}
inline int TextToTrait(const QString& t) {
    return CrmTextToCode(TCrmCode::Trait, t);
}
inline QString TradeMethodToText(const QVariant& v) {
    return CrmCodeToText(TCrmCode::TradeMethod, v);
}
inline int TextToTradeMethod(const QString& t) {
    return CrmTextToCode(TCrmCode::TradeMethod, t);
}
inline QString MobileOperatorToText(const QVariant& v) {
    return CrmCodeToText(TCrmCode::MobileOperator, v);
}
inline int TextToMobileOperator(const QString& t) {
    return CrmTextToCode(TCrmCode::MobileOperator, t);
}
inline QString YesNoToText(const QVariant& v) {
    return CrmCodeToText(TCrmCode::YesNo, v);
}
inline int TextToYesNo(const QString& t) {
    return CrmTextToCode(TCrmCode::YesNo, t);
}
inline QString GoodsTypeToText(const QVariant& v) {
    return CrmCodeToText(TCrmCode::GoodsType, v);
}
inline int TextToGoodsType(const QString& t) {
    return CrmTextToCode(TCrmCode::GoodsType, t);
}
inline QString MarketTypeToText(const QVariant& v) {
    return CrmCodeToText(TCrmCode::MarketType, v);
}
inline int TextToMarketType(const QString& t) {
    return CrmTextToCode(TCrmCode::MarketType, t);
}
inline QString OnlineToText(const QVariant& v) {
    return CrmCodeToText(TCrmCode::Online, v);
}
inline int TextToOnline(const QString& t) {
    return CrmTextToCode(TCrmCode::Online, t);
}

// One row of t_goods.
struct TCrmGoods {
    QString Code; // typeen
    QString Name; // type
};

// The goods table in its fixed order (exchange, then code).
QList<TCrmGoods> CrmLoadGoods(const QSqlDatabase& db, QString* error = nullptr);
// The names of the listed codes, comma-separated, in the goods table's
// order (not the list's); unknown codes are left out.
QString GoodsCodesToNames(const QList<TCrmGoods>& goodsInTableOrder, const QString& codes);

// A field of an edit panel for the required-field check.
struct TCrmRequiredField {
    QString Hint;
    QVariant Value;
    bool Required = false;
};
// Index of the first required field that is null or blank after trimming,
// or -1 when every required field is filled.
int CrmFirstMissing(const QList<TCrmRequiredField>& fields);
// The message shown for a missing field.
QString CrmMissingText(const QString& hint);

// The database side of sorting a grid by a click on a column title: the
// first click sorts ascending, the next descending, and so on; only the
// clicked column carries an arrow. Only known columns sort; every order
// ends with a tie-break so pages never overlap.
class TCrmGridSort {
public:
    // Field name → SQL expression it sorts by; the default order and the
    // tie-break (a unique key) are SQL texts.
    TCrmGridSort(QList<QPair<QString, QString>> sortable, QString defaultOrder, QString tieBreak);

    bool Click(const QString& field); // false for a column that cannot sort
    QString OrderBy() const;          // without the ORDER BY keywords
    QString Title(const QString& field, const QString& title) const;
    static QString StripArrows(QString title);
    QString SortField() const { return FField; }
    bool Ascending() const { return FAscending; }

private:
    QList<QPair<QString, QString>> FSortable;
    QString FDefaultOrder;
    QString FTieBreak;
    QString FField;
    bool FAscending = true;
};
