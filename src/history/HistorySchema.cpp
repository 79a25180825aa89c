#include "HistorySchema.h"

#include "HistorySchemaText.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

QStringList THistorySchema::Statements() {
    QStringList statements;
    QString current;
    const QStringList lines = QString::fromUtf16(HistorySchemaText).split(QLatin1Char('\n'));
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        current += line + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            statements << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

bool THistorySchema::Apply(QSqlDatabase& db, QString* error) {
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    for (const QString& statement : Statements()) {
        if (!query.exec(statement)) {
            if (error)
                *error = query.lastError().text();
            query.finish();
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

bool THistorySchema::CreateDatabase(const QString& fileName, QString* error) {
    static QAtomicInteger<int> counter;
    const QString temp = fileName + QStringLiteral(".tmp%1").arg(counter.fetchAndAddRelaxed(1));
    QFile::remove(temp);
    const QString connection =
        QStringLiteral("lumora.history.template.%1").arg(counter.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(temp);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            // A rollback journal keeps the whole database in the one file.
            ok = query.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            if (!ok && error)
                *error = query.lastError().text();
            query.finish();
            ok = ok && Apply(db, error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (ok) {
        QFile::remove(fileName);
        ok = QFile::rename(temp, fileName);
        if (!ok && error)
            *error = QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(fileName));
    }
    if (!ok)
        QFile::remove(temp);
    return ok;
}
