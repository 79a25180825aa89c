#include "UserTypeName.h"

#include <gtest/gtest.h>

TEST(UserTypeNameTest, NamesKnownTypesAndLeavesOthers) {
    const std::pair<int, QString> cases[] = {
        {1, QStringLiteral("客户")},        {2, QStringLiteral("专家")},
        {3, QStringLiteral("部门管理员")},  {4, QStringLiteral("CTA-IB")},
        {99, QStringLiteral("超级管理员")}, {5, QStringLiteral("unchanged")},
        {0, QStringLiteral("unchanged")},   {-1, QStringLiteral("unchanged")},
        {98, QStringLiteral("unchanged")},  {100, QStringLiteral("unchanged")},
    };
    for (const auto& [type, expected] : cases) {
        SCOPED_TRACE(type);
        QString text = QStringLiteral("unchanged");
        GetUserTypeName(type, text);
        EXPECT_EQ(text, expected);
    }
}
