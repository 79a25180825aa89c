#include "ViewHistory.h"

#include "HistoryFixture.h"
#include "HistoryHitDelegate.h"
#include "MessagePane.h"

#include <MessageBoxService.h>

#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>

namespace {

// The viewer with its error box replaced by a list, so a test can see it.
class TTestViewer : public TfrmViewHistory {
public:
    using TfrmViewHistory::TfrmViewHistory;
    QStringList Errors;

protected:
    void ReportError(const QString& text) override { Errors << text; }
};

QString Row(int n) {
    return QStringLiteral("row-%1-end").arg(n);
}

} // namespace

class ViewHistoryTest : public HistoryFixture {
protected:
    void SetUp() override {
        HistoryFixture::SetUp();
        FViewer = std::make_unique<TTestViewer>(*FStore);
    }
    void TearDown() override {
        FViewer.reset();
        HistoryFixture::TearDown();
    }

    void AddPublic(int count) {
        for (int i = 1; i <= count; ++i)
            FStore->SaveRoomMessage(Message("a", "", Time(i), Row(i)));
    }
    void OpenPublic() {
        FViewer->SetDeptID("d1");
        FViewer->SetRoomID(1);
        FViewer->SetHistoryType(HT_PubMes);
        ASSERT_TRUE(FViewer->ShowDataInfo());
    }
    QStringList PageItems() const {
        QStringList items;
        for (int i = 0; i < FViewer->CbbPage->count(); ++i)
            items << FViewer->CbbPage->itemText(i);
        return items;
    }
    // The rows the pane shows, in the order shown.
    // The user's history file replaced by bytes that are no database.
    void ReopenOnDamagedFile() {
        FViewer.reset(); // it refers to the store
        FStore.reset();
        const QString file = PathInfo().GetUserDataFile("u");
        QFile::remove(file);
        ASSERT_TRUE(WriteBytes(file, QByteArray(4096, 'z')));
        FStore = std::make_unique<TDataManage>();
        FStore->SetUserID("u");
    }

    QList<int> Shown() const {
        const QString text = FViewer->WebInfo->toPlainText();
        QList<std::pair<qsizetype, int>> found;
        for (int i = 1; i <= 100; ++i) {
            const qsizetype at = text.indexOf(Row(i));
            if (at >= 0)
                found << std::pair{at, i};
        }
        std::sort(found.begin(), found.end());
        QList<int> rows;
        for (const auto& f : found)
            rows << f.second;
        return rows;
    }
    static QList<int> Range(int from, int to) {
        QList<int> r;
        for (int i = from; i <= to; ++i)
            r << i;
        return r;
    }

    std::unique_ptr<TTestViewer> FViewer;
};

TEST_F(ViewHistoryTest, OpensOnTheNewestPageWithCountAndPageBox) {
    AddPublic(25);
    OpenPublic();
    // The caption names the conversation shown.
    EXPECT_EQ(FViewer->windowTitle(), "浏览历史记录 - 公共交流区 房间1");
    EXPECT_EQ(FViewer->LbInfo->text(), "共有25条数据.");
    EXPECT_EQ(PageItems(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(FViewer->CbbPage->currentIndex(), 0);
    EXPECT_FALSE(FViewer->CbbPage->isEditable());
    EXPECT_EQ(Shown(), Range(16, 25));
    EXPECT_TRUE(FViewer->WebInfo->toPlainText().contains("nick-a"));
    EXPECT_TRUE(FViewer->WebInfo->toPlainText().contains(Time(25)));
    EXPECT_FALSE(FViewer->BtnPrior->isEnabled());
    EXPECT_TRUE(FViewer->BtnNext->isEnabled());
}

TEST_F(ViewHistoryTest, NextPreviousAndThePageBoxMoveThroughThePages) {
    AddPublic(25);
    OpenPublic();
    FViewer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FViewer.get()));

    QTest::mouseClick(FViewer->BtnNext, Qt::LeftButton);
    EXPECT_EQ(FViewer->CurrentPage(), 2);
    EXPECT_EQ(FViewer->CbbPage->currentIndex(), 1);
    EXPECT_EQ(Shown(), Range(6, 15));

    QTest::mouseClick(FViewer->BtnNext, Qt::LeftButton);
    EXPECT_EQ(Shown(), Range(1, 5));
    EXPECT_FALSE(FViewer->BtnNext->isEnabled());

    QTest::mouseClick(FViewer->BtnPrior, Qt::LeftButton);
    QTest::mouseClick(FViewer->BtnPrior, Qt::LeftButton);
    EXPECT_EQ(FViewer->CurrentPage(), 1);
    EXPECT_EQ(Shown(), Range(16, 25));

    // Choosing in the page box.
    FViewer->CbbPage->setFocus();
    QTest::keyClick(FViewer->CbbPage, Qt::Key_End);
    EXPECT_EQ(FViewer->CurrentPage(), 3);
    EXPECT_EQ(Shown(), Range(1, 5));
    QTest::keyClick(FViewer->CbbPage, Qt::Key_Up);
    EXPECT_EQ(Shown(), Range(6, 15));
}

