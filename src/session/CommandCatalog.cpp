#include "CommandCatalog.h"

namespace {
TCommandItem Item(const char* menu, const char* caption, int code = 0) {
    TCommandItem i;
    i.Menu = QString::fromUtf8(menu);
    i.Caption = QString::fromUtf8(caption);
    i.Code = code;
    return i;
}
TCommandItem Check(const char* menu, const char* caption, bool checked) {
    TCommandItem i = Item(menu, caption);
    i.Checkable = true;
    i.Checked = checked;
    return i;
}
TCommandItem Hidden(TCommandItem i, bool disabled = false) {
    i.DesignHidden = true;
    i.Visible = false;
    i.DesignDisabled = disabled;
    return i;
}
TCommandItem Key(TCommandItem i, const char* key) {
    i.Shortcut = QString::fromLatin1(key);
    return i;
}
TCommandItem Button(const char* caption, int code, const char* hint) {
    TCommandItem i;
    i.Caption = QString::fromUtf8(caption);
    i.Code = code;
    i.Hint = QString::fromUtf8(hint);
    return i;
}
} // namespace

const std::vector<TTopMenu>& TopMenus() {
    static const std::vector<TTopMenu> menus = {
        {QStringLiteral("系统"), 0, true},     {QStringLiteral("我的服务"), 0, true},
        {QStringLiteral("我的交易"), 0, true}, {kCrmMenu, 20, true},
        {QStringLiteral("设置"), 0, true},     {QStringLiteral("帮助"), 0, true},
    };
    return menus;
}

std::vector<TCommandItem> MenuCommands() {
    const char* sys = "系统";
    const char* svc = "我的服务";
    const char* trade = "我的交易";
    const char* crm = "CRM平台";
    const char* set = "设置";
    const char* help = "帮助";
    return {
        Item(sys, "修改密码"),
        Item(sys, "发送微博", 90),
        Item(sys, "授权微博", 90),
        Item(sys, "-"),
        Item(sys, "重新登录"),
        Item(sys, "-"),
        Item(sys, "用户管理", 1),
        Item(sys, "部门管理", 9),
        Item(sys, "排课管理", 91),
        Item(sys, "-"),
        Item(sys, "退出系统"),
        Item(svc, "我的专家", 2),
        Item(svc, "我的资讯", 3),
        Item(svc, "我的研究", 4),
        Item(svc, "我的百科", 5),
        Item(svc, "我的活动", 6),
        Key(Item(trade, "计算器"), "F8"),
        Item(trade, "计算工具"),
        Key(Item(trade, "实盘交易", 7), "F9"),
        Item(trade, "交易互动", 8),
        Item(trade, "交易快讯", 10),
        Hidden(Item(trade, "关联下单", 80), true),
        Hidden(Item(trade, "下单", 81), true),
        Hidden(Item(trade, "短信发送", 88), true),
        Item(crm, "客户管理", 21),
        Item(crm, "IB管理", 22),
        Item(crm, "专家管理", 23),
        Item(crm, "服务管理", 24),
        Item(crm, "快讯管理", 25),
        Item(crm, "导航管理", 26),
        Hidden(Item(crm, "我的订阅")),
        Check(set, "隐藏功能区域", false),
        Item(set, "-"),
        Item(set, "发送系统提示"),
        Item(set, "发送系统公告"),
        Item(set, "-"),
        Check(set, "开启互动区声音提示", true),
        Check(set, "开启一对一交流声音提示", true),
        Check(set, "设置我的状态为免打扰", false),
        Check(set, "桌面通知", true),
        Item(set, "-"),
        Item(set, "管理我的共享文件", 89),
        Item(set, "耳麦测试"),
        Item(help, "关于"),
        Item(help, "在线升级"),
    };
}

std::vector<TCommandItem> ToolbarCommands() {
    return {
        Button(" 我的专家", 2, "在这里，您可以一览您所需要的专家信息，及时得到专家的帮助"),
        Button(" 我的资讯", 3, "行情导航，行情资讯尽在此中"),
        Button(" 我的研究", 4, "在这里可以寻找到您所需要的研究报告"),
        Button(" 我的百科", 5, "期货学堂，每天多学习一点，进步更快一点"),
        Button(" 我的活动", 6, "各种相关活动，如行情展望会、投资报告会等，请经常关注"),
        Button("-", 0, ""),
        Button(" 计算工具", 0, ""),
        Button(" 实盘交易", 7,
               "核心交易实验模型，第一时间知道您所应该开的合理仓位，给您的交易风险降到最低"),
        Button(" 交易互动", 8,
               "强大的专家互动平台，盘中交易指令第一时间获取，并与实盘交易核心模块实时关联"),
        Button(" 交易快讯", 10,
               "最及时的交易讯息，采用了最新微博技术，涵盖了新闻资讯、每日行情、盘中寄语、指点迷津"
               "等丰富的内容"),
    };
}
