#pragma once

#include <QSet>
#include <QString>

// One account of the service as the server keeps it: what the data file
// says plus what changes while the server runs (SMS balance, do-not-disturb,
// subscriptions, microblog token). With a database, the server writes the
// changes back through TServerStore.
struct TUserAccount {
    QString UserId;       // as written in the data file; compared case-insensitively
    QString Password;     // in the clear (a data file), or empty when hashed
    QString PasswordHash; // as the database keeps it (see TPasswordHash)
    QString NickName;
    int UserType = 1; // 1 customer, 2 expert, 3 dept. administrator, 4 CTA-IB, 99 super admin.
    int Sex = 0;
    QString Deptid;
    QString DeptName;
    QString PhoneNum;
    QString EnumModule;
    bool IBTeach = false;
    bool Disabled = false; // barred from logging in
    int PhoneMesCount = 0; // SMS balance
    bool NoDisturb = false;
    QString OauthToken;
    QString OauthTokenSecret;
    // Experts whose instructions this user receives by SMS (lower-case IDs).
    QSet<QString> Subscriptions;
    // Experts and followers linked by a relation, and the superior
    // (lower-case IDs): contacts whatever their departments.
    QSet<QString> Related;
    QString UpOperId;

    // The key every lookup uses: user IDs compare case-insensitively.
    QString Key() const { return KeyOf(UserId); }
    static QString KeyOf(const QString& userId) { return userId.toLower(); }
};
