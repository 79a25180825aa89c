#include "ContactLayout.h"

#include "MeInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

const QStringList& ContactGroupCaptions() {
    static const QStringList captions = {
        QStringLiteral("系统管理员"), QStringLiteral("我的专家"), QStringLiteral("我的客户经理"),
        QStringLiteral("我的客户"),   QStringLiteral("我的助理"), QStringLiteral("我的专家"),
        QStringLiteral("我的IB"),     QStringLiteral("我的同行"),
    };
    return captions;
}

std::vector<TContactGroup> ContactGroupsFor(int currentUserType) {
    const QStringList& c = ContactGroupCaptions();
    switch (currentUserType) {
    case 1:
        return {{c[0], 3}, {c[1], 2}, {c[2], 4}};
    case 2:
        return {{c[0], 3}, {c[3], 1}, {c[4], 4}};
    case 3:
        return {{c[0], 3}, {c[3], 1}, {c[6], 4}, {c[5], 2}};
    case 4:
        return {{c[0], 3}, {c[3], 1}, {c[5], 2}};
    case 99:
        return {{c[0], 3}, {c[5], 2}, {c[6], 4}, {c[3], 1}};
    default:
        return {};
    }
}

QString ContactNodeText(const TMeInfo& contact, int currentUserType) {
    if (currentUserType == 99)
        return QLatin1Char('(') + contact.Deptid + QLatin1Char(')') + contact.NickName +
               QLatin1Char('[') + contact.UserId + QLatin1Char(']');
    QString text = contact.NickName + QLatin1Char('[') + contact.UserId + QLatin1Char(']');
    if (contact.UserType == 4 && currentUserType == 1 && !contact.PhoneNum.trimmed().isEmpty())
        text += QStringLiteral("电话:") + contact.PhoneNum;
    return text;
}

int HeadPictureIndex(int sex, bool online) {
    const int woman = sex != 0 ? 1 : 0;
    return online ? woman : woman + 2;
}

QString GroupCaptionText(const QString& currentText, int online, int count) {
    const int bracket = currentText.indexOf(QLatin1Char('['));
    const QString caption = bracket < 0 ? currentText : currentText.left(bracket);
    return caption + QLatin1Char('[') + QString::number(online) + QLatin1Char('/') +
           QString::number(count) + QLatin1Char(']');
}

std::vector<std::unique_ptr<TMeInfo>> ParseContactList(const QString& text,
                                                       const QString& currentUserId) {
    std::vector<std::unique_ptr<TMeInfo>> out;
    if (text.trimmed().isEmpty())
        return out;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return out;
    const QJsonArray list = doc.object().value(QLatin1StringView("userlist")).toArray();
    out.reserve(list.size());
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        const QString id = o.value(QLatin1StringView("userid")).toString();
        if (id.compare(currentUserId, Qt::CaseInsensitive) == 0)
            continue;
        auto c = std::make_unique<TMeInfo>();
        c->UserId = id;
        c->Deptid = o.value(QLatin1StringView("deptid")).toString();
        c->UserType = o.value(QLatin1StringView("usertype")).toInt();
        c->Sex = o.value(QLatin1StringView("sex")).toInt();
        c->NickName = o.value(QLatin1StringView("nickname")).toString();
        c->PhoneNum = o.value(QLatin1StringView("phonenum")).toString();
        c->IsOnline = o.value(QLatin1StringView("isonline")).toBool();
        c->IsGetCms = o.value(QLatin1StringView("getcms")).toBool();
        out.push_back(std::move(c));
    }
    return out;
}

bool ContactMatches(const TMeInfo& contact, const QString& text) {
    return !text.isEmpty() && (contact.NickName.contains(text, Qt::CaseInsensitive) ||
                               contact.UserId.contains(text, Qt::CaseInsensitive));
}

TContactMenuState ContactMenuState(TContactSelection selection, const TMeInfo* contact,
                                   int currentUserType) {
    TContactMenuState s;
    if (selection == TContactSelection::Group) {
        s.SendSms = true;
    } else if (selection == TContactSelection::Contact && contact) {
        s.SendMessage = s.SendSms = s.ShareFiles = s.History = true;
        s.ForceOffline = currentUserType == 3 || currentUserType == 99;
        s.Subscribe = contact->UserType == 2 && currentUserType == 1;
        if (s.Subscribe) {
            s.SubscribeEnabled = !contact->IsWaitGetCms;
            s.SubscribeChecked = contact->IsGetCms;
        }
    }
    return s;
}
