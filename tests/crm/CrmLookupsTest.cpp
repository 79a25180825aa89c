#include "CrmLookups.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(CrmLookups, StoredValuesToWords) {
    struct Case {
        TCrmCode Code;
        QVariant Stored;
        QString Text;
    };
    const QList<Case> cases = {
        {TCrmCode::Sex, 1, QStringLiteral("男")},
        {TCrmCode::Sex, 0, QStringLiteral("女")},
        {TCrmCode::Sex, QVariant(), QString()},
        {TCrmCode::Property, 0, QStringLiteral("个人")},
        {TCrmCode::Property, 5, QStringLiteral("企业")},
        {TCrmCode::Trait, 3, QStringLiteral("猫头鹰")},
        {TCrmCode::Trait, 7, QStringLiteral("变色龙")},
        {TCrmCode::TradeMethod, 7, QString()},
        {TCrmCode::TradeMethod, 2, QStringLiteral("趋势")},
        {TCrmCode::MobileOperator, 2, QStringLiteral("电信")},
        {TCrmCode::MobileOperator, 3, QString()},
        {TCrmCode::YesNo, 1, QStringLiteral("是")},
        {TCrmCode::GoodsType, 3, QStringLiteral("金融")},
        {TCrmCode::MarketType, 0, QStringLiteral("鱼苗池")},
        {TCrmCode::MarketType, -1, QString()},
        {TCrmCode::Online, 0, QStringLiteral("线下")},
        {TCrmCode::Trait, QVariant(QMetaType(QMetaType::Int)), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrmCodeToText(c.Code, c.Stored), c.Text)
            << int(c.Code) << " " << c.Stored.toString().toStdString();
}

TEST(CrmLookups, WordsToStoredValues) {
    struct Case {
        TCrmCode Code;
        QString Text;
        int Stored;
    };
    const QList<Case> cases = {
        {TCrmCode::Property, QStringLiteral("企业"), 1},
        {TCrmCode::Property, QString(), 0},
        {TCrmCode::Property, QStringLiteral("个人"), 0},
        {TCrmCode::Sex, QStringLiteral("男"), 1},
        {TCrmCode::Sex, QStringLiteral("?"), 0},
        {TCrmCode::Trait, QStringLiteral("老虎"), 2},
        {TCrmCode::Trait, QStringLiteral("变色龙"), 4},
        {TCrmCode::Trait, QString(), 0},
        {TCrmCode::TradeMethod, QStringLiteral("综合"), 3},
        {TCrmCode::TradeMethod, QStringLiteral("x"), 0},
        {TCrmCode::Online, QStringLiteral("线上"), 1},
        {TCrmCode::MarketType, QStringLiteral("成鱼池"), 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrmTextToCode(c.Code, c.Text), c.Stored) << c.Text.toStdString();
}

TEST(CrmLookups, GoodsNamesFollowTheTableOrder) {
    const QList<TCrmGoods> goods = {{QStringLiteral("cu"), QStringLiteral("铜")},
                                    {QStringLiteral("al"), QStringLiteral("铝")},
                                    {QStringLiteral("rb"), QStringLiteral("螺纹钢")}};
    EXPECT_EQ(GoodsCodesToNames(goods, QStringLiteral("rb,cu")), QStringLiteral("铜,螺纹钢"));
    EXPECT_EQ(GoodsCodesToNames(goods, QStringLiteral("zz")), QString());
    EXPECT_EQ(GoodsCodesToNames(goods, QString()), QString());
}

TEST(CrmLookups, FirstMissingRequiredField) {
    const QList<TCrmRequiredField> fields = {
        {QStringLiteral("备注"), QString(), false},
        {QStringLiteral("姓名"), QStringLiteral("张"), true},
        {QStringLiteral("登记日期"), QStringLiteral("  "), true},
        {QStringLiteral("年龄"), QVariant(), true}};
    EXPECT_EQ(CrmFirstMissing(fields), 2);
    EXPECT_EQ(CrmFirstMissing(fields.mid(0, 2)), -1);
    EXPECT_EQ(CrmMissingText(QStringLiteral("姓名")), QStringLiteral("姓名不能为空！"));
}

TEST(CrmLookups, GridSortTogglesAndRefusesUnknownColumns) {
    TCrmGridSort sort({{QStringLiteral("CustName"), QStringLiteral("a.CustName")},
                       {QStringLiteral("Age"), QStringLiteral("a.Age")}},
                      QStringLiteral("a.RegDate DESC"), QStringLiteral("a.No"));
    EXPECT_EQ(sort.OrderBy(), QStringLiteral("a.RegDate DESC, a.No"));
    const QStringList expected = {QStringLiteral("a.CustName ASC, a.No"),
                                  QStringLiteral("a.CustName DESC, a.No"),
                                  QStringLiteral("a.CustName ASC, a.No")};
    for (const QString& order : expected) {
        ASSERT_TRUE(sort.Click(QStringLiteral("CustName")));
        EXPECT_EQ(sort.OrderBy(), order);
    }
    EXPECT_EQ(sort.Title(QStringLiteral("CustName"), QStringLiteral("↓客户↑姓名")),
              QStringLiteral("↑客户姓名"));
    EXPECT_EQ(sort.Title(QStringLiteral("Age"), QStringLiteral("↑年龄")), QStringLiteral("年龄"));
    EXPECT_FALSE(sort.Click(QStringLiteral("1; DROP TABLE t_customer")));
    EXPECT_EQ(sort.OrderBy(), QStringLiteral("a.CustName ASC, a.No"));
    ASSERT_TRUE(sort.Click(QStringLiteral("Age")));
    EXPECT_EQ(sort.OrderBy(), QStringLiteral("a.Age ASC, a.No"));
}
