#include "HistorySearch.h"

#include "HistoryPlainText.h"
#include "HistorySearchIndex.h"

#include <HtmlText.h>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {

// The columns every table gives a hit, in this order: ID, CreateTime,
// FromNickName, Content, sender, receiver, RoomID, DeptID.
QString HitColumns(int table, const QString& alias) {
    const QString a = alias.isEmpty() ? QString() : alias + u'.';
    switch (table) {
    case 0:
        return QStringLiteral("%1ID, %1CreateTime, %1FromNickName, %1Content, %1FromUser, "
                              "%1ToUser, %1RoomID, %1DeptID")
            .arg(a);
    case 1:
        return QStringLiteral("%1ID, %1CreateTime, %1FromNickName, %1Content, %1UserID, '', "
                              "%1RoomID, %1DeptID")
            .arg(a);
    default:
        return QStringLiteral("%1ID, %1CreateTime, %1FromNickName, %1Content, %1FromUser, "
                              "%1ToUser, 0, ''")
            .arg(a);
    }
}

THistoryHit HitOf(int table, const QSqlQuery& query, QString text) {
    THistoryHit hit;
    hit.ID = query.value(0).toLongLong();
    hit.CreateTime = query.value(1).toString();
    hit.FromNickName = query.value(2).toString();
    hit.FromUser = query.value(4).toString();
    hit.ToUser = query.value(5).toString();
    hit.RoomID = query.value(6).toInt();
    hit.DeptID = query.value(7).toString();
    hit.Text = std::move(text);
    switch (table) {
    case 0:
        hit.Type = hit.ToUser.isEmpty() ? HT_PubMes : HT_AloneMes;
        break;
    case 1:
        hit.Type = HT_ZhiLin;
        break;
    default:
        hit.Type = HT_ImMes;
    }
    return hit;
}

bool Newer(const THistoryHit& a, const THistoryHit& b) {
    if (a.CreateTime != b.CreateTime)
        return a.CreateTime > b.CreateTime;
    if (a.ID != b.ID)
        return a.ID > b.ID;
    return a.Type > b.Type;
}

// "%", "_" and the escape character itself taken literally by LIKE.
QString LikePattern(const QString& text) {
    QString pattern = text;
    pattern.replace(u'\\', QStringLiteral("\\\\"));
    pattern.replace(u'%', QStringLiteral("\\%"));
    pattern.replace(u'_', QStringLiteral("\\_"));
    return u'%' + pattern + u'%';
}

// The characters of a text, a surrogate pair as one.
QStringList CharactersOf(const QString& text) {
    QStringList characters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        if (!characters.contains(text.mid(i, length)))
            characters << text.mid(i, length);
        i += length - 1;
    }
    return characters;
}

// Up to maxHits (plus one, to tell there are more) of one table.
bool SearchTable(QSqlDatabase& db, int table, const QString& query, bool shortQuery, int maxHits,
                 QList<THistoryHit>& hits, QString* error) {
    QSqlQuery sql(db);
    sql.setForwardOnly(true);
    const QString source = THistorySearchIndex::SourceTable(table);
    if (shortQuery) {
        // Only the newest rows, through their plain text: a tag or an
        // address must not count, an escaped character must. Each
        // character must also stand in the stored HTML as it is (cheap to
        // test, and it spares most rows the plain text); the characters
        // HTML escapes are left to the plain text alone.
        QStringList present;
        QVariantList values;
        for (const QString& c : CharactersOf(query)) {
            if (c.size() == 1 && QStringLiteral("&<>\"' \u00A0").contains(c.front()))
                continue;
            if (c.size() == 1 && c.front().unicode() < 0x80) {
                present << QStringLiteral(" AND Content LIKE ? ESCAPE '\\'");
                values << LikePattern(c);
            } else {
                present << QStringLiteral(" AND instr(Content, ?) > 0");
                values << c;
            }
        }
        sql.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE ID > (SELECT coalesce(max(ID), 0) "
                                   "FROM %2) - ?%3 AND lumora_plain_text(Content) LIKE ? "
                                   "ESCAPE '\\' ORDER BY ID DESC")
                        .arg(HitColumns(table, {}), source, present.join(QString())));
        sql.addBindValue(THistorySearch::ShortScanRows);
        for (const QVariant& value : values)
            sql.addBindValue(value);
        sql.addBindValue(LikePattern(query));
    } else {
        sql.prepare(QStringLiteral("SELECT %1 FROM (SELECT rowid AS HitID FROM %2 WHERE %2 MATCH ? "
                                   "ORDER BY rowid DESC LIMIT ?) JOIN %3 t ON t.ID = HitID "
                                   "ORDER BY t.ID DESC")
                        .arg(HitColumns(table, QStringLiteral("t")),
                             THistorySearchIndex::IndexTable(table), source));
        sql.addBindValue(THistorySearch::PhraseOf(query));
        sql.addBindValue(maxHits + 1);
    }
    if (!sql.exec()) {
        *error = sql.lastError().text();
        return false;
    }
    int found = 0;
    while (found <= maxHits && sql.next()) {
        hits << HitOf(table, sql, HistoryPlainText(sql.value(3).toString()));
        ++found;
    }
    if (sql.lastError().isValid()) {
        *error = sql.lastError().text();
        return false;
    }
    return true;
}

} // namespace

