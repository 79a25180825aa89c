// Desktop notifications over a private session bus with a notification
// service the test plays.
#include "NotificationBus.h"

#include <DesktopNotifier.h>
#include <QCoreApplication>
#include <QSignalSpy>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

class TClosedListener : public QObject {
    Q_OBJECT
public:
    uint Id = 0;
public slots:
    void Closed(uint id, uint reason) {
        Q_UNUSED(reason);
        Id = id;
    }
};

TNotification Note(const QString& key, const QString& body = QStringLiteral("正文")) {
    TNotification n;
    n.Key = key;
    n.Summary = QStringLiteral("王老师 发来消息");
    n.Body = body;
    n.Category = QStringLiteral("im.received");
    return n;
}

struct NotifierBus : ::testing::Test {
    std::unique_ptr<TNotificationBus> bus;
    void SetUp() override {
        bus = std::make_unique<TNotificationBus>();
        if (!bus->Started())
            GTEST_SKIP() << "no dbus-daemon";
    }
    void TearDown() override { bus.reset(); }
};

TEST_F(NotifierBus, ANotificationReachesTheServiceWithTheProgramsNameHintsAndAction) {
    TNotificationService* service = bus->StartService();
    ASSERT_TRUE(service);
    TDesktopNotifier notifier(bus->Client());
    ASSERT_TRUE(WaitUntil([&] { return notifier.Available(); }));

    TNotification n = Note(QStringLiteral("cmd:3"), QStringLiteral("R&D <b>1 < 2</b>"));
    n.Summary = QStringLiteral("交易指令 · 互动区 3");
    n.Urgency = TNotifyUrgency::Critical;
    notifier.Show(n);
    ASSERT_TRUE(WaitUntil([&] { return !service->Calls.empty(); }));

    const TNotifyCall& call = service->Calls.front();
    EXPECT_EQ(call.AppName, QStringLiteral("朗川 启航版"));
    EXPECT_EQ(call.AppIcon, QStringLiteral("com.lumoratrade.Lumora"));
    EXPECT_EQ(call.ReplacesId, 0u);
    EXPECT_EQ(call.Summary, QStringLiteral("交易指令 · 互动区 3"));
    EXPECT_EQ(call.Body, QStringLiteral("R&amp;D &lt;b&gt;1 &lt; 2&lt;/b&gt;"));
    EXPECT_EQ(call.Actions, (QStringList{QStringLiteral("default"), QStringLiteral("打开")}));
    EXPECT_EQ(call.Timeout, -1);
    EXPECT_EQ(call.Hints.value(QStringLiteral("category")).toString(),
              QStringLiteral("im.received"));
    EXPECT_EQ(call.Hints.value(QStringLiteral("desktop-entry")).toString(),
              QStringLiteral("com.lumoratrade.Lumora"));
    // The urgency is a byte on the bus; daemons ignore it as any other type.
    const QVariant urgency = call.Hints.value(QStringLiteral("urgency"));
    EXPECT_EQ(urgency.metaType(), QMetaType::fromType<uchar>());
    EXPECT_EQ(urgency.value<uchar>(), 2);
}

TEST_F(NotifierBus, AServiceWithoutMarkupGetsThePlainBody) {
    TNotificationService* service = bus->StartService();
    ASSERT_TRUE(service);
    service->Capabilities = {QStringLiteral("body"), QStringLiteral("actions")};
    TDesktopNotifier notifier(bus->Client());
    ASSERT_TRUE(WaitUntil([&] { return notifier.Available(); }));
    notifier.Show(Note(QStringLiteral("im:a"), QStringLiteral("R&D <b>")));
    ASSERT_TRUE(WaitUntil([&] { return !service->Calls.empty(); }));
    EXPECT_EQ(service->Calls.front().Body, QStringLiteral("R&D <b>"));
}

