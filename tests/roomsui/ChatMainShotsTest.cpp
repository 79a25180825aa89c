// Pictures of the room list page and a room window, as a customer and as an
// expert, for looking at them under a real X server (Xvfb). Not part of the
// suite's run: it needs a running demo server. Run it with
//   LUMORA_DEMO_PORT=8821 LUMORA_SHOTS_DIR=/tmp/shots roomsui_tests \
//     --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Shots*'
#include "RoomUserFixture.h"

#include <DataManage.h>
#include <MessagePane.h>
#include <PathInfo.h>
#include <QDir>
#include <QTemporaryDir>
#include <QTextEdit>
#include <RoomListModel.h>
#include <ZelAppClient.h>
#include <frmChat.h>
#include <frmChatMain.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

void Shot(TRoomUser& user, const QString& folder, const QString& name, const QSize& size) {
    user.Page->resize(size);
    WaitUntil([] { return false; }, 300); // let layouts and pictures settle
    EXPECT_TRUE(user.Page->grab().save(QDir(folder).filePath(
        QStringLiteral("%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height()))));
}

TEST(ChatMainShots, DISABLED_Shots) {
    const quint16 port = quint16(qEnvironmentVariableIntValue("LUMORA_DEMO_PORT"));
    ASSERT_NE(port, 0) << "LUMORA_DEMO_PORT names the demo server's port";
    const QString folder = qEnvironmentVariable("LUMORA_SHOTS_DIR", QStringLiteral("/tmp/shots"));
    QDir().mkpath(folder);
    QTemporaryDir data;
    PathInfo().SetDataDir(data.path());

    TRoomUser expert(QStringLiteral("expert01"), port);
    TRoomUser customer(QStringLiteral("customer01"), port);
    ASSERT_TRUE(expert.Login() && expert.OpenPage());
    ASSERT_TRUE(customer.Login() && customer.OpenPage());
    const QSize sizes[] = {{1600, 1000}, {1024, 768}};
    for (const QSize& size : sizes) {
        Shot(expert, folder, "list-expert", size);
        Shot(customer, folder, "list-customer", size);
    }
    TfrmChat* expertRoom = expert.Enter(1);
    ASSERT_NE(expertRoom, nullptr);
    TfrmChat* customerRoom = customer.Enter(1);
    ASSERT_NE(customerRoom, nullptr);
    expertRoom->MessageEditor()->setPlainText(
        QStringLiteral("各位好，今天铜偏强，注意 5 分钟线支撑。"));
    expertRoom->SendMessage();
    expertRoom->InstructionEditor()->setPlainText(QStringLiteral("CU1405 回调 68000 附近轻仓做多"));
    expertRoom->SendInstruction();
    customerRoom->MessageEditor()->setPlainText(QStringLiteral("谢谢老师！止损放在哪里？"));
    customerRoom->SendMessage();
    customerRoom->SelectRecipient(QStringLiteral("expert01"));
    customerRoom->MessageEditor()->setPlainText(QStringLiteral("私下请教一下仓位。"));
    customerRoom->SendMessage();
    WaitUntil([&] {
        return expertRoom->AlonePane()->toPlainText().contains(QStringLiteral("私下请教"));
    });
    for (const QSize& size : sizes) {
        Shot(expert, folder, "room-expert", size);
        Shot(customer, folder, "room-customer", size);
    }
    expert.Page.reset();
    customer.Page.reset();
    PathInfo().SetDataDir(QString());
}

} // namespace
