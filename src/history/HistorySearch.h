#pragma once

#include "HistoryFamily.h"
#include "HistoryType.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// One stored message that holds the searched text.
struct THistoryHit {
    THistoryType Type = HT_PubMes; // the conversation it belongs to
    qint64 ID = 0;                 // in the table of that conversation
    QString CreateTime;
    QString FromNickName;
    QString FromUser; // the sender (the instruction's author for HT_ZhiLin)
    QString ToUser;
    int RoomID = 0;
    QString DeptID;
    QString Text; // the message as plain text
};

struct THistorySearchResult {
    QString Query;
    QList<THistoryHit> Hits; // newest first
    // More matches exist than Hits holds.
    bool Truncated = false;
    // The query was too short for the index: only the newest ShortScanRows
    // messages of each kind were looked through.
    bool ShortQuery = false;
    // Older messages are still being added to the index and may be missing.
    bool IndexIncomplete = false;
    QString Error;
};

// Finds stored messages by their text, across every conversation of the
// history file.
//
// A query of three characters or more is looked up in the search index as
// one literal phrase (quotes, "*", "NEAR", "OR" and the like are text to
// find, never query syntax), case-insensitively. Trigrams cannot find a
// shorter text, so one or two characters (a two-character Chinese word is
// common) are looked for in the newest ShortScanRows messages of each kind
// instead. The text is always a bound value, never part of a statement.
//
// Hits are the newest MaxHits, by CreateTime then ID.
class THistorySearch {
public:
    static constexpr int MaxHits = 200;
    static constexpr int MinIndexedLength = 3; // characters, as the trigram tokenizer counts
    static constexpr int ShortScanRows = 100000;

    // The query as searched: white space at either end removed, control
    // characters dropped. Empty: nothing to search.
    static QString Normalized(const QString& query);
    // The index expression for a query: one quoted phrase.
    static QString PhraseOf(const QString& query);

    static THistorySearchResult Run(QSqlDatabase& db, const QString& query, int maxHits = MaxHits);

    // The conversation of the history viewer that shows the hit, for the
    // user userId (the owner of the history file).
    static THistoryFilter FamilyOf(const THistoryHit& hit, const QString& userId);
    // A short caption of that conversation: "公共交流区 王老师的互动区" with the
    // room's name, "公共交流区 房间12" without one, "与 c 的对话".
    static QString PlaceOf(const THistoryHit& hit, const QString& userId,
                           const QString& roomName = {});
    // The same caption for the conversation a filter selects.
    static QString PlaceOf(const THistoryFilter& family, const QString& roomName = {});

    // The part of text around the first match of query, as HTML: the text
    // escaped, every match inside it marked, "…" where it was cut.
    static QString HighlightHtml(const QString& text, const QString& query, int context = 40);
    // "&", "<", ">", '"' and "'" as entities.
    static QString Escape(QStringView text);
};
