#include "frmSendWeibo.h"

#include "LimitedTextEdit.h"
#include "MessageBoxService.h"
#include "WeiboCommands.h"
#include "WeiboTexts.h"
#include "ZelAppClient.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString Question =
    QStringLiteral("请先登录你的微博进行授权，才可以发送微博！现在就要去授权吗？");

QString TooLongText() {
    return QStringLiteral("微博加上标题和互动地址后超过%1个字，请删减后再发送！")
        .arg(WeiboTexts::WeiboMaxLength);
}

bool IsBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

} // namespace

TfrmSendWeibo::TfrmSendWeibo(TWeiboCommands& commands, TZelAppClient& client,
                             const QString& webSiteRoot, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      FCommands(commands), FClient(client), FWebSiteRoot(webSiteRoot) {
    setWindowTitle(QStringLiteral("发送微博"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(377, 268);

    FCategory = new QComboBox(this);
    FCategory->setEditable(false);
    FCategory->addItems(WeiboTexts::Categories());
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(QStringLiteral("微博标题："), this));
    titleRow->addWidget(FCategory, 1);

    auto* contentGroup = new QGroupBox(QStringLiteral("微博内容"), this);
    FContent = new TLimitedTextEdit(contentGroup);
    FContent->SetMaxLength(WeiboTexts::WeiboMaxLength);
    FContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the picture as in every other field of the dialog.
    FContent->setTabChangesFocus(true);
    auto* contentLayout = new QVBoxLayout(contentGroup);
    contentLayout->setContentsMargins(6, 4, 6, 6);
    contentLayout->addWidget(FContent);

    FPicture = new QLineEdit(this);
    FBrowse = new QToolButton(this);
    FBrowse->setText(QStringLiteral("..."));
    FBrowse->setToolTip(QStringLiteral("选择图片"));
    connect(FBrowse, &QToolButton::clicked, this, &TfrmSendWeibo::ChoosePicture);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(new QLabel(QStringLiteral("图片："), this));
    pictureRow->addWidget(FPicture, 1);
    pictureRow->addWidget(FBrowse);

    FOfficial = new QCheckBox(QStringLiteral("官方微博"), this);
    FPersonal = new QCheckBox(QStringLiteral("私人微博"), this);
    FSend = new QPushButton(QStringLiteral("发送"), this);
    FSend->setAutoDefault(false);
    FCancel = new QPushButton(QStringLiteral("取消"), this);
    FCancel->setAutoDefault(false);
    connect(FSend, &QPushButton::clicked, this, &TfrmSendWeibo::Send);
    connect(FCancel, &QPushButton::clicked, this, &TfrmSendWeibo::close);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(FOfficial);
    bottomRow->addWidget(FPersonal);
    bottomRow->addStretch();
    bottomRow->addWidget(FSend);
    bottomRow->addWidget(FCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);
    layout->addLayout(titleRow);
    layout->addWidget(contentGroup, 1);
    layout->addLayout(pictureRow);
    layout->addLayout(bottomRow);

    // An agent without teaching rights speaks for himself only.
    const TMeInfo& me = FClient.MeInfo;
    if (me.UserType == 4 && !me.IBTeach)
        FOfficial->hide();

    setTabOrder(FContent, FPicture);
    FContent->setFocus();
}

void TfrmSendWeibo::ChoosePicture() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("选择图片"), QFileInfo(FPicture->text().trimmed()).absolutePath(),
        QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png *.gif)"));
    if (!path.isEmpty())
        FPicture->setText(path);
}

QString TfrmSendWeibo::Body() const {
    const TMeInfo& me = FClient.MeInfo;
    return WeiboTexts::Body(me.UserType, FWebSiteRoot, me.UserId, FContent->toPlainText());
}

QString TfrmSendWeibo::Tag() const {
    return WeiboTexts::Tag(FCategory->currentText());
}

QString TfrmSendWeibo::PersonalText() const {
    return WeiboTexts::PersonalText(Tag(), Body());
}

QString TfrmSendWeibo::OfficialText() const {
    const TMeInfo& me = FClient.MeInfo;
    return WeiboTexts::OfficialText(me.UserType, me.NickName, Tag(), Body());
}

