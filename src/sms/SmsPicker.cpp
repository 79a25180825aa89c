/*
 * Walks the client's contacts by index and copies three strings out of each friend kept, so no row
 * holds a pointer into the contact list.
 */
#include "SmsPicker.h"

#include <MeInfo.h>
#include <ZelAppClient.h>

QList<TSmsPickRow> SmsPickRows(const TZelAppClient& client, const TSmsReceiverList& listed) {
    QList<TSmsPickRow> rows;
    const int count = client.FriendCount();
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const TMeInfo* f = client.GetFriendInfo(i);
        if (!f || f->UserType == 99 || listed.ItemExists(f->PhoneNum))
            continue;
        rows.append({f->NickName, f->UserId, f->PhoneNum});
    }
    return rows;
}
