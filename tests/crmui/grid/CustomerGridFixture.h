#pragma once

#include "CrmTestDatabase.h"

#include <CrmContext.h>
#include <MessageBoxService.h>
#include <QStringList>
#include <memory>

// The customer grid's tests on SQLite and on a private PostgreSQL: two
// departments of staff and a handful of customers in known states.
//
// D001: administrator "adm1", expert "exp1" with CTA-IB "cta1" under him,
// expert "exp2", customer account "acc1"; D002: expert "exp9"; super
// administrator "root".
class CustomerGridFixture : public TCrmEngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A context for a user of the seeded staff.
    TCrmContext Context(const QString& operID, int userType, const QString& deptID);

    // Adds a customer; returns its No.
    struct TCustomer {
        TCustomer(QString name, QString owner, QString mobile = {}, int moneys = 0,
                  bool opened = false, bool trading = false, bool lumora = false,
                  bool stock = false, QString regDate = QStringLiteral("2026-01-01 09:00:00"))
            : Name(std::move(name)), Owner(std::move(owner)), Mobile(std::move(mobile)),
              Moneys(moneys), Opened(opened), Trading(trading), Lumora(lumora), Stock(stock),
              RegDate(std::move(regDate)) {}
        QString Name;
        QString Owner;
        QString Mobile;
        int Moneys;
        bool Opened, Trading, Lumora, Stock;
        QString RegDate;
    };
    qint64 AddCustomer(const TCustomer& customer);
    qint64 AddCustomer(const QString& name, const QString& owner) {
        return AddCustomer(TCustomer(name, owner));
    }
    void AddFollowUps(qint64 customerNo, int count);
    int FollowUpsOf(qint64 customerNo);
    QString OwnerOf(qint64 customerNo);

    // Message boxes are recorded as "title|text" and answered with Answer.
    QStringList FBoxes;
    QMessageBox::StandardButton FAnswer = QMessageBox::Yes;

private:
    TCrmConnectionHandle FHandle;
};
