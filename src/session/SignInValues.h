#pragma once

#include <QString>

struct TMeInfo;

// Values of the signed-in session that live as long as the program. The main
// window sets them at every successful login; the permission test, the
// contact directory, the room window, the web pages and the CRM read them.
struct TSignInValues {
    QString CurOperID;
    QString CurOperName;
    int CurUserType = 0;
    bool CurIsSuperAdmin = false;
    QString CurDeptID;   // empty for the super administrator
    QString CurDeptName; // empty for the super administrator
    QString CurEnumModule;
    QString ServerHost; // the host of the option file, read by the login dialog
    QString QuotationUrl;
    QString ResearchUrl;
    QString KnowledgeUrl;
    QString ActivitiesUrl;
    QString AppName;
    QString AppVersion;

    // Copies the user's record into the values above (AppName included);
    // ServerHost and the service addresses not taken from the record stay.
    void Apply(const TMeInfo& me);
};

// The one instance of the program.
TSignInValues& SignIn();

// Caption prefix set at each successful login, and the version shown in the
// captions; set before the login dialog is created.
inline constexpr const char* kAppNameText = "LumoraTrade ";
inline constexpr const char* kAppVersionText = "1.1.67";
inline constexpr const char* kAppTitle = "朗川 启航版";