void TfrmSendWeibo::Send() {
    if (!FSend->isEnabled())
        return;
    if (IsBlank(FContent->toPlainText())) {
        TMessageBoxService::OpenError(this, QStringLiteral("微博内容不能为空！"));
        return;
    }
    TRun run;
    run.Personal = FPersonal->isChecked();
    run.Official = FOfficial->isChecked() && !FOfficial->isHidden();
    if (!run.Personal && !run.Official) {
        TMessageBoxService::OpenError(this, QStringLiteral("请选择需要发送的微博！"));
        return;
    }
    FPersonalText = PersonalText();
    FOfficialText = OfficialText();
    // The service counts the tag and the link too.
    if ((run.Personal && !WeiboTexts::Fits(FPersonalText)) ||
        (run.Official && !WeiboTexts::Fits(FOfficialText))) {
        TMessageBoxService::OpenError(this, TooLongText());
        return;
    }
    const QString picture = FPicture->text().trimmed();
    FPictureFile = !picture.isEmpty() && QFileInfo(picture).isFile() ? picture : QString();
    FRun = run;
    FSend->setEnabled(false);
    RunPersonal();
}

void TfrmSendWeibo::RunPersonal() {
    if (!FRun.Personal) {
        RunOfficial();
        return;
    }
    const TMeInfo& me = FClient.MeInfo;
    if (!IsBlank(me.oauth_token) || !IsBlank(me.oauth_token_secret)) {
        PostPersonal();
        return;
    }
    QPointer<TfrmSendWeibo> guard(this);
    TMessageBoxService::Open(this,
                             TMessageBoxRequest{QStringLiteral("提示"), Question,
                                                QMessageBox::Critical,
                                                QMessageBox::Yes | QMessageBox::No},
                             [guard](QMessageBox::StandardButton answer) {
                                 if (!guard)
                                     return;
                                 if (answer != QMessageBox::Yes) {
                                     guard->FRun.PersonalOutcome = TOutcome::Declined;
                                     guard->RunOfficial();
                                     return;
                                 }
                                 guard->FCommands.Authorize([guard](bool ok) {
                                     if (!guard)
                                         return;
                                     if (ok) {
                                         guard->PostPersonal();
                                     } else {
                                         guard->FRun.PersonalOutcome = TOutcome::Failed;
                                         guard->RunOfficial();
                                     }
                                 });
                             });
}

void TfrmSendWeibo::PostPersonal() {
    QPointer<TfrmSendWeibo> guard(this);
    const bool started = FCommands.PostToTeacher(FPersonalText, FPictureFile, [guard](bool ok) {
        if (!guard)
            return;
        guard->FRun.PersonalOutcome = ok ? TOutcome::Sent : TOutcome::Failed;
        guard->RunOfficial();
    });
    if (!started) {
        // Only one of the two personal values was known: nothing to post with.
        FRun.PersonalOutcome = TOutcome::Failed;
        RunOfficial();
    }
}

void TfrmSendWeibo::RunOfficial() {
    if (!FRun.Official) {
        Finish();
        return;
    }
    QPointer<TfrmSendWeibo> guard(this);
    const bool started = FCommands.PostToOfficial(FOfficialText, FPictureFile, [guard](bool ok) {
        if (!guard)
            return;
        guard->FRun.OfficialOutcome = ok ? TOutcome::Sent : TOutcome::Failed;
        guard->Finish();
    });
    if (!started) {
        FRun.OfficialOutcome = TOutcome::Failed;
        Finish();
    }
}

void TfrmSendWeibo::Finish() {
    FSend->setEnabled(true);
    // A retry must not post the same text twice to an account that has it.
    if (FRun.PersonalOutcome == TOutcome::Sent)
        FPersonal->setChecked(false);
    if (FRun.OfficialOutcome == TOutcome::Sent)
        FOfficial->setChecked(false);
    const bool failed =
        FRun.PersonalOutcome == TOutcome::Failed || FRun.OfficialOutcome == TOutcome::Failed;
    const bool sent =
        FRun.PersonalOutcome == TOutcome::Sent || FRun.OfficialOutcome == TOutcome::Sent;
    if (sent && !failed)
        accept();
}
