#include "frmTalk.h"

#include <FontColorDialog.h>
#include <LaterFeature.h>
#include <MessageBoxService.h>
#include <MessageHtml.h>
#include <MessagePane.h>
#include <PathInfo.h>
#include <PictureFileFilters.h>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QSplitter>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <TalkReceive.h>
#include <UserOption.h>
#include <ZelAppClient.h>
#include <utility>

namespace {

constexpr int HeadSize = 25;

TFontDescriptor Descriptor(const QFont& font, const QColor& color) {
    TFontDescriptor d;
    d.Name = font.family();
    d.Size = font.pointSize() > 0 ? font.pointSize() : 12;
    d.Color = color.red() | (color.green() << 8) | (color.blue() << 16);
    d.Bold = font.bold();
    d.Italic = font.italic();
    d.Underline = font.underline();
    return d;
}

} // namespace

TfrmTalk::TfrmTalk(TZelAppClient& client, const QString& toUserId, const TTalkFeatures& features,
                   QWidget* parent)
    : QWidget(parent, Qt::Window), FClient(client), FFeatures(features) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("交谈窗口"));
    BuildWidgets();
    ApplyFeatures();
    resize(411, 448);
    SetToUserID(toUserId);
}

TfrmTalk::~TfrmTalk() = default;

QToolButton* TfrmTalk::AddButton(const QString& caption, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setObjectName(caption);
    b->setAutoRaise(true);
    b->setFixedHeight(24);
    b->setProperty("hint", caption);
    b->setToolTip(caption);
    FButtons << b;
    return b;
}

QToolButton* TfrmTalk::Button(const QString& caption) const {
    for (QToolButton* b : FButtons)
        if (b->objectName() == caption)
            return b;
    return nullptr;
}

void TfrmTalk::BuildWidgets() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(3);

    auto* top = new QHBoxLayout;
    FHead = new QLabel(this);
    FHead->setFixedSize(HeadSize, HeadSize);
    FHead->setScaledContents(true);
    FNameLabel = new QLabel(QStringLiteral("对方昵称"), this);
    FNameLabel->setTextFormat(Qt::PlainText);
    top->addWidget(FHead);
    top->addWidget(FNameLabel, 1);
    root->addLayout(top);

    FSplitter = new QSplitter(Qt::Vertical, this);
    FPane = new TMessagePane(FSplitter);
    FInput = new QTextEdit(FSplitter);
    FInput->setAcceptRichText(false);
    FInput->installEventFilter(this);
    FSplitter->addWidget(FPane);
    FSplitter->addWidget(FInput);
    FSplitter->setStretchFactor(0, 3);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setSizes({300, 100});
    root->addWidget(FSplitter, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(1);
    connect(AddButton(QStringLiteral("字体设置"), this), &QToolButton::clicked, this,
            &TfrmTalk::ChooseFont);
    QToolButton* face = AddButton(QStringLiteral("发送表情"), this);
    connect(face, &QToolButton::clicked, this, [this, face] {
        if (FFeatures.PickEmoticon)
            FFeatures.PickEmoticon(face, FInput);
    });
    connect(AddButton(QStringLiteral("选择图片"), this), &QToolButton::clicked, this,
            &TfrmTalk::PickPictureFile);
    connect(AddButton(QStringLiteral("屏幕截图"), this), &QToolButton::clicked, this,
            &TfrmTalk::StartCapture);
    QToolButton* captureMenu = AddButton(QStringLiteral("截图方式"), this);
    captureMenu->setText(QStringLiteral("↓"));
    connect(AddButton(QStringLiteral("清屏"), this), &QToolButton::clicked, this, &TfrmTalk::Clear);
    for (QToolButton* b : FButtons)
        bottom->addWidget(b);
    bottom->addStretch(1);
    QToolButton* send = AddButton(QStringLiteral("发送"), this);
    send->setAutoRaise(false);
    send->setMinimumWidth(56);
    connect(send, &QToolButton::clicked, this, &TfrmTalk::Send);
    QToolButton* sendMenu = AddButton(QStringLiteral("发送方式"), this);
    sendMenu->setText(QStringLiteral("↓"));
    bottom->addWidget(send);
    bottom->addWidget(sendMenu);
    root->addLayout(bottom);

    FCaptureMenu = new QMenu(this);
    auto* captureGroup = new QActionGroup(FCaptureMenu);
    mnNotHide = FCaptureMenu->addAction(QStringLiteral("不隐藏当前窗口"));
    mnHide = FCaptureMenu->addAction(QStringLiteral("隐藏当前窗口"));
    FSendMenu = new QMenu(this);
    auto* sendGroup = new QActionGroup(FSendMenu);
    mnEnter = FSendMenu->addAction(QStringLiteral("按Enter发送"));
    mnCtrlEnter = FSendMenu->addAction(QStringLiteral("按Ctrl+Enter发送"));
    for (QAction* a : {mnNotHide, mnHide})
        a->setCheckable(true), captureGroup->addAction(a);
    for (QAction* a : {mnEnter, mnCtrlEnter})
        a->setCheckable(true), sendGroup->addAction(a);
    mnNotHide->setChecked(true);
    mnCtrlEnter->setChecked(true);
    // The user's choice holds for every talk window and the next session.
    if (!FClient.MeInfo.UserId.isEmpty())
        SetSendKeyIsEnter(TUserOption(FClient.MeInfo.UserId).ImSendKeyIsEnter());
    connect(sendGroup, &QActionGroup::triggered, this, [this] {
        if (!FClient.MeInfo.UserId.isEmpty())
            TUserOption(FClient.MeInfo.UserId).SetImSendKeyIsEnter(SendKeyIsEnter());
    });
    // The narrow buttons open their menus where the mouse is.
    connect(captureMenu, &QToolButton::clicked, this,
            [this] { FCaptureMenu->popup(QCursor::pos()); });
    connect(sendMenu, &QToolButton::clicked, this, [this] { FSendMenu->popup(QCursor::pos()); });
}

