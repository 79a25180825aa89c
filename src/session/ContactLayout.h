#pragma once

#include <QString>
#include <memory>
#include <vector>

struct TMeInfo;

// The contact directory's decisions: which groups a user sees, what a
// contact node says, where it goes, what a group caption counts.
struct TContactGroup {
    QString Caption;
    int UserType = 0; // the user type the group collects
};

// The eight group captions, indexed 0 to 7.
const QStringList& ContactGroupCaptions();

// Groups top to bottom for the signed-in user's type; none for other types.
std::vector<TContactGroup> ContactGroupsFor(int currentUserType);

// "昵称[ID]", "(部门)昵称[ID]" for the super administrator, and
// "电话:<number>" after a CTA-IB's ID when a customer looks.
QString ContactNodeText(const TMeInfo& contact, int currentUserType);

// Head pictures: 0 man online, 1 woman online, 2 man offline, 3 woman
// offline, 4 group.
int HeadPictureIndex(int sex, bool online);
inline constexpr int GroupPictureIndex = 4;

// "<caption up to [>[online/count]".
QString GroupCaptionText(const QString& currentText, int online, int count);

// The contacts of a contact list text ({"userlist":[...]}) in list order,
// without the signed-in user's own entry. Blank or broken text gives none.
std::vector<std::unique_ptr<TMeInfo>> ParseContactList(const QString& text,
                                                       const QString& currentUserId);

// Case-insensitive substring of nickname or user ID.
bool ContactMatches(const TMeInfo& contact, const QString& text);

// The tree's context menu before it opens.
enum class TContactSelection { None, Group, Contact };
struct TContactMenuState {
    bool SendMessage = false;  // "发送即时消息"
    bool SendSms = false;      // "发送手机短信"
    bool ShareFiles = false;   // "查看共享文件"
    bool ForceOffline = false; // "强制对方下线"
    bool Subscribe = false;    // "订阅交易指令" visible
    bool SubscribeEnabled = false;
    bool SubscribeChecked = false;
    bool History = false; // "查看聊天记录"
};
TContactMenuState ContactMenuState(TContactSelection selection, const TMeInfo* contact,
                                   int currentUserType);
