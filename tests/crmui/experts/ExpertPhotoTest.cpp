/*
 * Runs photo upload, expert deletion and photo preview against local FTP and HTTP servers and
 * checks four places afterwards: the server folder, the database row, the dialog and the message
 * boxes. Transfers end with a signal, so the tests set up a QSignalSpy first, start the action and
 * then wait for its boolean result. Where a transfer must fail or must not happen, Place gets a
 * port without a listener. Where it must work, StartFtp has to come before Place(), which asks the
 * running server for its port. The password suite reuses these helpers but removes the stored
 * password first.
 */
#include "ExpertFixture.h"
#include "TestSupport.h"
#include "frmExpAdd.h"
#include "frmExpert.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>
#include <frmInputPwd.h>

// "更新专家照片" and "删除" against a real FTP server.
class ExpertPhotoTest : public TExpertFixture {
protected:
    // Runs the upload and waits for its end; true when it ended well.
    bool Upload(TfrmExpAdd& dialog, const QString& path) {
        // The spy must exist before the call, because a signal emitted inside UploadPhoto would
        // otherwise be missed. That is also why the wait is skipped when the spy already holds a
        // result. False stands for a refusal, a failed transfer or no signal in time.
        QSignalSpy done(&dialog, &TfrmExpAdd::PhotoUploaded);
        dialog.UploadPhoto(path);
        if (done.isEmpty() && !WaitUntil([&] { return !done.isEmpty(); }, 60000))
            return false;
        return done[0][0].toBool();
    }
    // The marker tells a missing file from an empty one in a failed comparison.
    QByteArray ServerBytes(const QString& name) const {
        QFile f(ServerFile(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Listening without a port number lets the system choose one. The probe closes on return, so
    // the port is left without a listener.
    static int FreePort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }
};

TEST_P(ExpertPhotoTest, UploadWritesThePhotoAndTheLinkPageAndStoresTheName) {
    ASSERT_TRUE(StartFtp());
    const qint64 no = AddExpert(QStringLiteral("exp1"), QStringLiteral("D001"));
    TfrmExpAdd dialog(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")), Place());
    dialog.OpenExisting(no);
    // The largest photo allowed.
    const QString photo = Jpeg(QStringLiteral("头像.jpg"), 204800);
    ASSERT_TRUE(Upload(dialog, photo)) << BoxTexts().join(u',').toStdString();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("专家图片更新完毕！")});
    const QString name = QString::number(no) + QStringLiteral(".jpg");
    // The photo is named after the record number and the page after the account. ServerFiles sorts
    // by name, which puts the digits of the photo name before exp1.html.
    EXPECT_EQ(ServerFiles(), (QStringList{name, QStringLiteral("exp1.html")}));
    QFile local(photo);
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    // Equal bytes show that the picture is sent as it is and not encoded again.
    EXPECT_EQ(ServerBytes(name), local.readAll());
    EXPECT_EQ(QString::fromUtf8(ServerBytes(QStringLiteral("exp1.html"))),
              ExpertLinkPage(QStringLiteral("experts.example"), QStringLiteral("exp1"), name));
    EXPECT_EQ(StoredPhoto(no), name);
    EXPECT_FALSE(dialog.Preview()->pixmap().isNull());
    // Nothing left beside the program or in the working folder.
    EXPECT_FALSE(
        QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/exp1.html")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("exp1.html")));
}

TEST_P(ExpertPhotoTest, ReplacingAJpgByAPngDeletesTheOldFileAndKeepsThePage) {
    ASSERT_TRUE(StartFtp());
    // The real photo name contains the record number, which is known only after the insert. The
    // row therefore starts with the placeholder "0x", and the UPDATE below puts in the proper
    // name.
    const qint64 no = AddExpert(QStringLiteral("exp1"), QStringLiteral("D001"),
                                QString::number(0) + QStringLiteral("x"));
    const QString old = QString::number(no) + QStringLiteral(".jpg");
    ASSERT_TRUE(FDb->Exec(QStringLiteral("UPDATE t_expert SET Photo = ? WHERE No = ?"), {old, no}));
    PutOnServer(old, "old");
    // This text is not what ExpertLinkPage would produce, so a rewritten page would show up in the
    // comparison below.
    PutOnServer(QStringLiteral("exp1.html"), "page kept");
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString png = FFiles.filePath(QStringLiteral("new.png"));
    ASSERT_TRUE(image.save(png));

    TfrmExpAdd dialog(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")), Place());
    dialog.OpenExisting(no);
    ASSERT_TRUE(Upload(dialog, png)) << BoxTexts().join(u',').toStdString();
    const QString name = QString::number(no) + QStringLiteral(".png");
    EXPECT_EQ(ServerFiles(), (QStringList{name, QStringLiteral("exp1.html")}));
    EXPECT_EQ(ServerBytes(QStringLiteral("exp1.html")), QByteArray("page kept"));
    EXPECT_EQ(StoredPhoto(no), name);
    EXPECT_EQ(dialog.StoredPhoto(), name);
}

TEST_P(ExpertPhotoTest, FilesThatAreNoPhotoAreRefusedBeforeAnyTransfer) {
    // No FTP server runs: a refused file never gets as far as connecting.
    const qint64 no = AddExpert(QStringLiteral("exp1"), QStringLiteral("D001"));
    TfrmExpAdd dialog(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")),
                      Place(FreePort()));
    dialog.OpenExisting(no);
    struct TCase {
        QString Path;
        QString Message;
    };
    const QString wrongType = QStringLiteral("请选择 bmp、jpg、jpeg、png 或 gif 图片文件！");
    // The first file is one byte over the 204800 that the upload test gets through. real.jpg.asp
    // holds a picture that decodes but is refused for its last suffix, while fake.jpg has a good
    // suffix and fails on its content. A missing file gets the wrong-type message although .png is
    // allowed. Since the texts are compared exactly, a connection error in their place would fail
    // the test.
    const QList<TCase> cases = {
        {Jpeg(QStringLiteral("big.jpg"), 204801), QStringLiteral("图片文件大小不能超过 200K！")},
        {Write(QStringLiteral("page.asp"), "<% evil %>"), wrongType},
        {Jpeg(QStringLiteral("real.jpg.asp"), 2000), wrongType},
        {Write(QStringLiteral("fake.jpg"), "<% evil %>"),
         QStringLiteral("所选文件不是有效的图片！")},
        {FFiles.filePath(QStringLiteral("missing.png")), wrongType},
    };
    for (const TCase& c : cases) {
        // Boxes pile up across uploads, so they are cleared to compare this file's message alone.
        FBoxes.clear();
        EXPECT_FALSE(Upload(dialog, c.Path)) << c.Path.toStdString();
        EXPECT_EQ(BoxTexts(), QStringList{c.Message}) << c.Path.toStdString();
    }
    EXPECT_EQ(StoredPhoto(no), QString());
}

TEST_P(ExpertPhotoTest, AnExpertWithoutAccountGetsNoPhoto) {
    const qint64 no = AddExpert(QString(), QStringLiteral("D001"));
    // AddExpert always sets operid, here to an empty string, so this statement is what makes the
    // column NULL.
    ASSERT_TRUE(FDb->Exec(QStringLiteral("UPDATE t_expert SET operid = NULL WHERE No = ?"), {no}));
    TfrmExpAdd dialog(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")),
                      Place(FreePort()));
    dialog.OpenExisting(no);
    // Called directly and not through Upload: the box is expected as soon as the call returns,
    // with no signal to wait for.
    dialog.UploadPhoto(Jpeg(QStringLiteral("a.jpg"), 1000));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("专家设置必须设置CTA账号后方可上传头像！")});
}

TEST_P(ExpertPhotoTest, RightClicksOnThePreviewDoNothing) {
    const qint64 no = AddExpert(QStringLiteral("exp1"), QStringLiteral("D001"));
    TfrmExpAdd dialog(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")),
                      Place(FreePort()));
    dialog.OpenExisting(no);
    // With no stored photo the preview falls back to expert.jpg. Host and port come from
    // ServerHost in Place, not from the FTP port passed above.
    EXPECT_EQ(dialog.Preview()->Url(),
              QUrl(QStringLiteral("http://127.0.0.1:1/expert/expert.jpg")));
    EXPECT_EQ(dialog.Preview()->contextMenuPolicy(), Qt::PreventContextMenu);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.Preview(), &press);
    // Qt's default handler ignores a mouse press, so an accepted one means that the preview
    // consumed it and it does not travel on to the parent.
    EXPECT_TRUE(press.isAccepted());
    // A stored name that is no bare file name never becomes a path.
    TExpertPhotoPlace place = Place(21);
    // The path with directories falls back to the default picture, while the plain name 12.png is
    // used as given. Place got an explicit port because no FTP server runs in this test, and the
    // resulting URLs do not contain it.
    EXPECT_EQ(place.PhotoUrl(QStringLiteral("../../admin.jpg")).path(),
              QStringLiteral("/expert/expert.jpg"));
    EXPECT_EQ(place.PhotoUrl(QStringLiteral("12.png")).toString(),
              QStringLiteral("http://127.0.0.1:1/expert/12.png"));
}