void TfrmTalk::ApplyFeatures() {
    const auto mark = [this](const QString& caption, bool available) {
        if (!available)
            MarkLaterFeature(Button(caption));
    };
    mark(QStringLiteral("发送表情"), bool(FFeatures.PickEmoticon));
    // A picture nobody uploads would stay a waiting picture for the
    // contact forever.
    mark(QStringLiteral("选择图片"), bool(FFeatures.Upload));
    mark(QStringLiteral("屏幕截图"), FFeatures.Upload && FFeatures.Capture);
    mark(QStringLiteral("截图方式"), FFeatures.Upload && FFeatures.Capture);
}

void TfrmTalk::SetToUserID(const QString& userId) {
    FToUserID = userId;
    RefreshContact();
}

const TMeInfo* TfrmTalk::ToUserInfo() const {
    return FClient.FindFriendInfoByID(FToUserID);
}

void TfrmTalk::RefreshContact() {
    if (const TMeInfo* c = ToUserInfo()) {
        FNameLabel->setText(c->NickName + QLatin1Char('[') + c->UserId + QLatin1Char(']'));
        setWindowTitle(QStringLiteral("与 ") + c->NickName + QStringLiteral(" 交谈中"));
    } else if (!FToUserID.isEmpty()) {
        // Someone outside the contact list: the ID is all there is.
        FNameLabel->setText(QLatin1Char('[') + FToUserID + QLatin1Char(']'));
        setWindowTitle(QStringLiteral("与 ") + FToUserID + QStringLiteral(" 交谈中"));
    }
    UpdateUserHead();
}

void TfrmTalk::UpdateUserHead() {
    const TMeInfo* c = ToUserInfo();
    const QString file = PathInfo().GetHeadFile(c ? c->Sex : 0, c && c->IsOnline);
    FHeadFile = file;
    QPixmap pixmap;
    if (QFileInfo::exists(file) && pixmap.load(file))
        FHead->setPixmap(pixmap);
    else
        FHead->clear();
}

void TfrmTalk::AddMessage(const TMessageItem& item) {
    // A malformed font from a peer must not cost the message.
    const QString html = MakeMessageHtml(0, false, item.FromNickName, item.CreateDate, item.Content,
                                         UsableFontText(item.FontString));
    // A burst of messages (a backlog after a reconnect, a chatty peer) goes
    // into the pane as one edit at the end of this event-loop turn: one
    // insert and layout per message would cost most of the time.
    FPending << html;
    if (FPending.size() == 1)
        QTimer::singleShot(0, this, &TfrmTalk::FlushMessages);
}

