#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TZelAppClient;
struct TMeInfo;

// One receiver of the SMS being composed: copies, never pointers into the
// contact list, which a new contact list answer rebuilds at any time.
struct TSmsReceiver {
    QString NickName;
    QString PhoneNum;
};

// The receivers of the SMS being composed, one row per phone number
// (compared without regard to case), in the order they were added.
class TSmsReceiverList {
public:
    enum class TAddResult { Added, AlreadyListed, NoName, NotAFriend };

    // Does nothing for a blank nickname or a number already listed.
    TAddResult AddItem(const QString& nickName, const QString& phoneNum);
    bool ItemExists(const QString& phoneNum) const;

    // The four ways a receiver comes in. Each copies what it needs at once.
    TAddResult AddByPhone(const TZelAppClient& client, const QString& phoneNum);
    TAddResult AddById(const TZelAppClient& client, const QString& userId);
    // The contact directory's selection or the picker's checked rows; null
    // entries are skipped. Returns how many rows were added.
    int AddContacts(const QList<TMeInfo*>& contacts);
    int AddReceivers(const QList<TSmsReceiver>& receivers);

    void RemoveAt(QList<int> rows);
    void Clear() { FRows.clear(); }

    int Count() const { return static_cast<int>(FRows.size()); }
    const TSmsReceiver& At(int row) const { return FRows.at(row); }
    const QList<TSmsReceiver>& Rows() const { return FRows; }

    // The full numbers of the rows that have one, in row order, joined by ",".
    QString ToPhoneList() const;
    QStringList Numbers() const;

private:
    QList<TSmsReceiver> FRows;
};
