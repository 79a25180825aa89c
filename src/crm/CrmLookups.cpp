/*
 * Turns coded column values into the words staff see and back, joins goods names for a code list,
 * finds the first unfilled required field and builds the ORDER BY text of a clickable grid. Both
 * directions of the conversion and the pickers' word lists read the same static tables, where a
 * word's position is its stored value. Grid sorting keeps state: Click changes the field and
 * direction, which OrderBy and Title then read, so a refused click leaves order and arrows as they
 * were.
 */
#include "CrmLookups.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

struct TCodeTable {
    QStringList Words;    // indexed by stored value
    QString OtherValue;   // word for a value outside Words
    bool Boolean = false; // stored 0/1; Words is {false word, true word}
};

// The tables are built on the first call and live until the program ends, so the returned
// reference stays valid. A word inserted or moved in the middle of a list would change the meaning
// of rows already stored.
const TCodeTable& Table(TCrmCode code) {
    static const TCodeTable sex{{QStringLiteral("女"), QStringLiteral("男")}, {}, true};
    static const TCodeTable property{{QStringLiteral("个人"), QStringLiteral("企业")},
                                     QStringLiteral("企业")};
    static const TCodeTable trait{{QStringLiteral("孔雀"), QStringLiteral("考拉"),
                                   QStringLiteral("老虎"), QStringLiteral("猫头鹰"),
                                   QStringLiteral("变色龙")},
                                  QStringLiteral("变色龙")};
    static const TCodeTable tradeMethod{{QStringLiteral("短线"), QStringLiteral("波段"),
                                         QStringLiteral("趋势"), QStringLiteral("综合")},
                                        {}};
    static const TCodeTable mobile{
        {QStringLiteral("移动"), QStringLiteral("联通"), QStringLiteral("电信")}, {}};
    static const TCodeTable yesNo{{QStringLiteral("否"), QStringLiteral("是")}, {}, true};
    static const TCodeTable goodsType{{QStringLiteral("农产品"), QStringLiteral("金属"),
                                       QStringLiteral("能化"), QStringLiteral("金融")},
                                      {}};
    static const TCodeTable marketType{{QStringLiteral("鱼苗池"), QStringLiteral("小鱼池"),
                                        QStringLiteral("大鱼池"), QStringLiteral("成鱼池")},
                                       {}};
    static const TCodeTable online{{QStringLiteral("线下"), QStringLiteral("线上")}, {}, true};
    switch (code) {
    case TCrmCode::Sex:
        return sex;
    case TCrmCode::Property:
        return property;
    case TCrmCode::Trait:
        return trait;
    case TCrmCode::TradeMethod:
        return tradeMethod;
    case TCrmCode::MobileOperator:
        return mobile;
    case TCrmCode::YesNo:
        return yesNo;
    case TCrmCode::GoodsType:
        return goodsType;
    case TCrmCode::MarketType:
        return marketType;
    case TCrmCode::Online:
        return online;
    }
    return yesNo;
}

} // namespace

QString CrmCodeToText(TCrmCode code, const QVariant& stored) {
    if (stored.isNull() || !stored.isValid())
        return {};
    const TCodeTable& table = Table(code);
    // A boolean code treats every non-zero number as true, so -1 shows the second word. Indexing
    // with at() relies on boolean tables having exactly two words.
    if (table.Boolean)
        return table.Words.at(stored.toInt() != 0 ? 1 : 0);
    bool ok = false;
    const int value = stored.toInt(&ok);
    if (ok && value >= 0 && value < table.Words.size())
        return table.Words.at(value);
    // Reached by text that is not a number and by values outside the list: Trait 9 shows 变色龙,
    // while TradeMethod 9 shows nothing because its table has no catch-all.
    return table.OtherValue;
}

