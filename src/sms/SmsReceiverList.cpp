/*
 * Builds the receiver list by sending every way in through AddItem, the one place that appends, so
 * its nickname and duplicate checks hold for all rows. The lookups by phone and by ID first find a
 * contact, then pass on that contact's stored strings. The number list is made from the rows on
 * each request, so there is no second copy to keep in step.
 */
#include "SmsReceiverList.h"

#include <MeInfo.h>
#include <ZelAppClient.h>
#include <algorithm>

TSmsReceiverList::TAddResult TSmsReceiverList::AddItem(const QString& nickName,
                                                       const QString& phoneNum) {
    if (nickName.trimmed().isEmpty())
        return TAddResult::NoName;
    // The number is not tested for blank: one row with an empty number can be listed, and a second
    // compares equal to it and gives AlreadyListed.
    if (ItemExists(phoneNum))
        return TAddResult::AlreadyListed;
    FRows.append({nickName, phoneNum});
    return TAddResult::Added;
}

bool TSmsReceiverList::ItemExists(const QString& phoneNum) const {
    return std::any_of(FRows.begin(), FRows.end(), [&](const TSmsReceiver& r) {
        return r.PhoneNum.compare(phoneNum, Qt::CaseInsensitive) == 0;
    });
}

TSmsReceiverList::TAddResult TSmsReceiverList::AddByPhone(const TZelAppClient& client,
                                                          const QString& phoneNum) {
    // An empty number would match a contact who has none.
    const QString number = phoneNum.trimmed();
    const TMeInfo* friendInfo = number.isEmpty() ? nullptr : client.FindFriendInfoByNum(number);
    if (!friendInfo)
        return TAddResult::NotAFriend;
    // The contact's stored number goes in, not the typed one, so the duplicate check sees the
    // contact list's spelling.
    return AddItem(friendInfo->NickName, friendInfo->PhoneNum);
}

TSmsReceiverList::TAddResult TSmsReceiverList::AddById(const TZelAppClient& client,
                                                       const QString& userId) {
    const QString id = userId.trimmed();
    const TMeInfo* friendInfo = id.isEmpty() ? nullptr : client.FindFriendInfoByID(id);
    if (!friendInfo)
        return TAddResult::NotAFriend;
    return AddItem(friendInfo->NickName, friendInfo->PhoneNum);
}

int TSmsReceiverList::AddContacts(const QList<TMeInfo*>& contacts) {
    int added = 0;
    for (const TMeInfo* c : contacts) {
        if (c && AddItem(c->NickName, c->PhoneNum) == TAddResult::Added)
            ++added;
    }
    return added;
}

int TSmsReceiverList::AddReceivers(const QList<TSmsReceiver>& receivers) {
    int added = 0;
    for (const TSmsReceiver& r : receivers) {
        if (AddItem(r.NickName, r.PhoneNum) == TAddResult::Added)
            ++added;
    }
    return added;
}

void TSmsReceiverList::RemoveAt(QList<int> rows) {
    // From the back, so earlier removals do not shift later rows.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // Equal rows are neighbours after the sort: {1, 3, 3} becomes 3, 1, so row 3 is removed once
    // and not its successor too.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        if (row >= 0 && row < FRows.size())
            FRows.removeAt(row);
    }
}

QStringList TSmsReceiverList::Numbers() const {
    QStringList numbers;
    // Rows with a blank number are left out, so the result can be shorter than Count().
    for (const TSmsReceiver& r : FRows) {
        const QString n = r.PhoneNum.trimmed();
        if (!n.isEmpty())
            numbers.append(n);
    }
    return numbers;
}

QString TSmsReceiverList::ToPhoneList() const {
    return Numbers().join(QLatin1Char(','));
}
