#include "HistoryPager.h"

#include "DataManage.h"
#include "Log.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {

void BindAll(QSqlQuery& query, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
}

} // namespace

void THistoryPager::SetFilter(const THistoryFilter& filter) {
    FFilter = filter;
    FDataCount = 0;
    FPageStarts.clear();
}

int THistoryPager::PageCountFor(int dataCount) {
    if (dataCount <= 0)
        return 0;
    return dataCount / PageSize + (dataCount % PageSize ? 1 : 0);
}

QString THistoryPager::CountTextFor(int dataCount) {
    return QStringLiteral("共有%1条数据.").arg(std::max(dataCount, 0));
}

QStringList THistoryPager::PageNames() const {
    QStringList names;
    const int pages = PageCount();
    names.reserve(pages);
    for (int i = 1; i <= pages; ++i)
        names << QString::number(i);
    return names;
}

bool THistoryPager::Fail(const QString& operation, const QString& error) {
    FLastError = error;
    WriteLog(operation, error);
    return false;
}

bool THistoryPager::Refresh() {
    FDataCount = 0;
    FPageStarts.clear();
    FLastError.clear();
    const THistoryFamily family(FFilter);
    if (family.IsEmpty())
        return true;
    QSqlDatabase db = FStore.GetAdoCon();
    if (!db.isOpen())
        return Fail(QStringLiteral("DataCount"),
                    QStringLiteral("the history database is not open"));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(family.KeysSql()))
        return Fail(QStringLiteral("DataCount"), query.lastError().text());
    BindAll(query, family.KeysValues());
    if (!query.exec())
        return Fail(QStringLiteral("DataCount"), query.lastError().text());
    int count = 0;
    std::vector<qint64> starts;
    while (query.next()) {
        if (count % PageSize == 0)
            starts.push_back(query.value(0).toLongLong());
        ++count;
    }
    if (query.lastError().isValid())
        return Fail(QStringLiteral("DataCount"), query.lastError().text());
    FDataCount = count;
    FPageStarts = std::move(starts);
    return true;
}

bool THistoryPager::LoadPage(int pageIndex, QList<THistoryRow>& rows) {
    rows.clear();
    FLastError.clear();
    if (pageIndex < 1 || pageIndex > int(FPageStarts.size()))
        return true;
    const THistoryFamily family(FFilter);
    QSqlDatabase db = FStore.GetAdoCon();
    if (!db.isOpen())
        return Fail(QStringLiteral("LoadData"), QStringLiteral("the history database is not open"));
    const qint64 startId = FPageStarts[size_t(pageIndex - 1)];
    const std::optional<QString> startTime = TimeOf(db, family, startId);
    if (!startTime)
        return FLastError.isEmpty(); // a page whose first row was deleted meanwhile is empty
    // The page never reaches into the next page's rows.
    const bool last = pageIndex == int(FPageStarts.size());
    const qint64 nextId = last ? 0 : FPageStarts[size_t(pageIndex)];
    const std::optional<QString> nextTime = last ? std::nullopt : TimeOf(db, family, nextId);
    if (!FLastError.isEmpty())
        return false;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(family.PageSql(PageSize)))
        return Fail(QStringLiteral("LoadData"), query.lastError().text());
    BindAll(query, family.PageValues(*startTime, startId));
    if (!query.exec())
        return Fail(QStringLiteral("LoadData"), query.lastError().text());
    while (query.next()) {
        THistoryRow row;
        row.ID = query.value(0).toLongLong();
        row.CreateTime = query.value(4).toString();
        if (nextTime &&
            (row.CreateTime < *nextTime || (row.CreateTime == *nextTime && row.ID <= nextId)))
            break;
        row.FromNickName = query.value(1).toString();
        row.Content = query.value(2).toString();
        row.Font = query.value(3).toString();
        rows.append(std::move(row));
    }
    if (query.lastError().isValid()) {
        rows.clear();
        return Fail(QStringLiteral("LoadData"), query.lastError().text());
    }
    std::reverse(rows.begin(), rows.end()); // oldest first within the page
    return true;
}

std::optional<QString> THistoryPager::TimeOf(QSqlDatabase& db, const THistoryFamily& family,
                                             qint64 id) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(family.TimeSql())) {
        Fail(QStringLiteral("LoadData"), query.lastError().text());
        return std::nullopt;
    }
    query.addBindValue(id);
    if (!query.exec()) {
        Fail(QStringLiteral("LoadData"), query.lastError().text());
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

int THistoryPager::PageOf(qint64 id) {
    FLastError.clear();
    const THistoryFamily family(FFilter);
    if (family.IsEmpty())
        return 0;
    QSqlDatabase db = FStore.GetAdoCon();
    if (!db.isOpen()) {
        Fail(QStringLiteral("LoadData"), QStringLiteral("the history database is not open"));
        return 0;
    }
    const std::optional<QString> time = TimeOf(db, family, id);
    if (!time)
        return 0;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(family.PlaceSql())) {
        Fail(QStringLiteral("LoadData"), query.lastError().text());
        return 0;
    }
    BindAll(query, family.PlaceValues(*time, id));
    if (!query.exec() || !query.next()) {
        Fail(QStringLiteral("LoadData"), query.lastError().text());
        return 0;
    }
    if (query.value(1).toInt() == 0)
        return 0;
    const int page = query.value(0).toInt() / PageSize + 1;
    return page <= PageCount() ? page : 0;
}

bool THistoryPager::Clear() {
    FLastError.clear();
    const THistoryFamily family(FFilter);
    if (!family.IsEmpty()) {
        QSqlDatabase db = FStore.GetAdoCon();
        if (!db.isOpen())
            return Fail(QStringLiteral("ClearHistory"),
                        QStringLiteral("the history database is not open"));
        if (!db.transaction())
            return Fail(QStringLiteral("ClearHistory"), db.lastError().text());
        QSqlQuery query(db);
        for (const THistoryArm& arm : family.Arms()) {
            if (!query.prepare(family.DeleteSql(arm))) {
                const QString error = query.lastError().text();
                db.rollback();
                return Fail(QStringLiteral("ClearHistory"), error);
            }
            BindAll(query, arm.Values);
            if (!query.exec()) {
                const QString error = query.lastError().text();
                query.finish();
                db.rollback();
                return Fail(QStringLiteral("ClearHistory"), error);
            }
        }
        query.finish();
        if (!db.commit()) {
            const QString error = db.lastError().text();
            db.rollback();
            return Fail(QStringLiteral("ClearHistory"), error);
        }
    }
    return Refresh();
}