// Matches the trimmed text against the whole word. Unmatched text that is not blank gives 1 for
// Property and 4 for Trait, the positions of their catch-all words, so these two numbers must
// follow any change to those lists. Blank text, or an unknown word of another code, gives 0.
int CrmTextToCode(TCrmCode code, const QString& text) {
    const TCodeTable& table = Table(code);
    const int index = table.Words.indexOf(text.trimmed());
    if (index < 0)
        return code == TCrmCode::Property && !text.trimmed().isEmpty() ? 1
               : code == TCrmCode::Trait && !text.trimmed().isEmpty()  ? 4
                                                                       : 0;
    return index;
}

QStringList CrmCodeWords(TCrmCode code) {
    return Table(code).Words;
}

QList<TCrmGoods> CrmLoadGoods(const QSqlDatabase& db, QString* error) {
    QList<TCrmGoods> goods;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT typeen, type FROM t_goods ORDER BY belong, typeen"))) {
        if (error)
            *error = query.lastError().text();
        return goods;
    }
    while (query.next())
        goods.append({query.value(0).toString(), query.value(1).toString()});
    return goods;
}

// Walks the goods rather than the codes, which gives the names their order and drops duplicates:
// with goods A, B in the table, "B,A,B" gives the names of A and B once each.
QString GoodsCodesToNames(const QList<TCrmGoods>& goodsInTableOrder, const QString& codes) {
    const QStringList wanted = codes.split(QLatin1Char(','));
    QStringList names;
    for (const TCrmGoods& goods : goodsInTableOrder) {
        // Splitting an empty list yields one empty item, which would match a goods row without a
        // code; the emptiness test prevents that.
        if (!goods.Code.isEmpty() && wanted.contains(goods.Code))
            names << goods.Name;
    }
    return names.join(QLatin1Char(','));
}

// A number 0 or a false value counts as filled, because its text is not blank.
int CrmFirstMissing(const QList<TCrmRequiredField>& fields) {
    for (int i = 0; i < fields.size(); ++i) {
        const TCrmRequiredField& field = fields.at(i);
        if (field.Required && (field.Value.isNull() || field.Value.toString().trimmed().isEmpty()))
            return i;
    }
    return -1;
}

QString CrmMissingText(const QString& hint) {
    return hint + QStringLiteral("不能为空！");
}

TCrmGridSort::TCrmGridSort(QList<QPair<QString, QString>> sortable, QString defaultOrder,
                           QString tieBreak)
    : FSortable(std::move(sortable)), FDefaultOrder(std::move(defaultOrder)),
      FTieBreak(std::move(tieBreak)) {}

// A first click on a column gives ascending, a second descending, a third ascending again; moving
// to another column starts at ascending.
bool TCrmGridSort::Click(const QString& field) {
    const bool known = std::any_of(FSortable.cbegin(), FSortable.cend(),
                                   [&](const auto& pair) { return pair.first == field; });
    if (!known)
        return false;
    // The direction must be worked out before FField changes. With the order swapped, the
    // comparison would always hold, and a new column clicked while the sort is ascending would
    // start descending.
    FAscending = !(FField == field && FAscending);
    FField = field;
    return true;
}

// Sorting by expression c.Name, descending, with tie-break c.ID gives "c.Name DESC, c.ID". Before
// the first click no field matches and the default order is used; it must not be empty, or the
// text would begin with a comma. The expressions go into the SQL as they stand.
QString TCrmGridSort::OrderBy() const {
    for (const auto& [field, expression] : FSortable) {
        if (field == FField)
            return QStringLiteral("%1 %2, %3")
                .arg(expression, FAscending ? QStringLiteral("ASC") : QStringLiteral("DESC"),
                     FTieBreak);
    }
    return FDefaultOrder + QStringLiteral(", ") + FTieBreak;
}

QString TCrmGridSort::StripArrows(QString title) {
    title.remove(QChar(0x2191));
    title.remove(QChar(0x2193));
    return title;
}

// Old arrows are removed first, so a title that already carries one can be passed in again. The
// test for an empty FField keeps a column without a field name from getting an arrow before any
// click.
QString TCrmGridSort::Title(const QString& field, const QString& title) const {
    const QString plain = StripArrows(title);
    if (field != FField || FField.isEmpty())
        return plain;
    return QString(QChar(FAscending ? 0x2191 : 0x2193)) + plain;
}
