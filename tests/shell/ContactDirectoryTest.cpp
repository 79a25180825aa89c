#include "ShellFixture.h"

#include <ContactDirectory.h>
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <SignInValues.h>

namespace {
// Group captions and their children, top to bottom, as one text per line.
QStringList TreeText(QTreeWidget* tree) {
    QStringList out;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tree->topLevelItem(g);
        QStringList children;
        for (int i = 0; i < group->childCount(); ++i)
            children << group->child(i)->text(0);
        out << group->text(0) + QStringLiteral(": ") + children.join(QLatin1Char(','));
    }
    return out;
}
int Picture(QTreeWidgetItem* node) {
    return node->data(0, Qt::UserRole + 2).toInt();
}
} // namespace

class TContactDirectoryTest : public TShellFixture {
protected:
    QTreeWidget* Tree() { return FMain->Contacts()->Tree(); }
    void LoadCustomerContacts() {
        LogIn(1);
        SendFriendList({
            {"zhang", "我自己", 1, 1, true}, // the user himself: never shown
            {"wang", "王老师", 2, 0, false},
            {"ABC123", "李老师", 2, 1, true},
            {"chen", "陈老师", 2, 0, true},
            {"boss", "赵经理", 3, 0, false},
            {"ib01", "钱顾问", 4, 0, true, "13900000000"},
            {"root", "超管", 99, 0, true}, // no group for 99
            {"odd", "其他", 7, 0, true},   // no group for 7
        });
        ASSERT_TRUE(WaitUntil([&] { return Tree()->topLevelItemCount() == 3; }));
    }
};

TEST_F(TContactDirectoryTest, CustomerTreeOrderAndCaptions) {
    LoadCustomerContacts();
    // Online contacts first, in reverse list order; offline ones in list order.
    EXPECT_EQ(
        TreeText(Tree()),
        (QStringList{QStringLiteral("系统管理员[0/1]: 赵经理[boss]"),
                     QStringLiteral("我的专家[2/3]: 陈老师[chen],李老师[ABC123],王老师[wang]"),
                     QStringLiteral("我的客户经理[1/1]: 钱顾问[ib01]电话:13900000000")}));
    for (int g = 0; g < 3; ++g)
        EXPECT_TRUE(Tree()->topLevelItem(g)->isExpanded());
    // Every contact but the user himself is a friend record, with or without a node.
    EXPECT_EQ(FMain->Client().FriendCount(), 7);
    EXPECT_EQ(FMain->Client().FindFriendInfoByID(QStringLiteral("root"))->UserNode, nullptr);
    QTreeWidgetItem* experts = Tree()->topLevelItem(1);
    EXPECT_EQ(Picture(experts->child(0)), 0); // chen, man online
    EXPECT_EQ(Picture(experts->child(1)), 1); // ABC123, woman online
    EXPECT_EQ(Picture(experts->child(2)), 2); // wang, man offline
}