TEST_F(NotifierBus, OneConversationReplacesItsNotificationOthersStack) {
    TNotificationService* service = bus->StartService();
    ASSERT_TRUE(service);
    TDesktopNotifier notifier(bus->Client());
    auto showAndWait = [&](const QString& key) {
        const size_t before = service->Calls.size();
        notifier.Show(Note(key));
        EXPECT_TRUE(WaitUntil([&] { return service->Calls.size() > before; }));
        return service->Calls.back();
    };
    const TNotifyCall first = showAndWait(QStringLiteral("im:wang"));
    EXPECT_EQ(first.ReplacesId, 0u);
    const TNotifyCall second = showAndWait(QStringLiteral("im:wang"));
    EXPECT_EQ(second.ReplacesId, first.Id);
    const TNotifyCall other = showAndWait(QStringLiteral("im:li"));
    EXPECT_EQ(other.ReplacesId, 0u);
    EXPECT_NE(other.Id, first.Id);
    const TNotifyCall third = showAndWait(QStringLiteral("im:wang"));
    EXPECT_EQ(third.ReplacesId, first.Id);

    // Once the user closed it, the next one is new. The test hears the
    // signal on the program's connection, in the same delivery as the
    // notifier.
    TClosedListener closed;
    ASSERT_TRUE(bus->Client().connect(QString(), QStringLiteral("/org/freedesktop/Notifications"),
                                      QStringLiteral("org.freedesktop.Notifications"),
                                      QStringLiteral("NotificationClosed"), &closed,
                                      SLOT(Closed(uint, uint))));
    service->EmitClosed(first.Id, 2);
    ASSERT_TRUE(WaitUntil([&] { return closed.Id == first.Id; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(showAndWait(QStringLiteral("im:wang")).ReplacesId, 0u);
}

// Ten messages arriving at once must not become ten notifications: each
// waits for the id of the one before.
TEST_F(NotifierBus, ABurstOfOneConversationNeverStacks) {
    TNotificationService* service = bus->StartService();
    ASSERT_TRUE(service);
    TDesktopNotifier notifier(bus->Client());
    for (int i = 1; i <= 10; ++i)
        notifier.Show(Note(QStringLiteral("im:wang"), QStringLiteral("消息 %1").arg(i)));
    ASSERT_TRUE(WaitUntil([&] {
        return !service->Calls.empty() && service->Calls.back().Body == QStringLiteral("消息 10");
    }));
    const uint id = service->Calls.front().Id;
    EXPECT_EQ(service->Calls.front().ReplacesId, 0u);
    for (size_t i = 1; i < service->Calls.size(); ++i) {
        SCOPED_TRACE(service->Calls[i].Body.toStdString());
        EXPECT_EQ(service->Calls[i].ReplacesId, id);
    }
}

TEST_F(NotifierBus, AClickOnANotificationNamesItsConversation) {
    TNotificationService* service = bus->StartService();
    ASSERT_TRUE(service);
    TDesktopNotifier notifier(bus->Client());
    QSignalSpy activated(&notifier, &TDesktopNotifier::Activated);
    notifier.Show(Note(QStringLiteral("sms:13800000003")));
    notifier.Show(Note(QStringLiteral("im:wang")));
    // The service's replies reach the program before its later signals.
    ASSERT_TRUE(WaitUntil([&] { return service->Calls.size() == 2; }));

    // Another program's notification is not ours.
    service->EmitActionInvoked(9999, QStringLiteral("default"));
    service->EmitActionInvoked(service->Calls[0].Id, QStringLiteral("default"));
    ASSERT_TRUE(WaitUntil([&] { return !activated.isEmpty(); }));
    EXPECT_EQ(activated.takeFirst().at(0).toString(), QStringLiteral("sms:13800000003"));
    EXPECT_TRUE(activated.isEmpty());
}

TEST_F(NotifierBus, WithoutAServiceTheTrayTakesOverWithoutWaiting) {
    TDesktopNotifier notifier(bus->Client());
    QSignalSpy fallback(&notifier, &TDesktopNotifier::Fallback);
    notifier.Show(Note(QStringLiteral("im:wang"), QStringLiteral("第一条")));
    // The call went out; the answer comes later through the event loop.
    EXPECT_TRUE(fallback.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !fallback.isEmpty(); }));
    EXPECT_FALSE(notifier.Available());
    EXPECT_EQ(fallback.takeFirst().at(0).value<TNotification>().Body, QStringLiteral("第一条"));

    // A service that starts later is used.
    TNotificationService* service = bus->StartService();
    ASSERT_TRUE(service);
    ASSERT_TRUE(WaitUntil([&] { return notifier.Available(); }));
    notifier.Show(Note(QStringLiteral("im:wang"), QStringLiteral("第二条")));
    ASSERT_TRUE(WaitUntil([&] { return !service->Calls.empty(); }));
    EXPECT_EQ(service->Calls.front().Body, QStringLiteral("第二条"));
    EXPECT_TRUE(fallback.isEmpty());
}

TEST_F(NotifierBus, ARefusedCallFallsBackToo) {
    TNotificationService* service = bus->StartService();
    ASSERT_TRUE(service);
    service->Refuse = true;
    TDesktopNotifier notifier(bus->Client());
    QSignalSpy fallback(&notifier, &TDesktopNotifier::Fallback);
    notifier.Show(Note(QStringLiteral("left:3")));
    ASSERT_TRUE(WaitUntil([&] { return !fallback.isEmpty(); }));
    EXPECT_FALSE(notifier.Available());
    EXPECT_EQ(fallback.takeFirst().at(0).value<TNotification>().Key, QStringLiteral("left:3"));
}

TEST(DesktopNotifier, WithoutASessionBusTheTrayTakesOver) {
    TDesktopNotifier notifier(NoBus());
    QSignalSpy fallback(&notifier, &TDesktopNotifier::Fallback);
    notifier.Show(Note(QStringLiteral("im:wang")));
    EXPECT_FALSE(notifier.Available());
    ASSERT_FALSE(fallback.isEmpty());
    EXPECT_EQ(fallback.takeFirst().at(0).value<TNotification>().Key, QStringLiteral("im:wang"));
}

} // namespace

#include "DesktopNotifierTest.moc"
