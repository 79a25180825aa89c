#include "frmInputPwd.h"

#include "MessageBoxService.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

class InputPwdTest : public testing::Test {
protected:
    void SetUp() override {
        TMessageBoxService::SetPresenter([this](QWidget*, const TMessageBoxRequest& r) {
            FBoxes.push_back(r);
            return QMessageBox::Ok;
        });
    }
    void TearDown() override { TMessageBoxService::SetPresenter({}); }

    std::vector<TMessageBoxRequest> FBoxes;
};

struct TTyped {
    const char* Name;
    QString Text;
    bool Accepted;
};

class InputPwdTypedTest : public InputPwdTest, public testing::WithParamInterface<TTyped> {};

TEST_P(InputPwdTypedTest, OkNeedsANonBlankPasswordAndPassesItUntrimmed) {
    std::optional<std::pair<bool, QString>> result;
    QPointer<TfrmInputPwd> dialog = AskPassword(nullptr, [&](bool ok, const QString& text) {
        result = {ok, text};
    });
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "输入密码");
    EXPECT_EQ(dialog->PasswordEdit()->echoMode(), QLineEdit::Password);
    dialog->PasswordEdit()->insert(GetParam().Text);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    if (GetParam().Accepted) {
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->first);
        EXPECT_EQ(result->second, GetParam().Text);
        EXPECT_TRUE(FBoxes.empty());
        EXPECT_TRUE(WaitUntil([&] { return dialog.isNull(); })); // deletes itself
    } else {
        EXPECT_FALSE(result);
        ASSERT_EQ(FBoxes.size(), 1u);
        EXPECT_EQ(FBoxes[0].Title, "提示");
        EXPECT_EQ(FBoxes[0].Text, "请输入密码！");
        EXPECT_EQ(FBoxes[0].Icon, QMessageBox::Information);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
        // still usable: a real password now goes through
        QTest::keyClicks(dialog->PasswordEdit(), QStringLiteral("vip888"));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->first);
        EXPECT_EQ(result->second, GetParam().Text + "vip888");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InputPwdTypedTest,
                         testing::Values(TTyped{"Empty", "", false}, TTyped{"Blanks", "   ", false},
                                         TTyped{"Plain", "vip888", true},
                                         TTyped{"SpacesKept", " a b ", true},
                                         TTyped{"Chinese", "密码1", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// "输入密码": one field and the two buttons, nothing else.
TEST_F(InputPwdTest, OneFieldAndTwoButtons) {
    TfrmInputPwd dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("输入密码"));
    EXPECT_EQ(dialog.findChildren<QLineEdit*>().size(), 1);
    QStringList buttons;
    for (const QPushButton* b : dialog.findChildren<QPushButton*>())
        buttons << b->text();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("确定"), QStringLiteral("取消")}));
    EXPECT_TRUE(dialog.findChildren<QLabel*>().isEmpty());
}

TEST_F(InputPwdTest, CancelAndTheCloseBoxBothSayNo) {
    for (int way = 0; way < 2; ++way) {
        std::optional<bool> ok;
        TfrmInputPwd* dialog = AskPassword(nullptr, [&](bool b, const QString&) { ok = b; });
        QTest::keyClicks(dialog->PasswordEdit(), QStringLiteral("typed"));
        if (way == 0)
            QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
        else
            dialog->close();
        ASSERT_TRUE(ok) << way;
        EXPECT_FALSE(*ok) << way;
    }
    EXPECT_TRUE(FBoxes.empty());
}

TEST_F(InputPwdTest, ModalPromptReturnsTheTypedText) {
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TfrmInputPwd*>(w); d && d->isVisible()) {
                QTest::keyClicks(d->PasswordEdit(), QStringLiteral(" x"));
                QTest::mouseClick(d->OkButton(), Qt::LeftButton);
            }
    });
    QString password = QStringLiteral("unchanged");
    EXPECT_TRUE(InputPassword(nullptr, password));
    EXPECT_EQ(password, " x");
}

} // namespace
