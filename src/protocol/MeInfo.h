#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class QTreeWidgetItem;

// A user: the logged-in user (the client object's MeInfo), a contact of the
// contact list, or a member who entered a room.
struct TMeInfo {
    QString UserId; // account name; compared case-insensitively everywhere
    QString NickName;
    QString UserPwd;      // as typed in the login dialog; never logged or stored
    int UserType = 0;     // 1 customer, 2 expert, 3 dept. administrator, 4 CTA-IB, 99 super admin.
    bool IBTeach = false; // CTA-IB agent with teaching rights
    int Sex = 0;          // 0 man, any other value woman
    QString Deptid;
    QString DeptName;
    QString EnumModule; // comma-separated module numbers the user may open
    QString PhoneNum;
    QString UserList; // JSON text of the contact list
    bool IsOnline = false;
    bool NoDisturb = false;
    int PhoneMesCount = 0;     // remaining SMS balance of the logged-in user
    bool IsGetCms = false;     // receives this expert's instructions by SMS
    bool IsWaitGetCms = false; // a subscription change is waiting for its answer
    QDateTime HeartbeatDate;   // when the last frame of any kind arrived
    // The four service pages of the last login answer, in the order
    // Quotation, Research, Knowledge, Activities.
    QStringList ServiceList;
    QTreeWidgetItem* UserNode = nullptr; // the contact's node in the directory; not owned
    QString oauth_token;
    QString oauth_token_secret;

    bool IsWoman() const { return Sex != 0; }
};