TEST_F(ViewHistoryTest, MouseWheelOverThePageBoxIsIgnored) {
    AddPublic(25);
    OpenPublic();
    FViewer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FViewer.get()));

    auto turn = [](QWidget* target) {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    };
    // A plain drop-down list does move with the wheel here.
    QComboBox plain;
    plain.addItems({"1", "2", "3"});
    plain.show();
    turn(&plain);
    ASSERT_EQ(plain.currentIndex(), 1);

    for (int i = 0; i < 3; ++i)
        turn(FViewer->CbbPage);
    EXPECT_EQ(FViewer->CbbPage->currentIndex(), 0);
    EXPECT_EQ(FViewer->CurrentPage(), 1);
    EXPECT_EQ(Shown(), Range(16, 25));
}

TEST_F(ViewHistoryTest, EmptyAndSinglePageFamilies) {
    OpenPublic();
    EXPECT_EQ(FViewer->LbInfo->text(), "共有0条数据.");
    EXPECT_EQ(PageItems(), QStringList{});
    EXPECT_TRUE(FViewer->WebInfo->toPlainText().trimmed().isEmpty());
    EXPECT_FALSE(FViewer->BtnPrior->isEnabled());
    EXPECT_FALSE(FViewer->BtnNext->isEnabled());

    AddPublic(10);
    ASSERT_TRUE(FViewer->ShowDataInfo());
    EXPECT_EQ(PageItems(), QStringList{"1"});
    EXPECT_EQ(Shown(), Range(1, 10));
    EXPECT_FALSE(FViewer->BtnNext->isEnabled());
}

TEST_F(ViewHistoryTest, ClearingEmptiesTheFamilyAndKeepsTheRoomsOtherHistory) {
    AddPublic(3);
    FStore->SaveRoomMessage(Message("u", "t", Time(50), Row(50)));
    FStore->SaveRoomMessage(Message("t", "u", Time(51), Row(51)));
    FViewer->SetDeptID("d1");
    FViewer->SetRoomID(1);
    FViewer->SetFromUser("u");
    FViewer->SetHistoryType(HT_AloneMes);
    ASSERT_TRUE(FViewer->ShowDataInfo());
    EXPECT_EQ(Shown(), (QList<int>{50, 51}));

    QList<TMessageBoxRequest> asked;
    TMessageBoxService::SetPresenter([&](QWidget*, const TMessageBoxRequest& r) {
        asked << r;
        return QMessageBox::Ok;
    });
    QTest::mouseClick(FViewer->btnClr, Qt::LeftButton);
    TMessageBoxService::SetPresenter({});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].Text, "确定要清空“一对一互动区 房间1”的全部2条记录吗？清空后无法恢复！");
    EXPECT_EQ(FViewer->LbInfo->text(), "共有0条数据.");
    EXPECT_EQ(PageItems(), QStringList{});
    EXPECT_EQ(Shown(), QList<int>{});
    EXPECT_TRUE(FViewer->Errors.isEmpty());
    // Nothing left to clear.
    EXPECT_FALSE(FViewer->btnClr->isEnabled());

    TTestViewer pub(*FStore);
    pub.SetDeptID("d1");
    pub.SetRoomID(1);
    pub.SetHistoryType(HT_PubMes);
    ASSERT_TRUE(pub.ShowDataInfo());
    EXPECT_EQ(pub.LbInfo->text(), "共有3条数据.");
}

