#include "GoodsDictionary.h"

#include "PathInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// One connection per read, gone before the function returns, so reads from
// several threads or windows never share a connection name.
class TScopedConnection {
public:
    explicit TScopedConnection(const QString& file)
        : FName(QStringLiteral("goods-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        db.setDatabaseName(file);
    }
    ~TScopedConnection() { QSqlDatabase::removeDatabase(FName); }
    QSqlDatabase Db() const { return QSqlDatabase::database(FName, false); }

private:
    QString FName;
};

struct TCacheEntry {
    QDateTime Modified;
    qint64 Size = -1;
    std::shared_ptr<const TGoodsDictionary> Dictionary;
};

QMutex& CacheLock() {
    static QMutex lock;
    return lock;
}
QHash<QString, TCacheEntry>& Cache() {
    static QHash<QString, TCacheEntry> cache;
    return cache;
}

std::shared_ptr<const TGoodsDictionary> Read(const QString& file, QString* error) {
    QList<TGoodsRow> rows;
    {
        TScopedConnection connection(file);
        QSqlDatabase db = connection.Db();
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
            return nullptr;
        }
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select TypeEN, Type, Unit, Belong from t_goods\n"
                                   "order by belong, rowid"))) {
            if (error)
                *error = q.lastError().text();
            return nullptr;
        }
        while (q.next())
            rows.append(TGoodsRow{q.value(0).toString(), q.value(1).toString(),
                                  q.value(2).toString(), q.value(3).toString()});
    }
    return std::make_shared<const TGoodsDictionary>(std::move(rows));
}

} // namespace

QString TGoodsDictionary::DefaultFile() {
    return PathInfo().DataPath() + QStringLiteral("Dict.mdb");
}

std::shared_ptr<const TGoodsDictionary> TGoodsDictionary::Open(const QString& file,
                                                               QString* error) {
    const QFileInfo info(file);
    if (!info.isFile()) {
        if (error)
            *error = QStringLiteral("找不到交易品种字典：") + QDir::toNativeSeparators(file);
        return nullptr;
    }
    const QString key = info.absoluteFilePath();
    QMutexLocker locker(&CacheLock());
    auto it = Cache().find(key);
    if (it != Cache().end() && it->Modified == info.lastModified() && it->Size == info.size())
        return it->Dictionary;
    std::shared_ptr<const TGoodsDictionary> d = Read(key, error);
    if (d)
        Cache().insert(key, TCacheEntry{info.lastModified(), info.size(), d});
    return d;
}

const TGoodsRow* TGoodsDictionary::FindByCode(const QString& code) const {
    if (code.isEmpty())
        return nullptr;
    for (const TGoodsRow& row : FRows)
        if (row.TypeEN == code)
            return &row;
    for (const TGoodsRow& row : FRows)
        if (row.TypeEN.compare(code, Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

std::optional<QList<TGoodsRow>> ReadGoodsCsv(const QByteArray& csv, QString* error) {
    QList<TGoodsRow> rows;
    bool header = false;
    int lineNo = 0;
    for (const QByteArray& raw : csv.split('\n')) {
        ++lineNo;
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cells = line.split(QLatin1Char(','));
        const auto fail = [&](const QString& why) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(lineNo).arg(why);
            return std::nullopt;
        };
        if (cells.size() != 4)
            return fail(QStringLiteral("expected 4 columns"));
        if (!header) {
            if (cells != QStringList{QStringLiteral("TypeEN"), QStringLiteral("Type"),
                                     QStringLiteral("Unit"), QStringLiteral("Belong")})
                return fail(QStringLiteral("expected the header TypeEN,Type,Unit,Belong"));
            header = true;
            continue;
        }
        TGoodsRow row{cells[0].trimmed(), cells[1].trimmed(), cells[2].trimmed(),
                      cells[3].trimmed()};
        bool ok = false;
        const qint64 unit = row.Unit.toLongLong(&ok);
        if (row.TypeEN.isEmpty() || row.Type.isEmpty() || row.Belong.isEmpty() || !ok || unit <= 0)
            return fail(QStringLiteral("empty field or a unit that is no positive whole number"));
        for (const TGoodsRow& seen : rows)
            if (seen.TypeEN == row.TypeEN)
                return fail(QStringLiteral("code %1 listed twice").arg(row.TypeEN));
        rows.append(row);
    }
    if (!header) {
        if (error)
            *error = QStringLiteral("no header line");
        return std::nullopt;
    }
    return rows;
}

bool WriteGoodsDictionary(const QList<TGoodsRow>& rows, const QString& file, QString* error) {
    QFile::remove(file);
    TScopedConnection connection(file);
    QSqlDatabase db = connection.Db();
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    const auto fail = [&] {
        if (error)
            *error = q.lastError().text();
        db.close();
        return false;
    };
    if (!q.exec(QStringLiteral("create table t_goods (TypeEN text not null primary key, "
                               "Type text not null, Unit integer not null, "
                               "Belong text not null)")))
        return fail();
    if (!db.transaction())
        return fail();
    if (!q.prepare(QStringLiteral("insert into t_goods (TypeEN, Type, Unit, Belong) "
                                  "values (?, ?, ?, ?)")))
        return fail();
    for (const TGoodsRow& row : rows) {
        q.addBindValue(row.TypeEN);
        q.addBindValue(row.Type);
        q.addBindValue(row.Unit.toLongLong());
        q.addBindValue(row.Belong);
        if (!q.exec())
            return fail();
    }
    if (!db.commit())
        return fail();
    db.close();
    return true;
}
