#include "ServerFixture.h"

#include <FontColorDialog.h>
#include <MessageHtml.h>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <TestSupport.h>
#include <frmInputNotice.h>

namespace {

using TNoticeRelayTest = ServerTest;

// A department administrator's notice, written over several lines in a
// chosen colour, reaches the department's members through the real server
// exactly as MakeNoticeHtml builds it, and a later login gets the same text
// as the department notice; another department gets nothing.
TEST_F(TNoticeRelayTest, DepartmentGetsExactlyTheBuiltNotice) {
    TProbeClient& boss = LoggedIn(QStringLiteral("boss"), QStringLiteral("boss-pw"));
    TProbeClient& zhang = LoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    TProbeClient& far = LoggedIn(QStringLiteral("far"), QStringLiteral("f-pw"));
    const QString text = QStringLiteral("今晚八点\n王老师直播复盘\r\n<欢迎>参加 & 提问");

    TfrmInputNotice dialog(boss.Client, 3);
    dialog.show();
    dialog.Editor()->setPlainText(text);
    QTest::mouseClick(dialog.FontButton(), Qt::LeftButton);
    QPointer<TFontColorDialog> chooser = dialog.findChild<TFontColorDialog*>();
    ASSERT_TRUE(chooser);
    chooser->ColorList()->setCurrentIndex(chooser->ColorList()->findText(QStringLiteral("红色")));
    chooser->accept();
    ASSERT_EQ(dialog.TextColor(), QColor(Qt::red));
    TFontDescriptor font;
    font.Name = dialog.Editor()->font().family();
    font.Size = dialog.Editor()->font().pointSize();
    font.Color = 0x0000FF;
    font.Bold = dialog.Editor()->font().bold();
    const QString expected = MakeNoticeHtml(dialog.Editor()->toPlainText(), font);
    ASSERT_TRUE(expected.contains(QLatin1Char('\n')));
    QTest::mouseClick(dialog.SendButton(), Qt::LeftButton);

    ASSERT_TRUE(WaitUntil([&] { return !zhang.Notices.isEmpty(); }));
    EXPECT_EQ(zhang.Notices.first().Type, 3);
    EXPECT_EQ(zhang.Notices.first().Content, expected);
    ASSERT_TRUE(WaitUntil([&] { return !boss.Notices.isEmpty(); }));
    EXPECT_EQ(boss.Notices.first().Content, expected);

    TProbeClient& li = LoggedIn(QStringLiteral("li"), QStringLiteral("l-pw"));
    EXPECT_EQ(li.Client.deptnotice(), expected);
    QTest::qWait(100);
    EXPECT_TRUE(far.Notices.isEmpty());
}

} // namespace
