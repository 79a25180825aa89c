#include "ShellFixture.h"

#include <ContactDirectory.h>
#include <DataManage.h>
#include <HistorySchema.h>
#include <LaterFeature.h>
#include <MessagePane.h>
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <SignInValues.h>
#include <ViewHistory.h>
#include <frmDisConnectUser.h>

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
    // The whole caption is a hover away.
    for (QTreeWidgetItem* node :
         Tree()->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive)) {
        if (node->parent()) {
            EXPECT_EQ(node->toolTip(0), node->text(0));
        }
    }
}

TEST_F(TContactDirectoryTest, TheDefaultColumnShowsATypicalCaptionWhole) {
    LoadCustomerContacts();
    for (const QSize& size : {QSize(1024, 768), QSize(1600, 1000)}) {
        FMain->resize(size);
        FMain->show();
        QCoreApplication::processEvents();
        QTreeWidgetItem* ib = Tree()->topLevelItem(2)->child(0);
        ASSERT_EQ(ib->text(0), QStringLiteral("钱顾问[ib01]电话:13900000000"));
        const QRect row = Tree()->visualItemRect(ib);
        const int needed =
            Tree()->iconSize().width() + 6 + Tree()->fontMetrics().horizontalAdvance(ib->text(0));
        EXPECT_GE(Tree()->viewport()->width() - row.left(), needed) << size.width();
    }
}

TEST_F(TContactDirectoryTest, ContactsShowOfflineWhileTheLinkIsDown) {
    LoadCustomerContacts();
    FMain->Reconnect().SetInterval(30);
    FPeer.Clear();
    FPeer.CloseClient();
    ASSERT_TRUE(
        WaitUntil([&] { return FMain->StatusPanelText(0) == QStringLiteral("当前状态：断开"); }));
    QStringList captions;
    for (int g = 0; g < Tree()->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = Tree()->topLevelItem(g);
        captions << group->text(0);
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem* node = group->child(i);
            EXPECT_GE(Picture(node), 2) << qPrintable(node->text(0));
            EXPECT_EQ(node->foreground(0).color(), QColor(Qt::gray)) << qPrintable(node->text(0));
        }
    }
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("系统管理员[0/1]"), QStringLiteral("我的专家[0/3]"),
                           QStringLiteral("我的客户经理[0/1]")}));
    EXPECT_FALSE(FMain->Client().FindFriendInfoByID(QStringLiteral("chen"))->IsOnline);

    // Back online: the new list tells who is there.
    ASSERT_TRUE(WaitForSent(10018));
    FMain->Reconnect().SetInterval(60000);
    AnswerLogin(0);
    SendFriendList({{"chen", "陈老师", 2, 0, true}, {"wang", "王老师", 2, 0, false}});
    ASSERT_TRUE(WaitUntil(
        [&] { return Tree()->topLevelItem(1)->text(0) == QStringLiteral("我的专家[1/2]"); }));
    QTreeWidgetItem* chen = Tree()->topLevelItem(1)->child(0);
    EXPECT_EQ(Picture(chen), 0);
    EXPECT_NE(chen->foreground(0).color(), QColor(Qt::gray));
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

    // A double-click on the empty part below the entries: the selected
    // contact opens; with nothing selected only the list goes.
    for (bool selected : {true, false}) {
        talks.clear();
        box->setText(QStringLiteral("zz"));
        box->setText(QStringLiteral("abc"));
        ASSERT_FALSE(list->isHidden());
        if (selected)
            list->setCurrentRow(0);
        else
            list->setCurrentRow(-1);
        const QPoint empty(5, list->viewport()->height() - 5);
        ASSERT_EQ(list->itemAt(empty), nullptr);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, empty);
        EXPECT_EQ(talks, selected ? QStringList{QStringLiteral("ABC123")} : QStringList{})
            << selected;
        EXPECT_TRUE(list->isHidden()) << selected;
        delete FMain->FindTalkForm(QStringLiteral("abc123"));
    }
}