void TfrmTalk::FlushMessages() {
    if (FPending.isEmpty())
        return;
    const QStringList fragments = std::exchange(FPending, {});
    FPane->AppendHtmlBurst(fragments);
    FPane->ScrollToEnd();
}

void TfrmTalk::LoadCustomImage(const QString& md5FileName) {
    FlushMessages();
    if (FPane->LoadCustomImage(PictureId(md5FileName), FClient.ImageWebRoot() + md5FileName))
        FPane->ScrollToEnd();
}

void TfrmTalk::SetImFont(const QFont& font, const QColor& color) {
    FInput->setFont(font);
    QPalette p = FInput->palette();
    p.setColor(QPalette::Text, color);
    FInput->setPalette(p);
}

QFont TfrmTalk::ImFont() const {
    return FInput->font();
}
QColor TfrmTalk::ImColor() const {
    return FInput->palette().color(QPalette::Text);
}

void TfrmTalk::ChooseFont() {
    auto* dlg = new TFontColorDialog(ImFont(), ImColor(), this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    connect(dlg, &QDialog::accepted, this, [this, dlg] {
        SetImFont(dlg->SelectedFont(), dlg->SelectedColor());
        emit ImFontChosen(dlg->SelectedFont(), dlg->SelectedColor());
    });
    dlg->open();
}

void TfrmTalk::Send() {
    const QString text = FInput->toPlainText();
    const TTalkRefusal refusal = CheckTalkSend(text, ToUserInfo(), FClient.MeInfo.UserType);
    if (refusal == TTalkRefusal::Empty) {
        FInput->setFocus();
        return;
    }
    if (refusal != TTalkRefusal::None) {
        TMessageBoxService::OpenInfo(this, TalkRefusalText(refusal));
        return;
    }
    TTalkDraft draft;
    draft.From = FClient.MeInfo;
    draft.ToUserID = FToUserID;
    draft.ToDeptid = ToUserInfo()->Deptid;
    draft.Text = text;
    draft.Font = Descriptor(ImFont(), ImColor());
    const TTalkOutcome out = BuildTalkMessage(draft, FPictures);
    if (FFeatures.Upload)
        for (const TTalkUpload& u : out.Uploads)
            FFeatures.Upload(FToUserID, u);
    FClient.SendIMMessage(out.Item);
    FInput->clear();
    FPictures.Clear();
}

void TfrmTalk::InsertPicture(const TImageItem& item) {
    FPictures.Add(item);
    FInput->insertPlainText(ImgTag(item.Md5));
}

void TfrmTalk::PickPictureFile() {
    auto* dlg = new QFileDialog(this, QString(), QString(),
                                PictureFileFilters().join(QStringLiteral(";;")));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setFileMode(QFileDialog::ExistingFile);
    connect(dlg, &QFileDialog::fileSelected, this, [this](const QString& file) {
        if (const auto item = MakeImageItem(file))
            InsertPicture(*item);
    });
    dlg->open();
}

void TfrmTalk::StartCapture() {
    if (!FFeatures.Capture)
        return;
    FNowWindowState = windowState();
    QPointer<TfrmTalk> self(this);
    FFeatures.Capture(this, HideOnCapture(), [self](std::optional<TImageItem> item, bool hidden) {
        if (!self)
            return;
        if (item)
            self->InsertPicture(*item);
        if (hidden) {
            self->setWindowState(self->FNowWindowState);
            self->show();
            self->update();
        }
    });
}

void TfrmTalk::Clear() {
    // The local history keeps everything; only the pane empties.
    FPending.clear();
    FPane->ClearPane();
}

bool TfrmTalk::SendKeyIsEnter() const {
    return mnEnter->isChecked();
}
void TfrmTalk::SetSendKeyIsEnter(bool enter) {
    (enter ? mnEnter : mnCtrlEnter)->setChecked(true);
}
bool TfrmTalk::HideOnCapture() const {
    return mnHide->isChecked();
}

bool TfrmTalk::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FInput || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    if (ctrl && key->key() == Qt::Key_A) {
        FInput->selectAll();
        return true;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QWidget::eventFilter(watched, event);
    if (SendKeyIsEnter() ? !ctrl : ctrl) {
        Send();
        return true;
    }
    if (ctrl) { // Ctrl+Enter while Enter sends: a line break
        FInput->insertPlainText(QStringLiteral("\n"));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
