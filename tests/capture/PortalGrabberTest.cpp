// The desktop portal's Screenshot request, over a private session bus. The
// real portal needs a Wayland compositor, which these tests do not have, so
// a small service on that bus answers the way the portal documents: the
// call returns the request object's path, and a Response signal on that
// path carries the picture file's address.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <ScreenGrabber.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

// Q_CLASSINFO sets the interface name under which the slot is exported, and QDBusContext gives the
// slot access to the call's message. A test sets Code and WriteFile before a request and reads
// LastFile and LastOptions after it.
class TScreenshotPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    TScreenshotPortal(QDBusConnection bus, QString folder)
        : FBus(bus), FFolder(std::move(folder)) {}

    uint Code = 0; // 0 success, 1 cancelled by the user
    // When false, a successful answer still names LastFile, but nothing is written there.
    bool WriteFile = true;
    QString LastFile;
    QVariantMap LastOptions;

public slots:
    QDBusObjectPath Screenshot(const QString& parentWindow, const QVariantMap& options) {
        Q_UNUSED(parentWindow);
        LastOptions = options;
        // Builds the request path from the caller's unique name and token. For example, ":1.42"
        // loses its colon and becomes "1_42", so token "t" gives ".../request/1_42/t". A caller
        // can work out the same path itself and listen on it before the reply arrives.
        QString sender = message().service().mid(1);
        sender.replace(u'.', u'_');
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        LastFile = FFolder + QStringLiteral("/Screenshot.png");
        if (WriteFile) {
            QImage picture(320, 200, QImage::Format_RGB32);
            picture.fill(QColor(12, 140, 90));
            picture.save(LastFile);
        }
        // The answer comes after the call's reply, as a signal.
        QTimer::singleShot(10, this, [this, path] {
            // Code is read when the timer fires, not when the call came in. The portal is the
            // timer's context object, so destroying it first drops the answer.
            QDBusMessage response = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            QVariantMap results;
            if (Code == 0)
                results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(LastFile).toString());
            // The order is part of the signal's signature: the code as an unsigned number, then
            // the map, which stays empty unless the code is 0.
            response << Code << results;
            FBus.send(response);
        });
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection FBus;
    QString FFolder;
};

// Starts a bus daemon for each test, with the program's side and the portal as two named
// connections to it, so the user's own session bus is not involved.
struct PortalFixture : ::testing::Test {
    QTemporaryDir dir;
    QProcess daemon;
    QString address;
    std::unique_ptr<QDBusConnection> client; // the program's side

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // With --nofork the daemon stays this process's child, so kill() in TearDown reaches it.
        // The address printed to standard output is the line read below.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted(5000))
            GTEST_SKIP() << "no dbus-daemon";
        ASSERT_TRUE(WaitUntil([&] { return daemon.canReadLine(); }));
        address = QString::fromLatin1(daemon.readLine()).trimmed();
        client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("client")));
        ASSERT_TRUE(client->isConnected());
    }
    // Also runs after a skipped SetUp, when `client` is still null. The connections are closed
    // before the daemon is killed, so they do not see their bus vanish.
    void TearDown() override {
        client.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        daemon.kill();
        daemon.waitForFinished(3000);
    }

    // Exports the object before claiming the service name, so whoever sees the name can already
    // call the object. The caller owns the portal and must keep it for as long as it should
    // answer.
    std::unique_ptr<TScreenshotPortal> StartPortal() {
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("portal"));
        EXPECT_TRUE(bus.isConnected());
        auto portal = std::make_unique<TScreenshotPortal>(bus, dir.path());
        EXPECT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                       portal.get(), QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        return portal;
    }

    // The callback writes to a local variable, so the function stays until the answer comes or 10
    // seconds pass. A timeout fails the test and returns a default picture.
    TScreenPicture Grab() {
        TPortalScreenGrabber grabber(*client);
        std::optional<TScreenPicture> result;
        grabber.Grab(QGuiApplication::primaryScreen(),
                     [&](const TScreenPicture& p) { result = p; });
        EXPECT_TRUE(WaitUntil([&] { return result.has_value(); }, 10000));
        return result.value_or(TScreenPicture{});
    }
};

TEST_F(PortalFixture, ThePortalsPictureIsReadAndItsFileRemoved) {
    auto portal = StartPortal();
    EXPECT_TRUE(TPortalScreenGrabber::Available(*client));
    const TScreenPicture picture = Grab();
    ASSERT_TRUE(picture.Ok()) << picture.Error.toStdString();
    EXPECT_EQ(picture.Picture.size(), QSize(320, 200));
    EXPECT_EQ(picture.Picture.pixelColor(5, 5), QColor(12, 140, 90));
    EXPECT_EQ(picture.Geometry, QGuiApplication::primaryScreen()->geometry());
    // Holds both when the option is sent as false and when it is left out.
    EXPECT_FALSE(portal->LastOptions.value(QStringLiteral("interactive")).toBool());
    EXPECT_FALSE(QFile::exists(portal->LastFile));
}

// Every way of getting no picture ends in one answer with the reason.
TEST_F(PortalFixture, NoPictureIsAnAnswerWithTheReason) {
    {
        SCOPED_TRACE("no portal on the bus");
        EXPECT_FALSE(TPortalScreenGrabber::Available(*client));
        const TScreenPicture picture = Grab();
        EXPECT_FALSE(picture.Ok());
        EXPECT_EQ(picture.Error, CannotCaptureText(QStringLiteral("桌面门户不提供截图")));
    }
    // Started only now, because the block above needs a bus on which nobody owns the portal's
    // name.
    auto portal = StartPortal();
    {
        SCOPED_TRACE("the user declined");
        portal->Code = 1;
        const TScreenPicture picture = Grab();
        EXPECT_FALSE(picture.Ok());
        EXPECT_EQ(picture.Error, CannotCaptureText(QStringLiteral("桌面没有给出屏幕画面")));
    }
    {
        SCOPED_TRACE("the file is missing");
        portal->Code = 0;
        portal->WriteFile = false;
        // The declined request still wrote its picture, as WriteFile was true then, and its answer
        // gave no address. Without this removal the next answer would point to a readable file.
        QFile::remove(portal->LastFile);
        const TScreenPicture picture = Grab();
        EXPECT_FALSE(picture.Ok());
        EXPECT_EQ(picture.Error, CannotCaptureText(QStringLiteral("桌面给出的屏幕画面无法读取")));
    }
}

} // namespace

#include "PortalGrabberTest.moc"