TEST_F(ViewHistoryTest, ConversationWithAContact) {
    FStore->SaveIMMessage(Message("u", "c", Time(1), Row(1), 0, ""));
    FStore->SaveIMMessage(Message("c", "u", Time(2), Row(2), 0, ""));
    FStore->SaveIMMessage(Message("u", "d", Time(3), Row(3), 0, ""));
    FViewer->SetFromUser("u");
    FViewer->SetToUser("c");
    FViewer->SetHistoryType(HT_ImMes);
    ASSERT_TRUE(FViewer->ShowDataInfo());
    EXPECT_EQ(FViewer->LbInfo->text(), "共有2条数据.");
    EXPECT_EQ(Shown(), (QList<int>{1, 2}));
}

TEST_F(ViewHistoryTest, DamagedStoredFontStillShowsTheEntry) {
    TMessageItem item = Message("a", "", Time(1), Row(1));
    item.FontString = "not a font";
    FStore->SaveRoomMessage(item);
    item = Message("a", "", Time(2), Row(2));
    item.FontString.clear();
    FStore->SaveRoomMessage(item);
    OpenPublic();
    EXPECT_EQ(Shown(), (QList<int>{1, 2}));
}

TEST_F(ViewHistoryTest, DatabaseErrorIsReportedAndTheViewerStaysEmpty) {
    ASSERT_NO_FATAL_FAILURE(ReopenOnDamagedFile());
    TTestViewer viewer(*FStore);
    viewer.SetDeptID("d1");
    viewer.SetRoomID(1);
    viewer.SetHistoryType(HT_PubMes);
    EXPECT_FALSE(viewer.ShowDataInfo());
    ASSERT_EQ(viewer.Errors.size(), 1);
    EXPECT_EQ(viewer.LbInfo->text(), "共有0条数据.");
    EXPECT_EQ(viewer.CbbPage->count(), 0);
}

namespace {

// What the modal windows opened by an entry point showed: for each, its
// class and its count text (or message), then closed.
struct TModalSeen {
    QStringList Windows;
    QStringList Texts;
};

void CloseModalsInto(TModalSeen& seen) {
    QTimer* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [&seen, timer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* viewer = qobject_cast<TfrmViewHistory*>(modal)) {
            seen.Windows << "viewer";
            seen.Texts << viewer->LbInfo->text() + " " + viewer->windowTitle();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.Windows << "message";
            seen.Texts << box->text();
        }
        modal->close();
        timer->deleteLater();
    });
    timer->start();
}

} // namespace

TEST_F(ViewHistoryTest, EntryPointsShowTheirFamilyModally) {
    AddPublic(3);
    FStore->SaveRoomMessage(Message("u", "t", Time(60), Row(60)));
    FStore->SaveRoomOrder(Order("t", Time(61), Row(61)));
    FStore->SaveIMMessage(Message("c", "u", Time(62), Row(62), 0, ""));

    struct {
        const char* Name;
        std::function<void()> Open;
        const char* Text;
        const char* Title; // the conversation the caption names
    } cases[] = {
        {"公共交流区", [&] { TfrmViewHistory::ShowRoomHistory(*FStore, "d1", 1, "", HT_PubMes); },
         "共有3条数据.", "公共交流区 房间1"},
        {"一对一互动区",
         [&] { TfrmViewHistory::ShowRoomHistory(*FStore, "d1", 1, "u", HT_AloneMes); },
         "共有1条数据.", "一对一互动区 房间1"},
        {"交易指导", [&] { TfrmViewHistory::ShowRoomHistory(*FStore, "d1", 1, "t", HT_ZhiLin); },
         "共有1条数据.", "交易指导 房间1"},
        {"查看聊天记录", [&] { TfrmViewHistory::ShowImHistory(*FStore, "u", "c"); },
         "共有1条数据.", "与 c 的对话"},
    };
    for (const auto& c : cases) {
        TModalSeen seen;
        CloseModalsInto(seen);
        c.Open();
        EXPECT_EQ(seen.Windows, QStringList{"viewer"}) << c.Name;
        EXPECT_EQ(seen.Texts, QStringList{QString::fromUtf8(c.Text) + " 浏览历史记录 - " +
                                          QString::fromUtf8(c.Title)})
            << c.Name;
    }
}