TEST_P(ExpertPhotoTest, DeleteRemovesTheRowsPhotosAndPages) {
    ASSERT_TRUE(StartFtp());
    const qint64 one =
        AddExpert(QStringLiteral("exp1"), QStringLiteral("D001"), QStringLiteral("1.jpg"));
    // This row has neither a photo name nor a page on the server, so deleting both rows also
    // covers files that do not exist. other.jpg belongs to no row and has to survive.
    const qint64 nine = AddExpert(QStringLiteral("exp9"), QStringLiteral("D001"));
    PutOnServer(QStringLiteral("1.jpg"));
    PutOnServer(QStringLiteral("exp1.html"));
    PutOnServer(QStringLiteral("other.jpg"));
    // The grid is filled during construction, so the rows must be in the database before the
    // window is created.
    TfrmExpert window(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")), Place());
    ASSERT_EQ(window.Grid()->rowCount(), 2);
    window.Grid()->selectAll();
    QSignalSpy finished(&window, &TfrmExpert::DeleteFinished);
    window.DeleteSelected();
    ASSERT_TRUE(WaitUntil([&] { return !finished.isEmpty(); }, 60000));
    EXPECT_TRUE(finished[0][0].toBool()) << BoxTexts().join(u',').toStdString();
    ASSERT_FALSE(FBoxes.isEmpty());
    // The first box is the confirmation question, and its text carries the number of selected
    // rows, here 2.
    EXPECT_EQ(FBoxes[0].Title, QStringLiteral("删除"));
    EXPECT_EQ(
        FBoxes[0].Text,
        QStringLiteral("您正在删除2条专家记录，该专家的所有跟进信息也将被删除，确认要删除吗？"));
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM t_expert"), {}).value(0),
              QStringLiteral("0"));
    EXPECT_EQ(ServerFiles(), QStringList{QStringLiteral("other.jpg")});
    EXPECT_EQ(window.Grid()->rowCount(), 0);
    Q_UNUSED(one);
    Q_UNUSED(nine);
}

