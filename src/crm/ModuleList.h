#pragma once

#include <QList>
#include <QString>

// A module list as t_operator.EnumModule and t_dept.DeptEnumModule keep it:
// "0" then one code per allowed module, comma-separated ("0,1,21,81").
// "0" stands for the commands every user has, so a list never is empty.
QString ModuleListOf(const QList<int>& codes);