TEST_F(ViewHistoryTest, EntryPointReportsADatabaseErrorInsteadOfShowingTheViewer) {
    ASSERT_NO_FATAL_FAILURE(ReopenOnDamagedFile());

    TModalSeen seen;
    CloseModalsInto(seen);
    TfrmViewHistory::ShowRoomHistory(*FStore, "d1", 1, "", HT_PubMes);
    EXPECT_EQ(seen.Windows, QStringList{"message"});
    ASSERT_EQ(seen.Texts.size(), 1);
    EXPECT_FALSE(seen.Texts[0].isEmpty());
}

class ViewHistorySearchTest : public ViewHistoryTest {
protected:
    void SetUp() override {
        ViewHistoryTest::SetUp();
        FViewer->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FViewer.get()));
    }
    // Types into the search box as a user does, then waits for the hits.
    void TypeSearch(const QString& text) {
        FViewer->EdtSearch->setFocus();
        FViewer->EdtSearch->selectAll();
        QTest::keyClick(FViewer->EdtSearch, Qt::Key_Backspace);
        // Chinese arrives through the input method, Latin through keys.
        for (QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(FViewer->EdtSearch, c.toLatin1());
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(FViewer->EdtSearch, &commit);
            }
        }
        ASSERT_TRUE(WaitUntil([&] { return !FViewer->IsSearching(); }, 10000));
    }
    QStringList Listed() const {
        QStringList texts;
        for (int i = 0; i < FViewer->LstSearchResult->count(); ++i)
            texts << FViewer->LstSearchResult->item(i)->text();
        return texts;
    }
    // The rows whose Row(n) text each listed hit holds, in list order.
    QList<int> ListedRows() const {
        QList<int> rows;
        for (const QString& text : Listed())
            for (int n = 1; n <= 100; ++n)
                if (text.contains(Row(n)))
                    rows << n;
        return rows;
    }
    void OpenConversation() {
        FViewer->SetFromUser("u");
        FViewer->SetToUser("c");
        FViewer->SetHistoryType(HT_ImMes);
        ASSERT_TRUE(FViewer->ShowDataInfo());
    }
};

TEST_F(ViewHistorySearchTest, TypingListsHitsOfEveryConversationNewestFirst) {
    AddPublic(3);
    FStore->SaveIMMessage(Message("c", "u", Time(4), Row(4), 0, ""));
    FStore->SaveRoomOrder(Order("t", Time(5), Row(5)));
    FStore->SaveRoomMessage(Message("a", "", Time(6), "no match here"));
    OpenPublic();
    EXPECT_EQ(FViewer->EdtSearch->placeholderText(), "搜索聊天记录");
    EXPECT_FALSE(FViewer->LstSearchResult->isVisible());

    TypeSearch("-end");
    EXPECT_TRUE(FViewer->LstSearchResult->isVisible());
    EXPECT_EQ(ListedRows(), (QList<int>{5, 4, 3, 2, 1}));
    ASSERT_EQ(Listed().size(), 5);
    EXPECT_TRUE(Listed()[0].startsWith("交易指导 房间1")) << Listed()[0].toStdString();
    EXPECT_TRUE(Listed()[1].startsWith("与 c 的对话")) << Listed()[1].toStdString();
    EXPECT_TRUE(Listed()[2].startsWith("公共交流区 房间1")) << Listed()[2].toStdString();
    EXPECT_EQ(FViewer->LbSearchInfo->text(), "找到5条");
    // The conversation shown does not change until a hit is chosen.
    EXPECT_EQ(Shown(), Range(1, 3));

    TypeSearch("row-2");
    EXPECT_EQ(ListedRows(), QList<int>{2});
    // Enter searches at once and presses none of the window's buttons (the
    // dialog's default button would clear the history or turn the page).
    QTest::keyClick(FViewer->EdtSearch, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return !FViewer->IsSearching(); }, 10000));
    EXPECT_EQ(ListedRows(), QList<int>{2});
    EXPECT_EQ(FViewer->LbInfo->text(), "共有4条数据.");
    EXPECT_EQ(Shown(), Range(1, 3));
    EXPECT_TRUE(FViewer->isVisible());

    FViewer->EdtSearch->clear();
    ASSERT_TRUE(WaitUntil([&] { return !FViewer->IsSearching(); }, 10000));
    EXPECT_FALSE(FViewer->LstSearchResult->isVisible());
    EXPECT_TRUE(FViewer->LbSearchInfo->text().isEmpty());
}

