#pragma once

#include "CrmDialect.h"
#include "CrmLookups.h"
#include "CrmPickers.h"
#include "CustomerQuery.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

// One t_expert row as the expert dialog edits it: column name → value, every
// column except the key. A missing or null value is stored as NULL.
struct TExpertRecord {
    QVariantMap Values;

    QVariant Value(const QString& column) const { return Values.value(column); }
    void Set(const QString& column, const QVariant& value) { Values.insert(column, value); }

    static QStringList Columns();
    // The maximum length of a text column, or 0 for a column that is no text.
    static int MaxLength(const QString& column);
    static bool IsDate(const QString& column);
    // A new expert of the department, registered today, "男".
    static TExpertRecord NewFor(const QString& deptId, const QDate& today);
};

// One row of the expert grid.
struct TExpertRow {
    qint64 No = 0;
    QString OperID;
    QString DeptID;
    QString OperName; // the expert user's nickname; empty without a user row
    QString ExpName;
    QVariant Age;
    QVariant Sex;
    QVariant TradeMethod;
    QString ExpCard;
    QString Photo;
};

// The search of the expert window; blank or -1 means "any".
struct TExpertSearch {
    QString NickName;     // the nickname starts with it
    int TradeMethod = -1; // position of "短线", "波段", "趋势", "综合"
    QString Goods;        // comma list of goods codes
    QString Dept;         // super administrators only
};

// The expert list's statements. Experts are joined to their user rows
// leniently (an expert whose user is gone still shows); everyone but a
// super administrator sees only the experts of his own department.
class TExpertQuery {
public:
    TExpertQuery(TCrmDialect dialect, TCrmSignIn signIn);

    TCrmStatement Base() const;
    TCrmStatement Search(const TExpertSearch& search) const;
    TCrmStatement Ordered(const TCrmStatement& rows, const TCrmGridSort& sort) const;
    // Department, newest registration first; a click sorts by a grid column.
    static TCrmGridSort GridSort();

    static QList<TExpertRow> Load(const QSqlDatabase& db, const TCrmStatement& statement,
                                  QString* error = nullptr);

private:
    TCrmStatement Rows(const TExpertSearch* search) const;

    TCrmDialect FDialect;
    TCrmSignIn FSignIn;
};

// Reads and writes t_expert rows by key.
class TExpertStore {
public:
    TExpertStore(QSqlDatabase db, TCrmDialect dialect) : FDb(std::move(db)), FDialect(dialect) {}

    std::optional<TExpertRecord> Load(qint64 no, QString* error = nullptr) const;
    // The expert user's nickname (empty without a user row).
    QString NickName(const TExpertRecord& record) const;
    std::optional<qint64> Insert(const TExpertRecord& record, QString* error = nullptr) const;
    bool Update(qint64 no, const TExpertRecord& record, QString* error = nullptr) const;
    bool SetPhoto(qint64 no, const QString& photo, QString* error = nullptr) const;
    // All or none.
    bool Delete(const QList<qint64>& nos, QString* error = nullptr) const;

private:
    QVariantList Bound(const TExpertRecord& record) const;

    QSqlDatabase FDb;
    TCrmDialect FDialect;
};

// The accounts an expert profile may be linked to: experts' accounts
// (type 2) of the department without a profile yet, plus keep (the edited
// profile's own account) when it is not empty. Ordered by department and
// user ID.
QList<TCrmPickItem> CrmExpertCtaChoices(const QSqlDatabase& db, const QString& deptId,
                                        const QString& keep, QString* error = nullptr);

// One entry of a relation list.
struct TRelationItem {
    QString ID;
    QString Name;
    bool Related = false;
    bool GetSms = false;

    // nickname + "（" + ID + "）" + the subscription text.
    QString Text() const;
};

// The relations between experts and their followers (customers and CTA-IB
// agents) in t_userrel, with the follower's SMS subscription. Saving keeps
// the relations that stay as they are, subscriptions included: only the
// unticked ones are deleted and only the new ones inserted, in one
// transaction.
class TExpertRelations {
public:
    explicit TExpertRelations(QSqlDatabase db) : FDb(std::move(db)) {}

    // Every expert (type 2) of the follower's department.
    QList<TRelationItem> ExpertsOf(const QString& followerId, QString* error = nullptr) const;
    // Every customer and CTA-IB agent (types 1 and 4) of the expert's department.
    QList<TRelationItem> FollowersOf(const QString& expertId, QString* error = nullptr) const;

    bool SaveExpertsOf(const QString& followerId, const QStringList& experts,
                       QString* error = nullptr) const;
    bool SaveFollowersOf(const QString& expertId, const QStringList& followers,
                         QString* error = nullptr) const;

    // The relation must exist.
    bool SetSubscription(const QString& expertId, const QString& followerId, bool on,
                         QString* error = nullptr) const;
    // The followers of the expert who receive his instructions by SMS.
    QList<TCrmPickItem> Subscribers(const QString& expertId, QString* error = nullptr) const;

private:
    QList<TRelationItem> Items(const QString& sql, const QVariantList& values,
                               QString* error) const;
    bool Save(const QString& fixedColumn, const QString& fixedId, const QString& otherColumn,
              const QStringList& ticked, QString* error) const;

    QSqlDatabase FDb;
};

// Photo and link page of an expert in the photo folder.
inline constexpr qint64 ExpertPhotoMaxBytes = 204800;
// "图片文件大小不能超过 200K！"
QString ExpertPhotoTooLargeText();
// Pictures only, whatever a typed name says: .bmp .jpg .jpeg .png .gif in
// any letter case.
bool IsExpertPhotoExtension(const QString& fileName);
// The expert's key followed by the chosen picture's extension ("12.jpg").
QString ExpertPhotoName(qint64 no, const QString& chosenFile);
// The expert's user ID followed by ".html" (empty without an ID); the FTP
// folder refuses a name that would leave it.
QString ExpertPageName(const QString& operId);
// The small page that links the photo to the expert's service page on
// pageHost. The user ID is escaped for the query and the attribute, so it
// can neither end the address nor the tag.
QString ExpertLinkPage(const QString& pageHost, const QString& operId, const QString& photoName);
