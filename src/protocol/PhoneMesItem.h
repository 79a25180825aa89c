#pragma once

#include "BaseInfoItem.h"

// An SMS to contacts' phones, or a reply from a phone.
struct TPhoneMesItem : TBaseInfoItem {
    QString ToUserList;
    QString SendDate;      // scheduled send time
    bool IsOnTime = false; // send at SendDate rather than now
    bool IsSendOk = false; // the server accepted the SMS
    QString PhoneNum;      // sender's phone, for replies from phones
    int SMSCount = 0;      // balance after sending
};
