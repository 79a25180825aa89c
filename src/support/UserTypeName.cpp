#include "UserTypeName.h"

void GetUserTypeName(int userType, QString& text) {
    switch (userType) {
    case utCustomer:
        text = QStringLiteral("客户");
        break;
    case utExpert:
        text = QStringLiteral("专家");
        break;
    case utDeptAdmin:
        text = QStringLiteral("部门管理员");
        break;
    case utCtaIb:
        text = QStringLiteral("CTA-IB");
        break;
    case utSuperAdmin:
        text = QStringLiteral("超级管理员");
        break;
    default:
        break;
    }
}
