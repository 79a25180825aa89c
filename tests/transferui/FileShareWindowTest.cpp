// The file-share window against real servers: lumora-server for the list and
// every change, pyftpdlib for uploads, an HTTP server over the FTP root for
// downloads.

#include "ShareFixture.h"
#include "TestFiles.h"

#include <BareFileName.h>
#include <FileShareRules.h>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <frmAddFile.h>
#include <frmInputPwd.h>

namespace {

bool Select(TfrmFileShare* form, const QString& name) {
    const QList<QTreeWidgetItem*> found = form->FileList()->findItems(name, Qt::MatchExactly, 0);
    if (found.isEmpty())
        return false;
    form->FileList()->setCurrentItem(found.front());
    return true;
}

// The password prompt the download opened, answered with text.
bool AnswerPassword(TfrmFileShare* form, const QString& text) {
    TfrmInputPwd* prompt = nullptr;
    if (!WaitUntil([&] {
            prompt = form->findChild<TfrmInputPwd*>();
            return prompt && prompt->isVisible();
        }))
        return false;
    prompt->PasswordEdit()->setText(text);
    prompt->OkButton()->click();
    return true;
}

// One user shares a file with a password, another lists it, types the
// password and gets the same bytes.
TEST_F(ShareTest, UploadListDownloadWithPassword) {
    TShareUser& owner = User(QStringLiteral("customer01"));
    TShareUser& viewer = User(QStringLiteral("expert01"));
    TfrmFileShare* mine = owner.Open(QStringLiteral("customer01"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(mine); }, 15000));
    EXPECT_EQ(mine->windowTitle(), QStringLiteral("我的共享文件"));

    const QString path = LocalFile(QStringLiteral("周报 2024.Xls"), 700 * 1024 + 3, 1);
    ASSERT_TRUE(Upload(mine, path, QStringLiteral("Ab3"), QStringLiteral("第一季度")));
    EXPECT_EQ(mine->StatusText(), QStringLiteral("上传文件完成！"));
    QTreeWidgetItem* row = mine->FileList()->topLevelItem(0);
    EXPECT_EQ(row->text(0), QStringLiteral("周报 2024.Xls"));
    EXPECT_EQ(row->text(1), QStringLiteral("716803"));
    EXPECT_EQ(row->text(2), QStringLiteral("是"));
    EXPECT_EQ(row->text(4), QStringLiteral("第一季度"));
    EXPECT_GT(mine->Record(0)->ID, 0);

    // The contact's name when the directory has him, his ID in any case.
    TfrmFileShare* unknown = viewer.Open(QStringLiteral("customer02"));
    EXPECT_EQ(unknown->windowTitle(), QStringLiteral("[customer02] 的共享文件"));
    unknown->close();
    auto contact = std::make_unique<TMeInfo>();
    contact->UserId = QStringLiteral("customer01");
    contact->NickName = QStringLiteral("李客户");
    viewer.Client.AddFriendInfo(std::move(contact));
    TfrmFileShare* theirs = viewer.Open(QStringLiteral("customer01"));
    EXPECT_EQ(theirs->windowTitle(), QStringLiteral("李客户[customer01] 的共享文件"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(theirs) && !Names(theirs).isEmpty(); }, 15000));
    EXPECT_EQ(Names(theirs), QStringList{QStringLiteral("周报 2024.Xls")});
    // An expert only downloads from a customer's share.
    EXPECT_TRUE(theirs->UploadButton()->isHidden());
    EXPECT_TRUE(theirs->EditButton()->isHidden());
    EXPECT_TRUE(theirs->DeleteButton()->isHidden());

    QStringList proposed;
    const QString saved = FDir.filePath(QStringLiteral("saved.xls"));
    theirs->SetSaveChooser([&](QWidget*, const QString& proposal, auto done) {
        proposed << QFileInfo(proposal).fileName();
        done(saved);
    });
    ASSERT_TRUE(Select(theirs, QStringLiteral("周报 2024.Xls")));
    EXPECT_TRUE(theirs->DownButton()->isEnabled());

    // Passwords are compared exactly: another case is refused.
    theirs->DownloadSelected();
    ASSERT_TRUE(AnswerPassword(theirs, QStringLiteral("ab3")));
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral("提示|密码不正确，您无权下载该文件！")});
    EXPECT_TRUE(proposed.isEmpty());

    theirs->DownloadSelected();
    ASSERT_TRUE(AnswerPassword(theirs, QStringLiteral("Ab3")));
    EXPECT_EQ(proposed, QStringList{QStringLiteral("周报 2024.Xls")});
    ASSERT_TRUE(WaitUntil([&] { return FileBytes(saved).size() == 716803; }, 20000));
    EXPECT_EQ(FileBytes(saved), FileBytes(path));
    EXPECT_TRUE(
        WaitUntil([&] { return theirs->StatusText() == QStringLiteral("下载进度：100%"); }));
}