TEST_F(ViewHistorySearchTest, StoredTextAndMarkupInAHitAreShownAsTextOnly) {
    // A typed message as it is stored (escaped), and one carrying markup.
    FStore->SaveRoomMessage(
        Message("a", "", Time(1),
                "&lt;img src=x onerror=alert(1)&gt;&lt;script&gt;steal()&lt;/script&gt; 危险内容"));
    FStore->SaveRoomMessage(
        Message("a", "", Time(2),
                "<img src=\"file:///etc/passwd\"><a "
                "href=\"javascript:alert(1)\">危险链接</a><script>x()</script>"));
    OpenPublic();
    TypeSearch("危险");
    ASSERT_EQ(FViewer->LstSearchResult->count(), 2);
    EXPECT_TRUE(FViewer->LbSearchInfo->text().contains("不足3个字"))
        << FViewer->LbSearchInfo->text().toStdString();
    const char* const shown[] = {"危险链接", "<script>steal()</script> 危险内容"};
    for (int i = 0; i < 2; ++i) {
        const QString html =
            FViewer->LstSearchResult->item(i)->data(THistoryHitDelegate::HtmlRole).toString();
        for (const char* markup : {"<img", "<script", "<a ", "javascript:", "file:"})
            EXPECT_FALSE(html.contains(markup, Qt::CaseInsensitive)) << html.toStdString();
        QTextDocument document;
        document.setHtml(html);
        EXPECT_TRUE(document.toPlainText().endsWith(QString::fromUtf8(shown[i])))
            << document.toPlainText().toStdString();
        EXPECT_TRUE(html.contains("危险</span>")) << html.toStdString();
    }
}

TEST_F(ViewHistorySearchTest, ActivatingAHitOpensItsConversationAtThePageWithTheHitInView) {
    // Entries tall enough that a page does not fit the pane.
    QString filler;
    for (int line = 0; line < 12; ++line)
        filler += QStringLiteral("<br>行情分析第%1行").arg(line);
    for (int i = 1; i <= 25; ++i)
        FStore->SaveRoomMessage(Message("a", "", Time(i), Row(i) + filler));
    FStore->SaveIMMessage(Message("c", "u", Time(40), Row(40), 0, ""));
    OpenConversation();
    EXPECT_EQ(Shown(), QList<int>{40});

    // Keys: the oldest entry of page 2 is at the top of a tall page.
    TypeSearch("row-6-end");
    ASSERT_EQ(ListedRows(), QList<int>{6});
    FViewer->LstSearchResult->setFocus();
    FViewer->LstSearchResult->setCurrentRow(0);
    QTest::keyClick(FViewer->LstSearchResult, Qt::Key_Return);
    EXPECT_EQ(FViewer->HistoryType(), HT_PubMes) << FViewer->LbSearchInfo->text().toStdString();
    EXPECT_EQ(FViewer->RoomID(), 1);
    EXPECT_EQ(FViewer->DeptID(), "d1");
    EXPECT_EQ(FViewer->CurrentPage(), 2);
    EXPECT_EQ(FViewer->CbbPage->currentText(), "2");
    EXPECT_EQ(FViewer->LbInfo->text(), "共有25条数据.");
    EXPECT_EQ(Shown(), Range(6, 15));
    TMessagePane* pane = FViewer->WebInfo;
    EXPECT_EQ(pane->textCursor().selectedText(), Row(6));
    EXPECT_TRUE(pane->viewport()->rect().contains(pane->cursorRect()));
    EXPECT_LT(pane->verticalScrollBar()->value(), pane->verticalScrollBar()->maximum());

    // The mouse, back in the conversation with the contact.
    TypeSearch("row-40");
    ASSERT_EQ(ListedRows(), QList<int>{40});
    QListWidget* list = FViewer->LstSearchResult;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(FViewer->HistoryType(), HT_ImMes);
    EXPECT_EQ(FViewer->FromUser(), "u");
    EXPECT_EQ(FViewer->ToUser(), "c");
    EXPECT_EQ(FViewer->CurrentPage(), 1);
    EXPECT_EQ(Shown(), QList<int>{40});
    EXPECT_EQ(pane->textCursor().selectedText(), "row-40");
    EXPECT_TRUE(FViewer->Errors.isEmpty());
}