QString THistorySearch::Normalized(const QString& query) {
    QString text;
    text.reserve(query.size());
    for (QChar c : query)
        if (c.category() != QChar::Other_Control)
            text += c;
        else if (c == u'\t' || c == u'\n' || c == u'\r')
            text += u' ';
    return text.trimmed();
}

QString THistorySearch::PhraseOf(const QString& query) {
    QString phrase = query;
    phrase.replace(u'"', QStringLiteral("\"\""));
    return u'"' + phrase + u'"';
}

THistorySearchResult THistorySearch::Run(QSqlDatabase& db, const QString& rawQuery, int maxHits) {
    THistorySearchResult result;
    result.Query = Normalized(rawQuery);
    if (result.Query.isEmpty())
        return result;
    result.ShortQuery = result.Query.toUcs4().size() < MinIndexedLength;
    if (!THistorySearchIndex::Attach(db, &result.Error))
        return result;
    if (!result.ShortQuery)
        result.IndexIncomplete = !THistorySearchIndex::IsComplete(db);
    QList<THistoryHit> hits;
    for (int t = 0; t < THistorySearchIndex::TableCount; ++t) {
        if (!SearchTable(db, t, result.Query, result.ShortQuery, maxHits, hits, &result.Error))
            return result;
    }
    std::sort(hits.begin(), hits.end(), Newer);
    result.Truncated = hits.size() > maxHits;
    if (result.Truncated)
        hits.resize(maxHits);
    result.Hits = std::move(hits);
    return result;
}

THistoryFilter THistorySearch::FamilyOf(const THistoryHit& hit, const QString& userId) {
    THistoryFilter filter;
    filter.HistoryType = hit.Type;
    const bool mine = hit.FromUser.compare(userId, Qt::CaseInsensitive) == 0;
    const bool toMe = hit.ToUser.compare(userId, Qt::CaseInsensitive) == 0;
    switch (hit.Type) {
    case HT_PubMes:
    case HT_ZhiLin:
        filter.RoomID = hit.RoomID;
        filter.DeptID = hit.DeptID;
        filter.FromUser = hit.Type == HT_ZhiLin ? hit.FromUser : QString();
        break;
    case HT_AloneMes:
        filter.RoomID = hit.RoomID;
        filter.DeptID = hit.DeptID;
        // Someone else's exchange (an expert sees his customers') is shown
        // as that sender's.
        filter.FromUser = mine || toMe ? userId : hit.FromUser;
        break;
    case HT_ImMes:
        if (mine || toMe) {
            filter.FromUser = userId;
            filter.ToUser = mine ? hit.ToUser : hit.FromUser;
        } else {
            filter.FromUser = hit.FromUser;
            filter.ToUser = hit.ToUser;
        }
        break;
    }
    return filter;
}

QString THistorySearch::PlaceOf(const THistoryHit& hit, const QString& userId,
                                const QString& roomName) {
    return PlaceOf(FamilyOf(hit, userId), roomName);
}

QString THistorySearch::PlaceOf(const THistoryFilter& family, const QString& roomName) {
    // The history keeps room numbers only; the name comes from the room
    // list when the room is listed there.
    const QString room = roomName.isEmpty() ? QStringLiteral(" 房间%1").arg(family.RoomID)
                                            : QLatin1Char(' ') + roomName;
    switch (family.HistoryType) {
    case HT_PubMes:
        return QStringLiteral("公共交流区") + room;
    case HT_AloneMes:
        return QStringLiteral("一对一互动区") + room;
    case HT_ZhiLin:
        return QStringLiteral("交易指导") + room;
    case HT_ImMes:
        break;
    }
    return QStringLiteral("与 %1 的对话").arg(family.ToUser);
}

QString THistorySearch::Escape(QStringView text) {
    return EscapeHtmlText(text, THtmlQuotes::Both);
}

QString THistorySearch::HighlightHtml(const QString& text, const QString& rawQuery, int context) {
    const QString query = Normalized(rawQuery);
    const qsizetype first = query.isEmpty() ? -1 : text.indexOf(query, 0, Qt::CaseInsensitive);
    qsizetype from = first < 0 ? 0 : std::max<qsizetype>(0, first - context);
    qsizetype to = first < 0 ? std::min<qsizetype>(text.size(), 2 * context)
                             : std::min<qsizetype>(text.size(), first + query.size() + 2 * context);
    // Never cut a character in two.
    if (from > 0 && text.at(from).isLowSurrogate())
        --from;
    if (to < text.size() && text.at(to).isLowSurrogate())
        ++to;
    QString html;
    if (from > 0)
        html += QStringLiteral("…");
    qsizetype at = from;
    while (!query.isEmpty()) {
        const qsizetype match = text.indexOf(query, at, Qt::CaseInsensitive);
        if (match < 0 || match + query.size() > to)
            break;
        html += Escape(QStringView(text).mid(at, match - at));
        html += QStringLiteral("<span style=\"background-color:#ffe066;font-weight:bold\">");
        html += Escape(QStringView(text).mid(match, query.size()));
        html += QStringLiteral("</span>");
        at = match + query.size();
    }
    html += Escape(QStringView(text).mid(at, to - at));
    if (to < text.size())
        html += QStringLiteral("…");
    return html;
}