TEST_F(TContactDirectoryTest, CommandsOfLaterWindowsAreDisabledAndSayWhy) {
    LogIn(3);
    SendFriendList({{"wang", "王老师", 2, 0, true}});
    ASSERT_TRUE(WaitUntil([&] { return Tree()->topLevelItemCount() == 4; }));
    TContactDirectory* dir = FMain->Contacts();
    QStringList forced;
    QObject::connect(FMain.get(), &TfrmMain::ForceOfflineRequested,
                     [&](const QString& id, const QString&) { forced << id; });
    QTreeWidgetItem* wang =
        Tree()
            ->findItems(QStringLiteral("王老师[wang]"), Qt::MatchExactly | Qt::MatchRecursive)
            .value(0);
    ASSERT_NE(wang, nullptr);
    Tree()->setCurrentItem(wang);
    dir->PrepareContextMenu();
    for (const char* caption : {"发送即时消息", "查看共享文件"}) {
        QAction* a = dir->MenuAction(QString::fromUtf8(caption));
        EXPECT_TRUE(a->isVisible()) << caption;
        EXPECT_FALSE(a->isEnabled()) << caption;
        EXPECT_EQ(a->toolTip(), NotInEditionText()) << caption;
        a->trigger();
    }
    EXPECT_TRUE(forced.isEmpty());
    EXPECT_TRUE(FBoxes.isEmpty());
    // Forcing a user off and SMS have their windows in the main window.
    EXPECT_TRUE(dir->MenuAction(QStringLiteral("强制对方下线"))->isEnabled());
    EXPECT_TRUE(dir->MenuAction(QStringLiteral("发送手机短信"))->isEnabled());
    dir->MenuAction(QStringLiteral("强制对方下线"))->trigger();
    EXPECT_EQ(forced, QStringList{QStringLiteral("wang")});
    auto* dialog = FMain->findChild<TfrmDisConnectUser*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->UserID(), QStringLiteral("wang"));
    EXPECT_TRUE(dialog->isVisible());
    delete dialog;
    forced.clear();
    EXPECT_TRUE(dir->MenuAction(QStringLiteral("查看聊天记录"))->isEnabled());
    // A double-click opens no box either.
    emit Tree()->itemDoubleClicked(wang, 0);
    EXPECT_TRUE(FBoxes.isEmpty());

    // Once the talk and file-share windows exist, their commands work.
    QStringList opened;
    FMain->SetTalkFormFactory([&](const QString& id) {
        opened << QStringLiteral("talk:") + id;
        return new QWidget;
    });
    FMain->SetFileShareFormFactory([&](const QString& id) {
        opened << QStringLiteral("share:") + id;
        return new QWidget;
    });
    dir->MenuAction(QStringLiteral("发送即时消息"))->trigger();
    dir->MenuAction(QStringLiteral("查看共享文件"))->trigger();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("talk:wang"), QStringLiteral("share:wang")}));
    EXPECT_NE(dir->MenuAction(QStringLiteral("查看共享文件"))->toolTip(), NotInEditionText());
    delete FMain->FindTalkForm(QStringLiteral("wang"));
    delete FMain->FindFileShareForm(QStringLiteral("wang"));

    // The administration window's command.
    dir->SetCommandReady(QStringLiteral("强制对方下线"), true);
    dir->MenuAction(QStringLiteral("强制对方下线"))->trigger();
    EXPECT_EQ(forced, QStringList{QStringLiteral("wang")});
    // "IB管理" has no window either.
    QAction* ib = FMain->MenuAction(QStringLiteral("IB管理"));
    EXPECT_FALSE(ib->isEnabled());
    EXPECT_EQ(ib->toolTip(), NotInEditionText());
}

TEST_F(TContactDirectoryTest, ChatHistoryOpensTheConversationWithThatContact) {
    ASSERT_TRUE(THistorySchema::CreateDatabase(PathInfo().RecordDataFile()));
    LoadCustomerContacts();
    auto message = [](const char* from, const char* to, int second, const char* text) {
        TMessageItem m;
        m.FromUser = QString::fromUtf8(from);
        m.ToUser = QString::fromUtf8(to);
        m.CreateDate = QStringLiteral("2026-01-01 10:00:%1").arg(second, 2, 10, QLatin1Char('0'));
        m.Content = QString::fromUtf8(text);
        m.FromNickName = m.FromUser;
        m.FontString = QStringLiteral("{}");
        return m;
    };
    FMain->DataManage().SaveIMMessage(message("zhang", "chen", 1, "问陈老师"));
    FMain->DataManage().SaveIMMessage(message("chen", "zhang", 2, "陈老师答"));
    FMain->DataManage().SaveIMMessage(message("zhang", "wang", 3, "问王老师"));
    QTreeWidgetItem* chen =
        Tree()
            ->findItems(QStringLiteral("陈老师[chen]"), Qt::MatchExactly | Qt::MatchRecursive)
            .value(0);
    ASSERT_NE(chen, nullptr);
    Tree()->setCurrentItem(chen);
    FMain->Contacts()->PrepareContextMenu();
    FMain->Contacts()->MenuAction(QStringLiteral("查看聊天记录"))->trigger();
    auto* viewer = qobject_cast<TfrmViewHistory*>(FMain->HistoryViewer());
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->isModal());
    EXPECT_EQ(viewer->FromUser(), QStringLiteral("zhang"));
    EXPECT_EQ(viewer->ToUser(), QStringLiteral("chen"));
    EXPECT_EQ(viewer->HistoryType(), HT_ImMes);
    EXPECT_EQ(viewer->DataCount(), 2);
    const QString shown = viewer->WebInfo->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("问陈老师")));
    EXPECT_TRUE(shown.contains(QStringLiteral("陈老师答")));
    EXPECT_FALSE(shown.contains(QStringLiteral("问王老师")));
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FMain->HistoryViewer(), nullptr);
    EXPECT_TRUE(FBoxes.isEmpty());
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
