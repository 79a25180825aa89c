#pragma once

#include <QString>

// User types of the service.
enum TUserType : int {
    utCustomer = 1,
    utExpert = 2,
    utDeptAdmin = 3,
    utCtaIb = 4,
    utSuperAdmin = 99,
};

// Replaces text with the name of the user type; any other value leaves the
// caller's text as it was.
void GetUserTypeName(int userType, QString& text);
