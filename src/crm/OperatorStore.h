#pragma once

#include "CrmLookups.h"
#include "CrmPickers.h"
#include "CustomerQuery.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The search row of the user window; a blank field is no condition.
struct TOperatorSearch {
    QString OperID;
    QString OperName;
    QString Mobile;
};

// The user list's statements. A super administrator sees every user; anyone
// else only the users of his own department who are not super
// administrators.
class TOperatorQuery {
public:
    TOperatorQuery(TCrmDialect dialect, TCrmSignIn signIn);

    bool IsSuper() const { return FSignIn.UserType == 99; }
    // The users this user may see, each with type name, department name
    // (users without a department still appear), the name of the customer
    // row carrying the user's ID ("custname") and whether there is one
    // ("hascust", 0 or 1). No order.
    TCrmStatement Base() const;
    // Base narrowed by the search: ID, nickname and mobile start with the
    // texts that are not blank.
    TCrmStatement Search(const TOperatorSearch& search) const;
    TCrmStatement Ordered(const TCrmStatement& rows, const TCrmGridSort& sort) const;

    // Registration date newest first, then department and user ID; a click
    // sorts by any shown column.
    static TCrmGridSort GridSort();
    // The grid's columns in order, and their titles.
    static QStringList Columns();
    static QString Title(const QString& column);

    // The user types this user may give: every type but 99 unless he is a
    // super administrator. ID is the type code, Name its name.
    QList<TCrmPickItem> TypeChoices(const QSqlDatabase& db, QString* error = nullptr) const;

private:
    TCrmDialect FDialect;
    TCrmSignIn FSignIn;
};

// One user as the user window edits him.
struct TOperatorRecord {
    QString OperID;
    QString OperName;
    int Type = 1;
    QString DeptID;
    bool OperSex = true;
    QString Mobile1;
    QString Notes;
    QString UpOperID;
    QString EnumModule = QStringLiteral("0");
};

enum class TOperatorSaveResult { Saved, IdTaken, MobileTaken, Failed };
enum class TOperatorDeleteResult { Deleted, OwnsCustomers, Failed };

// What the user window's and the password dialog's changes need. Every
// value is bound; passwords are stored only as salted hashes.
class TOperatorStore {
public:
    TOperatorStore(QSqlDatabase db, TCrmDialect dialect) : FDb(std::move(db)), FDialect(dialect) {}

    std::optional<TOperatorRecord> Load(const QString& operId, QString* error = nullptr) const;

    // The prior checks of "保存", for a message before the write; the
    // database's unique keys catch what slips past them.
    bool IdExists(const QString& operId, QString* error = nullptr) const;
    // Whether a non-blank mobile number belongs to a user other than exceptId.
    bool MobileTaken(const QString& mobile, const QString& exceptId,
                     QString* error = nullptr) const;

    // A new user, registered now. A refused write caused by a taken ID or
    // mobile number says so instead of Failed.
    TOperatorSaveResult Insert(const TOperatorRecord& record, QString* error = nullptr) const;
    // The stored user originalId changed to record. A new ID is carried
    // into every row that names the user (customers, relations, top-ups,
    // experts, publications, rooms, subordinates) in the same transaction,
    // so nothing is orphaned by a renamed account.
    TOperatorSaveResult Update(const QString& originalId, const TOperatorRecord& record,
                               QString* error = nullptr) const;

    // Deletes the user with his expert and follower relations in one
    // transaction. A user who still owns customers is kept: they would
    // vanish from every list with their owner gone.
    TOperatorDeleteResult Delete(const QString& operId, QString* error = nullptr) const;

    // Stores the salted hash of password.
    bool SetPassword(const QString& operId, const QString& password,
                     QString* error = nullptr) const;
    // Whether password is the user's current one (a hash, or text an older
    // client wrote in the clear). nullopt when the user cannot be read.
    std::optional<bool> CheckPassword(const QString& operId, const QString& password,
                                      QString* error = nullptr) const;

    bool SetUseFlag(const QString& operId, bool mayLogIn, QString* error = nullptr) const;
    bool SetIBTeach(const QString& operId, bool teacher, QString* error = nullptr) const;

    // A department's module list and SMS balance (empty / 0 for none).
    QString DeptModules(const QString& deptId, QString* error = nullptr) const;
    int DeptSmsNum(const QString& deptId, QString* error = nullptr) const;

    // The refusal texts the user window shows.
    static QString IdTakenText();
    static QString MobileTakenText();
    static QString OwnsCustomersText();

private:
    TOperatorSaveResult WhyRefused(const TOperatorRecord& record, const QString& exceptId,
                                   const QString& dbError, QString* error) const;

    QSqlDatabase FDb;
    TCrmDialect FDialect;
};