// Edit and delete on one's own share, answered by the server; a cancelled
// delete sends nothing and leaves the window usable.
TEST_F(ShareTest, EditAndDeleteOwnFiles) {
    TShareUser& owner = User(QStringLiteral("customer02"));
    TfrmFileShare* mine = owner.Open(QStringLiteral("customer02"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(mine); }, 15000));
    ASSERT_TRUE(Upload(mine, LocalFile(QStringLiteral("a.zip"), 1000, 2), QString(), QString()));
    ASSERT_TRUE(
        Upload(mine, LocalFile(QStringLiteral("b.txt"), 0, 3), QString(), QStringLiteral("空")));
    EXPECT_EQ(Names(mine), (QStringList{QStringLiteral("a.zip"), QStringLiteral("b.txt")}));

    // Edit the row just added, without a refresh: the server knows its ID.
    ASSERT_TRUE(Select(mine, QStringLiteral("b.txt")));
    mine->EditSelected();
    TfrmAddFile* dialog = mine->OpenAddFileDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->FileEdit()->text(), QStringLiteral("b.txt")); // not the local path
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("编辑文件信息"));
    EXPECT_EQ(dialog->ActionButton()->text(), QStringLiteral("保存"));
    dialog->FileEdit()->setText(QStringLiteral("  "));
    dialog->ActionButton()->click();
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral("提示|文件名称不能为空！")});
    dialog->FileEdit()->setText(QStringLiteral(" 说明.TXT "));
    dialog->PasswordEdit()->setText(QStringLiteral("x Y"));
    dialog->MarkEdit()->setPlainText(QStringLiteral("新备注"));
    dialog->ActionButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return Names(mine).contains(QStringLiteral("说明.TXT")); }, 10000));
    EXPECT_EQ(mine->FileList()->topLevelItem(1)->text(2), QStringLiteral("是"));
    EXPECT_EQ(mine->FileList()->topLevelItem(1)->text(4), QStringLiteral("新备注"));
    EXPECT_EQ(mine->Record(1)->Pwd, QStringLiteral("x Y"));

    // What the server keeps is what a fresh list shows.
    mine->Refresh();
    ASSERT_TRUE(WaitUntil([&] { return Settled(mine) && Names(mine).size() == 2; }, 15000));
    EXPECT_EQ(Names(mine), (QStringList{QStringLiteral("a.zip"), QStringLiteral("说明.TXT")}));

    FBoxes.clear();
    FAnswer = QMessageBox::Cancel;
    ASSERT_TRUE(Select(mine, QStringLiteral("a.zip")));
    mine->DeleteSelected();
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral("提示|确定要删除共享文件[a.zip]吗！")});
    EXPECT_FALSE(mine->IsLocked());
    EXPECT_FALSE(owner.Client.HasPendingFrames());
    FAnswer = QMessageBox::Ok;
    const QString zipBytes = Stored(QStringLiteral("customer02"), *mine->Record(0));
    const QString txtBytes = Stored(QStringLiteral("customer02"), *mine->Record(1));
    EXPECT_TRUE(QFile::exists(zipBytes));
    mine->DeleteSelected();
    EXPECT_TRUE(mine->IsLocked());
    ASSERT_TRUE(WaitUntil([&] { return Settled(mine); }, 10000));
    EXPECT_EQ(Names(mine), QStringList{QStringLiteral("说明.TXT")});
    // The server removes the bytes of a deleted file, and only those.
    EXPECT_FALSE(QFile::exists(zipBytes));
    EXPECT_TRUE(QFile::exists(txtBytes));
    mine->Refresh();
    ASSERT_TRUE(WaitUntil([&] { return Settled(mine) && Names(mine).size() == 1; }, 15000));
}