TEST_F(TContactDirectoryTest, OtherUserTypesSeeTheirGroupsCollapsed) {
    struct Case {
        int type;
        QStringList captions;
        const char* sample;
    } cases[] = {
        {2,
         {QStringLiteral("系统管理员[0/1]"), QStringLiteral("我的客户[0/0]"),
          QStringLiteral("我的助理[1/1]")},
         "钱顾问[ib01]"},
        {99,
         {QStringLiteral("系统管理员[0/1]"), QStringLiteral("我的专家[2/3]"),
          QStringLiteral("我的IB[1/1]"), QStringLiteral("我的客户[0/0]")},
         "(0001)钱顾问[ib01]"},
    };
    for (const Case& c : cases) {
        FMain = std::make_unique<TfrmMain>();
        FMain->SetEndProgram([this](int code) { FEnded.append(code); });
        LogIn(c.type);
        SendFriendList({{"wang", "王老师", 2, 0, false},
                        {"ABC123", "李老师", 2, 1, true},
                        {"chen", "陈老师", 2, 0, true},
                        {"boss", "赵经理", 3, 0, false},
                        {"ib01", "钱顾问", 4, 0, true, "139"}});
        ASSERT_TRUE(WaitUntil([&] { return Tree()->topLevelItemCount() == c.captions.size(); }))
            << c.type;
        QStringList captions;
        for (int g = 0; g < Tree()->topLevelItemCount(); ++g) {
            captions << Tree()->topLevelItem(g)->text(0);
            EXPECT_FALSE(Tree()->topLevelItem(g)->isExpanded());
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_FALSE(
            Tree()
                ->findItems(QString::fromUtf8(c.sample), Qt::MatchExactly | Qt::MatchRecursive)
                .isEmpty())
            << c.sample;
    }
}

TEST_F(TContactDirectoryTest, PresenceMovesNodesAndRecounts) {
    LoadCustomerContacts();
    TJsonWriter off;
    off.AddString("userid", QStringLiteral("CHEN")).AddBool("isonline", false);
    Send(10023, off);
    QTreeWidgetItem* experts = Tree()->topLevelItem(1);
    ASSERT_TRUE(WaitUntil([&] { return experts->text(0) == QStringLiteral("我的专家[1/3]"); }));
    EXPECT_EQ(experts->child(2)->text(0), QStringLiteral("陈老师[chen]"));
    EXPECT_EQ(Picture(experts->child(2)), 2);
    TJsonWriter on;
    on.AddString("userid", QStringLiteral("wang")).AddBool("isonline", true);
    Send(10023, on);
    ASSERT_TRUE(WaitUntil([&] { return experts->text(0) == QStringLiteral("我的专家[2/3]"); }));
    EXPECT_EQ(experts->child(0)->text(0), QStringLiteral("王老师[wang]"));
    EXPECT_EQ(Picture(experts->child(0)), 0);
    EXPECT_TRUE(experts->isExpanded());
    // Unknown users are ignored; a contact without a node only recounts.
    TJsonWriter unknown;
    unknown.AddString("userid", QStringLiteral("nobody")).AddBool("isonline", true);
    Send(10023, unknown);
    TJsonWriter odd;
    odd.AddString("userid", QStringLiteral("root")).AddBool("isonline", false);
    Send(10023, odd);
    ASSERT_TRUE(WaitUntil(
        [&] { return !FMain->Client().FindFriendInfoByID(QStringLiteral("root"))->IsOnline; }));
    EXPECT_EQ(TreeText(Tree())[1],
              QStringLiteral("我的专家[2/3]: 王老师[wang],李老师[ABC123],陈老师[chen]"));
}

TEST_F(TContactDirectoryTest, SearchShowsMatchesAndHidesWhenNone) {
    LoadCustomerContacts();
    QLineEdit* box = FMain->Contacts()->SearchEdit();
    EXPECT_EQ(box->text(), QStringLiteral("请输入昵称或者ID"));
    FMain->Contacts()->show();
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(box->text().isEmpty());
    struct Case {
        const char* text;
        QStringList results;
    } cases[] = {
        {"abc", {QStringLiteral("李老师[ABC123]")}},
        {"老师",
         {QStringLiteral("陈老师[chen]"), QStringLiteral("李老师[ABC123]"),
          QStringLiteral("王老师[wang]")}},
        {"xyz", {}},
        {"  ", {}},
        {"超管", {}}, // no node, not in the tree
    };
    for (const Case& c : cases) {
        box->setText(QString::fromUtf8(c.text));
        QStringList got;
        for (int i = 0; i < FMain->Contacts()->ResultList()->count(); ++i)
            got << FMain->Contacts()->ResultList()->item(i)->text();
        EXPECT_EQ(got, c.results) << c.text;
        EXPECT_EQ(!FMain->Contacts()->ResultList()->isHidden(), !c.results.isEmpty()) << c.text;
    }
    // Double-click opens the talk window with the contact.
    QStringList talks;
    FMain->SetTalkFormFactory([&](const QString& id) {
        talks << id;
        return new QWidget;
    });
    box->setText(QStringLiteral("abc"));
    QListWidget* list = FMain->Contacts()->ResultList();
    list->setCurrentRow(0);
    emit list->itemDoubleClicked(list->item(0));
    EXPECT_EQ(talks, QStringList{QStringLiteral("ABC123")});
    EXPECT_TRUE(list->isHidden());
    delete FMain->FindTalkForm(QStringLiteral("abc123"));
}

TEST_F(TContactDirectoryTest, ContextMenuFollowsSelectionAndUserType) {
    LoadCustomerContacts();
    TContactDirectory* dir = FMain->Contacts();
    auto visible = [&](const char* caption) {
        return dir->MenuAction(QString::fromUtf8(caption))->isVisible();
    };
    Tree()->setCurrentItem(nullptr);
    dir->PrepareContextMenu();
    for (const char* c : {"发送即时消息", "发送手机短信", "查看共享文件", "强制对方下线",
                          "订阅交易指令", "查看聊天记录"})
        EXPECT_FALSE(visible(c)) << c;
    Tree()->setCurrentItem(Tree()->topLevelItem(1));
    dir->PrepareContextMenu();
    EXPECT_TRUE(visible("发送手机短信"));
    EXPECT_FALSE(visible("发送即时消息"));
    // An expert node for a customer: the subscription item.
    Tree()->setCurrentItem(Tree()->topLevelItem(1)->child(0));
    dir->PrepareContextMenu();
    EXPECT_TRUE(visible("发送即时消息"));
    EXPECT_TRUE(visible("查看聊天记录"));
    EXPECT_FALSE(visible("强制对方下线"));
    QAction* subscribe = dir->MenuAction(QStringLiteral("订阅交易指令"));
    ASSERT_TRUE(subscribe->isVisible());
    EXPECT_TRUE(subscribe->isEnabled());
    EXPECT_FALSE(subscribe->isChecked());
    // Subscribing sends the request and keeps the item disabled meanwhile.
    FPeer.Clear();
    subscribe->trigger();
    ASSERT_TRUE(WaitForSent(10032));
    TJsonDocument doc(Sent().last().Data);
    EXPECT_EQ(doc.Root().S("expertid"), QStringLiteral("chen"));
    EXPECT_TRUE(doc.Root().B("isgetcms"));
    dir->PrepareContextMenu();
    EXPECT_FALSE(subscribe->isEnabled());
    // The administrator node: no subscription.
    Tree()->setCurrentItem(Tree()->topLevelItem(0)->child(0));
    dir->PrepareContextMenu();
    EXPECT_FALSE(visible("订阅交易指令"));
}

TEST_F(TContactDirectoryTest, SmsNeedsModule88EvenOnAGroup) {
    LogIn(1, QStringLiteral("0,2"));
    SendFriendList({{"wang", "王老师", 2, 0, true}, {"li", "李老师", 2, 1, false}});
    ASSERT_TRUE(WaitUntil([&] { return Tree()->topLevelItemCount() == 3; }));
    QList<QList<TMeInfo*>> requests;
    QObject::connect(FMain.get(), &TfrmMain::SmsRequested,
                     [&](const QList<TMeInfo*>& c) { requests << c; });
    Tree()->setCurrentItem(Tree()->topLevelItem(1));
    FMain->Contacts()->MenuAction(QStringLiteral("发送手机短信"))->trigger();
    ASSERT_EQ(FBoxes.size(), 1);
    EXPECT_EQ(FBoxes[0].Text, QStringLiteral("您没有权限使用短信功能！"));
    EXPECT_EQ(FBoxes[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(requests.isEmpty());

    SignIn().CurEnumModule = QStringLiteral("0,2,88");
    FMain->Contacts()->MenuAction(QStringLiteral("发送手机短信"))->trigger();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].size(), 2); // the whole group
}

TEST_F(TContactDirectoryTest, BlankListLeavesTheTreeEmptyAndAddingOneContactKeepsCaptions) {
    LoadCustomerContacts();
    // Search results refer to the records a new list replaces.
    FMain->Contacts()->Search(QStringLiteral("老师"));
    ASSERT_EQ(FMain->Contacts()->ResultList()->count(), 3);
    TJsonWriter blank;
    blank.AddString("friendlist", QStringLiteral("  "));
    Send(10021, blank);
    ASSERT_TRUE(WaitUntil([&] { return Tree()->topLevelItemCount() == 0; }));
    EXPECT_EQ(FMain->Client().FriendCount(), 0);
    EXPECT_EQ(FMain->Contacts()->ResultList()->count(), 0);
    EXPECT_TRUE(FMain->Contacts()->ResultList()->isHidden());

    SendFriendList({{"wang", "王老师", 2, 0, true}});
    ASSERT_TRUE(WaitUntil([&] { return Tree()->topLevelItemCount() == 3; }));
    auto added = std::make_unique<TMeInfo>();
    added->UserId = QStringLiteral("new1");
    added->NickName = QStringLiteral("新老师");
    added->UserType = 2;
    added->IsOnline = true;
    TMeInfo* record = added.get();
    FMain->Client().AddFriendInfo(std::move(added));
    FMain->Client().OnAddUserToImUserList(&FMain->Client(), record);
    EXPECT_EQ(TreeText(Tree())[1], QStringLiteral("我的专家[1/1]: 新老师[new1],王老师[wang]"));
}
