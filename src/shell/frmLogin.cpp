#include "frmLogin.h"

#include "MessageBoxService.h"
#include "ProgramPictures.h"

#include <AppSettings.h>
#include <LMOption.h>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <SignInValues.h>
#include <ZelAppClient.h>

namespace {
// The desktop style, except that a password box masks with "*".
class TAsteriskPasswordStyle : public QProxyStyle {
public:
    explicit TAsteriskPasswordStyle(QObject* owner) { setParent(owner); }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

TfrmLogin::TfrmLogin(TZelAppClient& client, QWidget* parent) : QDialog(parent), FClient(client) {
    setWindowTitle(QStringLiteral("LumoraTrade 登录"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(400, 313);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    FBanner = new QLabel(this);
    FBanner->setPixmap(ProgramPictures::Banner(QSize(400, 104)));
    FBanner->setCursor(Qt::PointingHandCursor);
    FBanner->setFixedHeight(104);
    FBanner->installEventFilter(this);
    root->addWidget(FBanner);

    // A gradient brush in the palette: no style sheet on the start-up path.
    auto* panel = new QFrame(this);
    panel->setAutoFillBackground(true);
    QLinearGradient gradient(0, 0, 0, 209);
    gradient.setColorAt(0, QColor(0xee, 0xf4, 0xfc));
    gradient.setColorAt(1, QColor(0xcf, 0xe0, 0xf5));
    QPalette pal = panel->palette();
    pal.setBrush(QPalette::Window, QBrush(gradient));
    panel->setPalette(pal);
    root->addWidget(panel, 1);

    // Title and rule at the top, the inputs in the middle and the buttons
    // with a margin of their own at the bottom; the stretches share what is
    // left so no empty band collects in one place.
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(40, 10, 40, 18);
    box->setSpacing(6);
    auto* title = new QLabel(QString::fromUtf8(kAppTitle), panel);
    title->setAlignment(Qt::AlignCenter);
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QFont tf = title->font();
    tf.setPointSize(14);
    tf.setBold(true);
    title->setFont(tf);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, QColor(0x12, 0x30, 0x6e));
    title->setPalette(tp);
    box->addWidget(title);
    auto* rule = new QFrame(panel);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    box->addWidget(rule);
    box->addStretch(1);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    grid->addWidget(new QLabel(QStringLiteral("账    号："), panel), 0, 0);
    FAccount = new QLineEdit(panel);
    FAccount->setObjectName(QStringLiteral("edtAccount"));
    grid->addWidget(FAccount, 0, 1);
    FRemember = new QCheckBox(QStringLiteral("记住"), panel);
    FRemember->setChecked(true);
    grid->addWidget(FRemember, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("密    码："), panel), 1, 0);
    FPassword = new QLineEdit(panel);
    FPassword->setObjectName(QStringLiteral("edtPassword"));
    FPassword->setEchoMode(QLineEdit::Password);
    // The password's characters show as "*", whatever the desktop style
    // would draw.
    FPassword->setStyle(new TAsteriskPasswordStyle(this));
    grid->addWidget(FPassword, 1, 1);
    box->addLayout(grid);
    box->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    FLoginButton = new QPushButton(QStringLiteral("登 录"), panel);
    FLoginButton->setDefault(false);
    FLoginButton->setAutoDefault(false);
    FCancelButton = new QPushButton(QStringLiteral("取 消"), panel);
    FCancelButton->setAutoDefault(false);
    buttons->addWidget(FLoginButton);
    buttons->addSpacing(16);
    buttons->addWidget(FCancelButton);
    buttons->addStretch();
    box->addLayout(buttons);
    // The registration link is not offered in this edition.

    connect(FLoginButton, &QPushButton::clicked, this, &TfrmLogin::DoLogin);
    connect(FCancelButton, &QPushButton::clicked, this, &TfrmLogin::close);
    connect(FPassword, &QLineEdit::returnPressed, this, &TfrmLogin::DoLogin);
    // Enter in the account box goes on to the password.
    connect(FAccount, &QLineEdit::returnPressed, this, &TfrmLogin::FocusPassword);

    FTimeoutTimer.setInterval(TLoginTimeout::TickMs);
    connect(&FTimeoutTimer, &QTimer::timeout, this, &TfrmLogin::TimeoutTick);

    FAttempts.SetTryTimes(0);
    LoadConfig();
}

void TfrmLogin::LoadConfig() {
    const TLMOption option;
    FAccount->setText(option.User());
    SignIn().ServerHost = option.Host(QString());
}

void TfrmLogin::SaveConfig() {
    if (!FRemember->isChecked())
        return;
    TLMOption option;
    option.SetUser(FAccount->text().trimmed());
}

void TfrmLogin::EnableControl(bool ABool) {
    FAccount->setEnabled(ABool);
    FPassword->setEnabled(ABool);
    FRemember->setEnabled(ABool);
    FLoginButton->setEnabled(ABool);
    FTimeout.Reset();
    if (ABool) {
        FTimeoutTimer.stop();
        // Disabling took the keyboard focus away; after a failed or timed
        // out login the user retypes the password, so it gets the focus
        // with its text selected and Enter works again.
        FocusPassword();
    } else {
        FTimeoutTimer.start();
    }
}

void TfrmLogin::FocusPassword() {
    FPassword->setFocus(Qt::OtherFocusReason);
    FPassword->selectAll();
}

void TfrmLogin::SetTryTimes(int value) {
    if (FAttempts.SetTryTimes(value)) {
        TMessageBoxService::Error(this, TLoginAttempts::TooManyText());
        close();
    }
}

void TfrmLogin::DoLogin() {
    if (!FLoginButton->isEnabled())
        return;
    const TLoginCheck check = CheckLoginInput(FAccount->text(), FPassword->text());
    if (!check.Ok) {
        TMessageBoxService::Info(this, check.Message);
        (check.Focus == TLoginCheck::Account ? FAccount : FPassword)->setFocus();
        return;
    }
    FClient.MeInfo.UserId = FAccount->text().trimmed();
    FClient.MeInfo.UserPwd = FPassword->text().trimmed();
    FClient.Login();
    EnableControl(false);
}

void TfrmLogin::TimeoutTick() {
    if (!FTimeout.Tick())
        return;
    FClient.DisConnect();
    EnableControl(true);
    TMessageBoxService::Error(this, TLoginTimeout::TimeoutText());
}

void TfrmLogin::closeEvent(QCloseEvent* event) {
    FTimeoutTimer.stop();
    event->accept();
    if (!FIsLogin && !FAbandonReported) {
        FAbandonReported = true;
        emit Abandoned();
    }
}

void TfrmLogin::reject() {
    // Escape and the close box behave like "取 消".
    close();
    QDialog::reject();
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FBanner && event->type() == QEvent::MouseButtonRelease) {
        QDesktopServices::openUrl(QUrl(TAppSettings().HomePage()));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