// The row has a photo to remove, but nothing listens on the FTP port. Both the database row and
// the grid row must stay, so a failed server step may not be followed by the database delete.
TEST_P(ExpertPhotoTest, ADeadFtpServerDeletesNothing) {
    AddExpert(QStringLiteral("exp1"), QStringLiteral("D001"), QStringLiteral("1.jpg"));
    TfrmExpert window(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")),
                      Place(FreePort()));
    window.Grid()->selectAll();
    QSignalSpy finished(&window, &TfrmExpert::DeleteFinished);
    window.DeleteSelected();
    ASSERT_TRUE(WaitUntil([&] { return !finished.isEmpty(); }, 60000));
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM t_expert"), {}).value(0),
              QStringLiteral("1"));
    EXPECT_EQ(window.Grid()->rowCount(), 1);
    // The question, then the failure as an error.
    ASSERT_EQ(FBoxes.size(), 2);
    EXPECT_EQ(FBoxes[1].Icon, QMessageBox::Critical);

    // "No" to the question touches nothing at all.
    FBoxes.clear();
    FAnswer = QMessageBox::No;
    window.DeleteSelected();
    // Checked without waiting, since a declined question starts no transfer. The single box is the
    // question itself.
    EXPECT_EQ(FBoxes.size(), 1);
    EXPECT_EQ(window.Grid()->rowCount(), 1);
}

CRM_DIALOG_ENGINES(ExpertPhotoTest);

// Deriving gives this suite the helpers without repeating the tests, because googletest registers
// a TEST_P under the suite it names.
class ExpertPhotoPasswordTest : public ExpertPhotoTest {
protected:
    // Answers the password prompt the dialog raised.
    static void Answer(QWidget* window, const QString& password) {
        // The open one: an answered prompt may still wait for its deletion.
        TfrmInputPwd* prompt = nullptr;
        // ASSERT_TRUE needs a function that returns void, so Answer reports no result. It polls
        // because the prompt may not be open yet when it is called.
        ASSERT_TRUE(WaitUntil([&] {
            for (TfrmInputPwd* p : window->findChildren<TfrmInputPwd*>())
                if (p->isVisible())
                    prompt = p;
            return prompt != nullptr;
        }));
        prompt->PasswordEdit()->setText(password);
        prompt->accept();
    }
};