TEST_F(ViewHistorySearchTest, AHitDeletedMeanwhileIsSaidSo) {
    AddPublic(3);
    OpenPublic();
    TypeSearch("row-3-end");
    ASSERT_EQ(FViewer->Hits().size(), 1);
    QSqlQuery remove(FStore->GetAdoCon());
    ASSERT_TRUE(remove.exec("DELETE FROM T_RoomMessages WHERE Content = 'row-3-end'"));
    remove.finish();
    EXPECT_FALSE(FViewer->OpenHit(0));
    EXPECT_EQ(FViewer->LbSearchInfo->text(), "这条记录已被删除");
    EXPECT_EQ(Shown(), Range(1, 2));
    EXPECT_TRUE(FViewer->Errors.isEmpty());
}

// Opened on a room's instructions, the user follows a hit into his
// conversation with a contact: the caption says so, and "清空记录" asks
// about that conversation before deleting it; only a yes deletes, and only
// it.
TEST_F(ViewHistorySearchTest, ClearingAfterOpeningAHitNamesTheConversationAndAsksFirst) {
    FStore->SaveRoomOrder(Order("t", Time(1), Row(1)));
    FStore->SaveRoomOrder(Order("t", Time(2), Row(2)));
    FStore->SaveIMMessage(Message("u", "c", Time(3), Row(3), 0, ""));
    FStore->SaveIMMessage(Message("c", "u", Time(4), Row(4), 0, ""));
    FViewer->SetDeptID("d1");
    FViewer->SetRoomID(1);
    FViewer->SetFromUser("t");
    FViewer->SetHistoryType(HT_ZhiLin);
    ASSERT_TRUE(FViewer->ShowDataInfo());
    EXPECT_EQ(FViewer->windowTitle(), "浏览历史记录 - 交易指导 房间1");

    TypeSearch("row-4-end");
    ASSERT_EQ(ListedRows(), QList<int>{4});
    ASSERT_TRUE(FViewer->OpenHit(0));
    EXPECT_EQ(FViewer->windowTitle(), "浏览历史记录 - 与 c 的对话");
    EXPECT_EQ(Shown(), (QList<int>{3, 4}));

    QList<TMessageBoxRequest> asked;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    TMessageBoxService::SetPresenter([&](QWidget*, const TMessageBoxRequest& r) {
        asked << r;
        return answer;
    });
    QTest::mouseClick(FViewer->btnClr, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].Title, "询问");
    EXPECT_EQ(asked[0].Icon, QMessageBox::Question);
    EXPECT_EQ(asked[0].Buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(asked[0].Text, "确定要清空“与 c 的对话”的全部2条记录吗？清空后无法恢复！");
    // Cancelled: everything stays.
    EXPECT_EQ(FViewer->LbInfo->text(), "共有2条数据.");
    EXPECT_EQ(Shown(), (QList<int>{3, 4}));

    answer = QMessageBox::Ok;
    QTest::mouseClick(FViewer->btnClr, Qt::LeftButton);
    TMessageBoxService::SetPresenter({});
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(FViewer->LbInfo->text(), "共有0条数据.");
    EXPECT_EQ(FViewer->windowTitle(), "浏览历史记录 - 与 c 的对话");
    EXPECT_TRUE(FViewer->Errors.isEmpty());

    TTestViewer orders(*FStore);
    orders.SetDeptID("d1");
    orders.SetRoomID(1);
    orders.SetHistoryType(HT_ZhiLin);
    ASSERT_TRUE(orders.ShowDataInfo());
    EXPECT_EQ(orders.LbInfo->text(), "共有2条数据.");
}

