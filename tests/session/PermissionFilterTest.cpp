#include <PermissionFilter.h>
#include <QSet>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

struct TFiltered {
    QSet<QString> Items;   // visible menu items, "menu/caption"
    QSet<QString> Buttons; // visible toolbar buttons (separator as "-")
    QSet<QString> Menus;   // visible top-level menus
};

TFiltered Filter(int userType, const QString& modules) {
    std::vector<TTopMenu> menus = TopMenus();
    std::vector<TCommandItem> items = MenuCommands();
    const std::vector<TCommandItem> buttons = ToolbarCommands();
    items.insert(items.end(), buttons.begin(), buttons.end());
    ApplyPermissionFilter(userType, modules, menus, items);
    TFiltered out;
    for (const TCommandItem& i : items) {
        if (!i.Visible || (!i.IsToolButton() && i.IsSeparator()))
            continue;
        if (i.IsToolButton())
            out.Buttons.insert(i.Caption.trimmed());
        else
            out.Items.insert(i.Menu + QLatin1Char('/') + i.Caption);
    }
    for (const TTopMenu& m : menus)
        if (m.Visible)
            out.Menus.insert(m.Caption);
    return out;
}

} // namespace

TEST(ModulePermission, ListEntriesSplitAtCommasAndBlanks) {
    struct Case {
        const char* list;
        int code;
        bool expected;
    } cases[] = {
        {"1,2,3", 2, true}, {"1,2,3", 4, false}, {"12,23", 2, false}, {"1, 2 ,3", 2, true},
        {"1 2 3", 3, true}, {"", 0, false},      {"0", 0, true},      {",,88,", 88, true},
        {"088", 88, false}, {"8", 88, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsModulePermitted(QString::fromUtf8(c.list), c.code), c.expected)
            << c.list << " / " << c.code;
}

// One table: module lists x user types -> what stays visible.
TEST(PermissionFilter, ModuleListsAndUserTypes) {
    struct Case {
        int userType;
        const char* modules;
        std::vector<const char*> visible; // must be visible
        std::vector<const char*> hidden;  // must be hidden
    } cases[] = {
        // Codes 1, 2 and 3 only: code-0 items and the calculator button go.
        {1,
         "1,2,3",
         {"系统/用户管理", "我的服务/我的专家", "我的服务/我的资讯", "btn:我的专家",
          "btn:我的资讯"},
         {"系统/重新登录", "系统/退出系统", "btn:计算工具", "btn:-", "我的服务/我的研究",
          "menu:CRM平台", "帮助/关于"}},
        // With "0" the code-0 items come back, design-hidden items stay hidden.
        {1,
         "0,1,2,3",
         {"系统/重新登录", "系统/退出系统", "btn:计算工具", "btn:-", "帮助/关于"},
         {"我的交易/关联下单", "我的交易/短信发送", "CRM平台/我的订阅", "menu:CRM平台"}},
        // A permitted CRM item shows the CRM menu for users below 99.
        {3, "21", {"CRM平台/客户管理", "menu:CRM平台"}, {"CRM平台/专家管理", "系统/退出系统"}},
        {2, "22,0", {"CRM平台/IB管理", "menu:CRM平台"}, {"CRM平台/客户管理"}},
        // Code 20 (the menu's own) is no item's code: the menu stays hidden.
        {3, "20,0", {"系统/退出系统"}, {"menu:CRM平台"}},
        // The super administrator sees everything, whatever the list.
        {99,
         "",
         {"系统/重新登录", "menu:CRM平台", "CRM平台/客户管理", "btn:计算工具", "btn:交易快讯",
          "我的交易/实盘交易"},
         {"我的交易/下单"}}, // hidden by design, the filter does not show it
        // Blank list: only top-level menus other than CRM survive.
        {4, "", {"menu:系统", "menu:帮助"}, {"系统/退出系统", "btn:我的专家", "menu:CRM平台"}},
    };
    for (const Case& c : cases) {
        const TFiltered f = Filter(c.userType, QString::fromUtf8(c.modules));
        auto isVisible = [&](const QString& what) {
            if (what.startsWith(QStringLiteral("btn:")))
                return f.Buttons.contains(what.mid(4));
            if (what.startsWith(QStringLiteral("menu:")))
                return f.Menus.contains(what.mid(5));
            return f.Items.contains(what);
        };
        for (const char* v : c.visible)
            EXPECT_TRUE(isVisible(QString::fromUtf8(v)))
                << c.userType << " " << c.modules << " " << v;
        for (const char* h : c.hidden)
            EXPECT_FALSE(isVisible(QString::fromUtf8(h)))
                << c.userType << " " << c.modules << " " << h;
    }
}

TEST(PermissionFilter, TopMenusOtherThanCrmAreNeverFiltered) {
    const TFiltered f = Filter(1, QString());
    for (const char* m : {"系统", "我的服务", "我的交易", "设置", "帮助"})
        EXPECT_TRUE(f.Menus.contains(QString::fromUtf8(m))) << m;
}

TEST(CommandCatalog, ToolbarCodesAndHintsMatchTheirMenuItems) {
    const std::vector<TCommandItem> items = MenuCommands();
    for (const TCommandItem& b : ToolbarCommands()) {
        if (b.IsSeparator())
            continue;
        const auto it = std::find_if(items.begin(), items.end(), [&](const TCommandItem& i) {
            return i.Caption == b.Caption.trimmed();
        });
        ASSERT_NE(it, items.end()) << b.Caption.toStdString();
        EXPECT_EQ(it->Code, b.Code) << b.Caption.toStdString();
        EXPECT_TRUE(b.Caption.startsWith(QLatin1Char(' ')));
    }
}