TEST_P(ExpertPhotoPasswordTest, TheFtpPasswordIsAskedOnceAndKeptOnlyOnceTheServerTookIt) {
    ASSERT_TRUE(StartFtp());
    // SetUp stored the password, so the file has to go before the dialog has a reason to ask.
    ASSERT_TRUE(QFile::remove(PasswordFile()));
    const qint64 no = AddExpert(QStringLiteral("exp1"), QStringLiteral("D001"));
    TfrmExpAdd dialog(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")), Place());
    dialog.OpenExisting(no);
    const QString photo = Jpeg(QStringLiteral("p.jpg"), 3000);

    // Upload() would not do here: it waits for the end of the transfer, while the transfer waits
    // for an answer to the prompt. The steps are therefore start, answer, wait.
    QSignalSpy done(&dialog, &TfrmExpAdd::PhotoUploaded);
    dialog.UploadPhoto(photo);
    Answer(&dialog, QStringLiteral("wrong"));
    ASSERT_TRUE(WaitUntil([&] { return !done.isEmpty(); }, 60000));
    EXPECT_FALSE(done[0][0].toBool());
    // After a refused login neither the password nor a file may be left behind, and the error text
    // must not repeat what was typed.
    EXPECT_FALSE(QFile::exists(PasswordFile()));
    EXPECT_TRUE(ServerFiles().isEmpty());
    ASSERT_FALSE(FBoxes.isEmpty());
    EXPECT_FALSE(FBoxes.last().Text.contains(QStringLiteral("wrong")));

    // The spy still holds the failed result. Without clearing it, the next wait would end at once
    // and read that old value from done[0].
    done.clear();
    dialog.UploadPhoto(photo);
    Answer(&dialog, QString::fromLatin1(TPhotoTestServer::Password));
    ASSERT_TRUE(WaitUntil([&] { return !done.isEmpty(); }, 60000));
    EXPECT_TRUE(done[0][0].toBool());
    EXPECT_EQ(TCrmSecretStore(PasswordFile(), false).ReadFile(),
              QString::fromLatin1(TPhotoTestServer::Password));
    // The mask keeps the read bits of group and others. Mode 0600 leaves nothing, while 0644 would
    // leave both bits and fail.
    EXPECT_EQ(QFile(PasswordFile()).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    // Kept: the next upload asks nothing.
    done.clear();
    dialog.UploadPhoto(photo);
    ASSERT_TRUE(WaitUntil([&] { return !done.isEmpty(); }, 60000));
    EXPECT_TRUE(done[0][0].toBool());
    // No prompt may exist at this point, neither a new one nor one left over from the two answered
    // before.
    EXPECT_EQ(dialog.findChild<TfrmInputPwd*>(), nullptr);
}

CRM_DIALOG_ENGINES(ExpertPhotoPasswordTest);

// googletest expands parameterised suites once the tests are registered, so this test gets the
// ExpertPhotoTest parameters although it stands below their instantiation.
TEST_P(ExpertPhotoTest, ThePreviewShowsThePhotoFromTheWebServerAsPixelsOnly) {
    // The photo web server: the same host, the folder "expert".
    QTemporaryDir web;
    // PhotoUrl builds paths under /expert/, so the served root needs that folder.
    ASSERT_TRUE(web.isValid() && QDir(web.path()).mkpath(QStringLiteral("expert")));
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(web.filePath(QStringLiteral("expert/5.png"))));
    QFile fake(web.filePath(QStringLiteral("expert/6.png")));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("<script>alert(1)</script>");
    // Closing writes out the buffered text. The file object lives until the test ends, so without
    // this the server could deliver an empty file.
    fake.close();
    TPhotoTestServer http;
    ASSERT_TRUE(http.StartHttp(web.path()));
    TExpertPhotoPlace place = Place(21);
    // Place points the web address at port 1, so it is replaced by the HTTP server's actual port
    // before a URL is built.
    place.ServerHost = QStringLiteral("127.0.0.1:%1").arg(http.Port());

    TExpertPhotoView view;
    QSignalSpy shown(&view, &TExpertPhotoView::Shown);
    view.ShowUrl(place.PhotoUrl(QStringLiteral("5.png")));
    ASSERT_TRUE(WaitUntil([&] { return !shown.isEmpty(); }, 30000));
    EXPECT_TRUE(shown[0][0].toBool());
    // The 300x200 picture becomes a 128x128 pixmap, so the size does not keep the 3:2 ratio. (64,
    // 64) is its middle, where blue shows that the served picture was drawn.
    EXPECT_EQ(view.pixmap().size(), QSize(128, 128));
    EXPECT_EQ(view.pixmap().toImage().pixelColor(64, 64), QColor(Qt::blue));

    shown.clear();
    view.ShowUrl(place.PhotoUrl(QStringLiteral("6.png")));
    ASSERT_TRUE(WaitUntil([&] { return !shown.isEmpty(); }, 30000));
    EXPECT_FALSE(shown[0][0].toBool());
    // A failed load must also drop the blue picture shown before. The empty text shows that the
    // downloaded markup did not end up as label text, which could be rendered as rich text.
    EXPECT_TRUE(view.pixmap().isNull());
    EXPECT_TRUE(view.text().isEmpty());
}