// Hits and the caption name a room by the name the room list gives it; a
// room the list does not know is called by its number.
TEST_F(ViewHistorySearchTest, RoomsAreNamedAfterTheRoomList) {
    FStore->SaveRoomMessage(Message("a", "", Time(1), Row(1), 1));
    FStore->SaveRoomMessage(Message("a", "", Time(2), Row(2), 2));
    FViewer->SetRoomNames([](int roomId) {
        return roomId == 1 ? QStringLiteral("王老师的互动区") : QString();
    });
    OpenPublic();
    EXPECT_EQ(FViewer->windowTitle(), "浏览历史记录 - 公共交流区 王老师的互动区");
    TypeSearch("-end");
    ASSERT_EQ(Listed().size(), 2);
    EXPECT_TRUE(Listed()[0].startsWith("公共交流区 房间2")) << Listed()[0].toStdString();
    EXPECT_TRUE(Listed()[1].startsWith("公共交流区 王老师的互动区")) << Listed()[1].toStdString();
    const QString html =
        FViewer->LstSearchResult->item(1)->data(THistoryHitDelegate::HtmlRole).toString();
    EXPECT_TRUE(html.contains("王老师的互动区")) << html.toStdString();
}

// A selected hit reads on the selection colour: its place, sender, time and
// text take the selection's text colour; the marked match keeps its
// background and the ordinary text colour (white on yellow would not read).
TEST_F(ViewHistorySearchTest, ASelectedHitTakesTheSelectionsTextColour) {
    FStore->SaveRoomMessage(Message("a", "", Time(1), "行情 " + Row(1) + " 之后"));
    OpenPublic();
    TypeSearch("row-1");
    ASSERT_EQ(Listed().size(), 1);
    QListWidget* list = FViewer->LstSearchResult;
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.widget = list;
    option.palette.setColor(QPalette::HighlightedText, Qt::white);
    option.palette.setColor(QPalette::Text, QColor(0x20, 0x20, 0x20));
    const QModelIndex index = list->model()->index(0, 0);
    const auto colours = [&](bool selected) {
        option.state = selected ? (option.state | QStyle::State_Selected)
                                : (option.state & ~QStyle::State_Selected);
        QTextDocument document;
        THistoryHitDelegate::Layout(document, option, index);
        QStringList seen; // "text=colour" of each piece, "*" marking the match
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                const bool marked = f.background().style() != Qt::NoBrush;
                seen << (marked ? "*" : "") + f.foreground().color().name();
            }
        return seen;
    };
    const QStringList plain = colours(false);
    EXPECT_TRUE(plain.contains("#666666")) << plain.join(' ').toStdString();
    const QStringList selected = colours(true);
    ASSERT_FALSE(selected.isEmpty());
    for (const QString& piece : selected)
        if (!piece.startsWith('*'))
            EXPECT_EQ(piece, "#ffffff") << selected.join(' ').toStdString();
    EXPECT_EQ(selected.filter("*"), QStringList{"*#202020"}) << selected.join(' ').toStdString();
}

// A picture of the viewer with a selected search hit, for looking at it
// under a real X server (Xvfb and a window manager). Not part of the
// suite's run:
//   DISPLAY=:85 QT_QPA_PLATFORM=xcb LUMORA_SHOTS_DIR=/tmp/shots historyview_tests
//     --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Shots*'
TEST_F(ViewHistorySearchTest, DISABLED_Shots) {
    FStore->SaveRoomMessage(Message("a", "", Time(1), "铜今天偏强，注意5分钟线支撑", 1));
    FStore->SaveRoomMessage(Message("b", "", Time(2), "谢谢老师，铜的止损放在哪里？", 2));
    FStore->SaveIMMessage(Message("c", "u", Time(3), "私下请教一下铜的仓位", 0, ""));
    FViewer->SetRoomNames([](int roomId) {
        return roomId == 1 ? QStringLiteral("王老师的互动区") : QString();
    });
    OpenPublic();
    TypeSearch("铜");
    FViewer->LstSearchResult->setFocus();
    FViewer->LstSearchResult->setCurrentRow(1);
    WaitUntil([] { return false; }, 500);
    const QString folder = qEnvironmentVariable("LUMORA_SHOTS_DIR", QStringLiteral("/tmp/shots"));
    QDir().mkpath(folder);
    EXPECT_TRUE(FViewer->grab().save(QDir(folder).filePath("history-search.png")));
}