// Who sees the upload, edit and delete controls on whose share, and what the
// server then lets them do: administrators manage others' files.
TEST_F(ShareTest, ControlsAndRightsByUserType) {
    TShareUser& owner = User(QStringLiteral("customer01"));
    TfrmFileShare* mine = owner.Open(QStringLiteral("customer01"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(mine); }, 15000));
    ASSERT_TRUE(Upload(mine, LocalFile(QStringLiteral("one.doc"), 10, 4), QString(), QString()));
    ASSERT_TRUE(Upload(mine, LocalFile(QStringLiteral("two.doc"), 20, 5), QString(), QString()));

    struct TCase {
        const char* Viewer;
        bool Manages;
        bool Listed; // the server lists a share only to the owner's contacts
    } cases[] = {{"expert01", false, true},
                 {"customer02", false, false},
                 {"manager01", true, true},
                 {"admin", true, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Viewer);
        FBoxes.clear();
        TShareUser& viewer = User(QString::fromLatin1(c.Viewer));
        TfrmFileShare* form = viewer.Open(QStringLiteral("customer01"));
        ASSERT_TRUE(WaitUntil([&] { return Settled(form); }, 15000));
        // Uploads go into one's own share: offered there only.
        EXPECT_TRUE(form->UploadButton()->isHidden());
        EXPECT_EQ(form->EditButton()->isHidden(), !c.Manages);
        EXPECT_EQ(form->DeleteButton()->isHidden(), !c.Manages);
        EXPECT_FALSE(form->DownButton()->isHidden());
        EXPECT_EQ(Names(form).size(), c.Listed ? 2 : 0);
        EXPECT_EQ(FBoxes, c.Listed ? QStringList()
                                   : QStringList{QStringLiteral("提示|获取文件列表失败！")});
        form->close();
    }
    FBoxes.clear();

    // A department administrator deletes, the super administrator renames.
    TShareUser& manager = User(QStringLiteral("manager01"));
    TfrmFileShare* managed = manager.Open(QStringLiteral("customer01"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(managed) && Names(managed).size() == 2; }, 15000));
    ASSERT_TRUE(Select(managed, QStringLiteral("one.doc")));
    managed->DeleteSelected();
    ASSERT_TRUE(WaitUntil([&] { return Settled(managed) && Names(managed).size() == 1; }, 10000));
    EXPECT_TRUE(FBoxes.filter(QStringLiteral("失败")).isEmpty())
        << FBoxes.join(u'\n').toStdString();

    TShareUser& admin = User(QStringLiteral("admin"));
    TfrmFileShare* root = admin.Open(QStringLiteral("customer01"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(root) && Names(root).size() == 1; }, 15000));
    ASSERT_TRUE(Select(root, QStringLiteral("two.doc")));
    root->EditSelected();
    root->OpenAddFileDialog()->FileEdit()->setText(QStringLiteral("改名.doc"));
    root->OpenAddFileDialog()->ActionButton()->click();
    ASSERT_TRUE(
        WaitUntil([&] { return Names(root) == QStringList{QStringLiteral("改名.doc")}; }, 10000));

    // An expert's edit of a customer's file is refused and the row keeps
    // its values.
    TShareUser& other = User(QStringLiteral("expert01"));
    TfrmFileShare* foreign = other.Open(QStringLiteral("customer01"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(foreign) && Names(foreign).size() == 1; }, 15000));
    other.Shares->RequestEdit(foreign, foreign->Record(0)->ID, QStringLiteral("hacked.doc"),
                              QString(), QString());
    ASSERT_TRUE(WaitUntil([&] { return !other.Client.HasPendingFrames(); }, 5000));
    QTest::qWait(500);
    EXPECT_EQ(Names(foreign), QStringList{QStringLiteral("改名.doc")});
    mine->Refresh();
    ASSERT_TRUE(WaitUntil([&] { return Settled(mine) && Names(mine).size() == 1; }, 15000));
    EXPECT_EQ(Names(mine), QStringList{QStringLiteral("改名.doc")});
}

// Several windows of one client: every answer reaches the window that
// asked; two uploads started before the first is registered keep their own
// names and IDs; a window closed mid-upload still gets its file finished.
TEST_F(ShareTest, AnswersReachTheirWindows) {
    TShareUser& expert = User(QStringLiteral("expert01"));
    TShareUser& customer = User(QStringLiteral("customer01"));
    TfrmFileShare* mine = expert.Open(QStringLiteral("expert01"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(mine); }, 15000));

    const QString first = LocalFile(QStringLiteral("first.rar"), 3 * 1024 * 1024, 6);
    const QString second = LocalFile(QStringLiteral("second.png"), 5000, 7);
    mine->AddUpFileTask(first, QString(), QStringLiteral("1"));
    mine->AddUpFileTask(second, QString(), QStringLiteral("2"));
    TfrmFileShare* customers = expert.Open(QStringLiteral("customer01"));
    ASSERT_TRUE(WaitUntil(
        [&] { return mine->FileList()->topLevelItemCount() == 2 && Settled(mine); }, 30000));
    ASSERT_TRUE(WaitUntil([&] { return Settled(customers); }, 15000));
    EXPECT_TRUE(Names(customers).isEmpty());
    QStringList rows;
    for (int i = 0; i < 2; ++i)
        rows << mine->Record(i)->Mark + u'=' + BareFileName(mine->Record(i)->FileName);
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1=first.rar"), QStringLiteral("2=second.png")}));
    EXPECT_NE(mine->Record(0)->ID, mine->Record(1)->ID);

    // Closed while its file is on its way.
    const QString third = LocalFile(QStringLiteral("third.txt"), 2 * 1024 * 1024, 8);
    mine->AddUpFileTask(third, QString(), QString());
    mine->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(WaitUntil([&] { return expert.Shares->UploadsInFlight() == 0; }, 30000));
    TfrmFileShare* seen = customer.Open(QStringLiteral("expert01"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(seen) && Names(seen).size() == 3; }, 15000));
    EXPECT_TRUE(Names(seen).contains(QStringLiteral("third.txt")));
}

