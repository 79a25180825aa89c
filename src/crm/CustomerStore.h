#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Changes to several customers at once, each in one transaction: either
// every selected customer changes or none does.
class TCustomerStore {
public:
    explicit TCustomerStore(QSqlDatabase db) : FDb(std::move(db)) {}

    // Deletes the customers with their follow-ups (follow-ups first, so no
    // follow-up is ever left without its customer).
    bool DeleteCustomers(const QList<qint64>& nos, QString* error = nullptr);
    // Gives the customers to another owner.
    bool Reassign(const QList<qint64>& nos, const QString& owner, QString* error = nullptr);

private:
    bool InTransaction(const QList<QPair<QString, QVariantList>>& statements, QString* error);

    QSqlDatabase FDb;
};
