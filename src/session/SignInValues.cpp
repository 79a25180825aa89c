#include "SignInValues.h"

#include "MeInfo.h"

void TSignInValues::Apply(const TMeInfo& me) {
    AppName = QString::fromUtf8(kAppNameText);
    CurOperID = me.UserId;
    CurOperName = me.NickName;
    CurUserType = me.UserType;
    CurIsSuperAdmin = me.UserType == 99;
    CurDeptID = CurIsSuperAdmin ? QString() : me.Deptid;
    CurDeptName = CurIsSuperAdmin ? QString() : me.DeptName;
    CurEnumModule = me.EnumModule;
    // The service list holds Quotation, Research, Knowledge, Activities in
    // this order; only the last two are taken as start addresses here.
    if (me.ServiceList.size() > 2)
        KnowledgeUrl = me.ServiceList.at(2);
    if (me.ServiceList.size() > 3)
        ActivitiesUrl = me.ServiceList.at(3);
}

TSignInValues& SignIn() {
    static TSignInValues values;
    return values;
}