// A file the client calls finished is finished only when its bytes lie on
// the file server with the registered size: the size is what downloaders
// trust.
TEST_F(ShareTest, FinishedUploadMustBeOnTheFileServer) {
    TShareUser& owner = User(QStringLiteral("customer02"));
    TShareUser& expert = User(QStringLiteral("expert01"));
    int added = 0;
    QList<int> ended;
    QStringList replies; // every upload end is answered, refused or not
    owner.Client.OnAddFileShare = [&](TZelAppClient*, bool ok, int id) { added = ok ? id : -1; };
    owner.Client.OnFileUpEnd = [&](TZelAppClient*, int id) { ended << id; };
    owner.Client.OnFileShareReply = [&](TZelAppClient*, const TFileShareReply& r) {
        if (r.Protocol == 10030)
            replies << QStringLiteral("%1 %2").arg(r.FileID).arg(r.Ok ? "ok" : "refused");
    };
    TFileItem item;
    item.FileName = QStringLiteral("claimed.txt");
    item.FileSize = 10;
    item.SaveName = QStringLiteral("0123456789abcdef0123456789abcdef.txt");
    owner.Client.AddFileShare(item);
    ASSERT_TRUE(WaitUntil([&] { return added != 0; }, 10000));
    ASSERT_GT(added, 0);
    owner.Client.FileUpEnd(added); // nothing was uploaded
    // The wrong size is refused too.
    const QString stored =
        FDir.filePath(QStringLiteral("ftp/ShareFiles/customer02/") + item.SaveName);
    QDir().mkpath(QFileInfo(stored).path());
    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("123456789"); // 9 bytes, 10 registered
    file.close();
    owner.Client.FileUpEnd(added);
    TfrmFileShare* seen = expert.Open(QStringLiteral("customer02"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(seen); }, 15000));
    EXPECT_TRUE(Names(seen).isEmpty());
    EXPECT_TRUE(ended.isEmpty());
    const QString refused = QStringLiteral("%1 refused").arg(added);
    EXPECT_TRUE(WaitUntil([&] { return replies.size() == 2; }, 10000));
    EXPECT_EQ(replies, (QStringList{refused, refused}));

    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("0");
    file.close();
    owner.Client.FileUpEnd(added);
    ASSERT_TRUE(WaitUntil([&] { return ended == QList<int>{added}; }, 10000));
    seen->Refresh();
    ASSERT_TRUE(WaitUntil([&] { return Settled(seen) && Names(seen).size() == 1; }, 15000));
}

// The search works on the last list; a keyword that matches nothing empties
// the rows and a refresh brings them back.
TEST_F(ShareTest, SearchKeepsMatchingRows) {
    TShareUser& owner = User(QStringLiteral("customer02"));
    TfrmFileShare* mine = owner.Open(QStringLiteral("customer02"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(mine); }, 15000));
    for (const char* name : {"Plan.DOC", "plan-b.txt", "note.ini"})
        ASSERT_TRUE(Upload(mine, LocalFile(QString::fromLatin1(name), 5, 9), QString(), QString()));
    mine->Refresh();
    ASSERT_TRUE(WaitUntil([&] { return Settled(mine) && Names(mine).size() == 3; }, 15000));

    struct {
        const char* Keyword;
        QStringList Rows;
    } cases[] = {{" PLAN ", {QStringLiteral("Plan.DOC"), QStringLiteral("plan-b.txt")}},
                 {"zzz", {}},
                 {".ini", {QStringLiteral("note.ini")}}};
    for (const auto& c : cases) {
        mine->KeywordEdit()->setText(QString::fromLatin1(c.Keyword));
        mine->SearchButton()->click();
        EXPECT_EQ(Names(mine), c.Rows) << c.Keyword;
    }
    mine->KeywordEdit()->setText(QStringLiteral("   "));
    mine->SearchButton()->click();
    EXPECT_EQ(Names(mine), QStringList{QStringLiteral("note.ini")}); // nothing happens
    mine->Refresh();
    ASSERT_TRUE(WaitUntil([&] { return Settled(mine) && Names(mine).size() == 3; }, 15000));
}

} // namespace
