#pragma once

#include "SmsReceiverList.h"

#include <QList>
#include <QString>

class TZelAppClient;

// A row of the receiver picker, copied from the contact list when the picker
// opens.
struct TSmsPickRow {
    QString NickName;
    QString UserId;
    QString PhoneNum;
};

// The friends the picker offers, in contact-list order: no super
// administrators, nobody whose number is already a receiver.
QList<TSmsPickRow> SmsPickRows(const TZelAppClient& client, const TSmsReceiverList& listed);
