#pragma once

#include "HistoryFamily.h"
#include "HistoryRow.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QSqlDatabase;
class TDataManage;

// What the history viewer decides: which rows a family has, how many pages
// they make and what each page shows. Page k is the PageSize newest rows
// not among the first (k - 1) * PageSize, newest page first, shown oldest
// first.
//
// Refresh counts the family and notes where each page starts (one walk over
// the family's index). Every page is then one keyset query from its start,
// so a deep page costs what page 1 costs. The pages are those of the moment
// of Refresh: items stored while the viewer is open appear at the next
// Refresh, and the pages do not shift under the reader.
class THistoryPager {
public:
    static constexpr int PageSize = 10;

    explicit THistoryPager(TDataManage& store) : FStore(store) {}

    void SetFilter(const THistoryFilter& filter);
    const THistoryFilter& Filter() const { return FFilter; }

    // Counts the family afresh. False on a database error (LastError), with
    // the family then shown as empty.
    bool Refresh();
    int DataCount() const { return FDataCount; }
    int PageCount() const { return PageCountFor(DataCount()); }
    // "1" .. PageCount, the page box's entries.
    QStringList PageNames() const;
    // "共有N条数据."
    QString CountText() const { return CountTextFor(DataCount()); }

    // The rows of page pageIndex (1-based), oldest first; empty outside
    // 1..PageCount. False on a database error.
    bool LoadPage(int pageIndex, QList<THistoryRow>& rows);

    // The page (1-based) that shows the family's row with this ID; 0 when
    // the family has no such row or on a database error (LastError set).
    int PageOf(qint64 id);

    // Deletes every row of the family, then counts afresh.
    bool Clear();

    QString LastError() const { return FLastError; }

    static int PageCountFor(int dataCount);
    static QString CountTextFor(int dataCount);

private:
    bool Fail(const QString& operation, const QString& error);
    // The CreateTime of a page's newest row; none when the row is gone or
    // on an error (then LastError is set).
    std::optional<QString> TimeOf(QSqlDatabase& db, const THistoryFamily& family, qint64 id);

    TDataManage& FStore;
    THistoryFilter FFilter;
    int FDataCount = 0;
    std::vector<qint64> FPageStarts; // ID of each page's newest row
    QString FLastError;
};
