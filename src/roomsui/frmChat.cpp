#include "frmChat.h"

#include "AppSettings.h"
#include "CodePage.h"
#include "DataManage.h"
#include "ExternalPrograms.h"
#include "FontColorDialog.h"
#include "HistoryType.h"
#include "LaterFeature.h"
#include "ListMembership.h"
#include "Log.h"
#include "MessageBoxService.h"
#include "MessageHtml.h"
#include "MessagePane.h"
#include "NoticePage.h"
#include "PathInfo.h"
#include "RoomMemberList.h"
#include "RoomWindowRules.h"
#include "UserOption.h"
#include "Utilities.h"
#include "ViewHistory.h"
#include "ZelAppClient.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int MaxMessageChars = 500;
constexpr const char* HintProperty = "lumoraHint";
constexpr int MaxInstructionChars = 200;
constexpr int MaxNoticeChars = 200;
// An expert page larger than this is not a profile; it is cut off.
constexpr qint64 MaxExpertPageBytes = 512 * 1024;

QColor ColorFromRef(int c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
int ColorToRef(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

TFontDescriptor Descriptor(const QFont& font, const QColor& color) {
    TFontDescriptor d;
    d.Name = font.family();
    d.Size = font.pointSize() > 0 ? font.pointSize() : 12;
    d.Color = ColorToRef(color);
    d.Bold = font.bold();
    d.Italic = font.italic();
    d.Underline = font.underline();
    return d;
}

// A stored font as the user left it: his styles, a bold turned off
// included (an instruction font stored without bold stays plain).
QFont FontFromSetting(const TFontSetting& s, const QFont& designFont) {
    QFont f = designFont;
    f.setFamily(s.Name);
    f.setPointSize(s.Size > 0 ? s.Size : 12);
    f.setBold(s.Bold);
    f.setItalic(s.Italic);
    f.setUnderline(s.Underline);
    return f;
}

TFontSetting SettingFromFont(const QFont& f, const QColor& color) {
    TFontSetting s;
    s.Name = f.family();
    s.Size = f.pointSize() > 0 ? f.pointSize() : 12;
    s.Color = ColorToRef(color);
    s.Bold = f.bold();
    s.Italic = f.italic();
    s.Underline = f.underline();
    return s;
}

QColor EditorColor(const QTextEdit* editor) {
    return editor->palette().color(QPalette::Text);
}

// Keeps an editor's text within its length, as the original edit controls did.
void LimitLength(QTextEdit* editor, int maxChars) {
    QObject::connect(editor, &QTextEdit::textChanged, editor, [editor, maxChars] {
        const QString text = editor->toPlainText();
        if (text.size() <= maxChars)
            return;
        QSignalBlocker block(editor);
        editor->setPlainText(text.left(maxChars));
        editor->moveCursor(QTextCursor::End);
    });
}

QTextEdit* MakeEditor(QWidget* parent, int maxChars) {
    auto* e = new QTextEdit(parent);
    e->setAcceptRichText(false);
    LimitLength(e, maxChars);
    return e;
}

QToolButton* MakeToolButton(QWidget* parent, const QString& text, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setProperty(HintProperty, hint); // back when a later feature arrives
    b->setAutoRaise(true);
    return b;
}

QGroupBox* MakeGroup(const QString& title, QWidget* content, QWidget* parent) {
    auto* g = new QGroupBox(title, parent);
    auto* l = new QVBoxLayout(g);
    l->setContentsMargins(2, 2, 2, 2);
    if (content)
        l->addWidget(content);
    return g;
}

} // namespace

TfrmChat::TfrmChat(TZelAppClient* client, TDataManage* history, QWidget* parent)
    : QWidget(parent), FClient(client), FHistory(history),
      FMembers(std::make_unique<TRoomMemberList>()) {
    BuildUi();
    BuildMenus();
    SetDateCaptions();
    ApplyModules();
    ApplyLaterFeatures();
    SetIsCreateUserOnline(false);
    // Drawing the expert-state line above is no sign that the expert is
    // offline: a member follows the music only once the expert's player
    // state arrives or the expert is seen offline.
    FIsMusicReady = false;
}

TfrmChat::~TfrmChat() {
    StopTeachPlugin();
    SaveRoomConfig();
}

void TfrmChat::BuildUi() {
    WebPublic = new TMessagePane(this);
    WebAlone = new TMessagePane(this);
    WebZhilin = new TMessagePane(this);
    WebZhilin->SetInstructionPane(true);
    WebNotice = new TMessagePane(this);
    WebZhuanJia = new TMessagePane(this);
    // The message panes keep showing the newest item while a picture in it
    // takes its size, unless the user scrolled away from the end.
    for (TMessagePane* pane : {WebPublic, WebAlone, WebZhilin})
        pane->SetFollowsEnd(true);
    // The expert's page is a 128-pixel photo in a column hardly wider: no
    // scroll bars, as the service's pages expect.
    WebZhuanJia->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    WebZhuanJia->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Left column: public and one-to-one panes above the input group.
    GbPublic = MakeGroup(QStringLiteral("公共交流区"), WebPublic, this);
    GbAlone = MakeGroup(QStringLiteral("一对一互动区"), WebAlone, this);
    auto* paneSplit = new QSplitter(Qt::Vertical, this);
    paneSplit->addWidget(GbPublic);
    paneSplit->addWidget(GbAlone);
    paneSplit->setStretchFactor(0, 3);
    paneSplit->setStretchFactor(1, 1);

    MmoMesContent = MakeEditor(this, MaxMessageChars);
    MmoMesContent->installEventFilter(this);
    BtnMesFont = MakeToolButton(this, QStringLiteral("字体"), QStringLiteral("字体设置"));
    BtnMesFace = MakeToolButton(this, QStringLiteral("表情"), QStringLiteral("发送表情"));
    BtnOPenImg = MakeToolButton(this, QStringLiteral("图片"), QStringLiteral("选择图片"));
    BtnCutScreen = MakeToolButton(this, QStringLiteral("截图"), QStringLiteral("屏幕截图"));
    BtnCutScreenMenu = MakeToolButton(this, QStringLiteral("↓"), QString());
    BtnMusic = MakeToolButton(this, QStringLiteral("音乐"), QStringLiteral("背景音乐"));
    CbMesWeibo = new QCheckBox(QStringLiteral("微博"), this);
    CbMesWeibo->setVisible(false);
    BtnClearScreen = MakeToolButton(this, QStringLiteral("记录"), QString());
    CbbUserList = new QComboBox(this);
    CbbUserList->setMinimumWidth(100);
    CbbUserList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CbbUserList->setMinimumContentsLength(8);
    CbbUserList->addItem(QStringLiteral("所有用户"));
    BtnSendMes = new QPushButton(QStringLiteral("发送"), this);
    BtnSendkeyPopup = MakeToolButton(this, QStringLiteral("↓"), QString());
    auto* toolRow = new QHBoxLayout;
    toolRow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {static_cast<QWidget*>(BtnMesFont), static_cast<QWidget*>(BtnMesFace),
                       static_cast<QWidget*>(BtnOPenImg), static_cast<QWidget*>(BtnCutScreen),
                       static_cast<QWidget*>(BtnCutScreenMenu), static_cast<QWidget*>(BtnMusic),
                       static_cast<QWidget*>(CbMesWeibo)})
        toolRow->addWidget(w);
    toolRow->addStretch();
    toolRow->addWidget(BtnClearScreen);
    // The recipient and the send buttons on a row of their own, so the room
    // fits a 1024-pixel screen beside the contacts.
    auto* sendRow = new QHBoxLayout;
    sendRow->setContentsMargins(0, 0, 0, 0);
    sendRow->addStretch();
    sendRow->addWidget(CbbUserList);
    sendRow->addWidget(BtnSendMes);
    sendRow->addWidget(BtnSendkeyPopup);
    gbInputMes = new QGroupBox(this);
    auto* inputLayout = new QVBoxLayout(gbInputMes);
    inputLayout->setContentsMargins(2, 2, 2, 2);
    inputLayout->addWidget(MmoMesContent);
    inputLayout->addLayout(toolRow);
    inputLayout->addLayout(sendRow);

    auto* leftSplit = new QSplitter(Qt::Vertical, this);
    leftSplit->addWidget(paneSplit);
    leftSplit->addWidget(gbInputMes);
    leftSplit->setStretchFactor(0, 3);
    leftSplit->setStretchFactor(1, 1);
    PanelSV = new QWidget(this);
    PanelSV->setFixedHeight(25);
    PanelSV->setVisible(false);
    PanelSVHost = new QWidget(PanelSV);
    // Only this child becomes a native window when the plug-in asks for its
    // handle: a native strip would make every ancestor native, and the main
    // window, which also holds the web pages (drawn through OpenGL), then
    // stops repainting.
    PanelSVHost->setAttribute(Qt::WA_DontCreateNativeAncestors);
    auto* svLayout = new QVBoxLayout(PanelSV);
    svLayout->setContentsMargins(0, 0, 0, 0);
    svLayout->addWidget(PanelSVHost);
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(leftSplit);
    leftLayout->addWidget(PanelSV);

    // Right column: the instruction group above the user list, the expert
    // profile, the notice and the expert-state line.
    FXHint = new QLabel(QStringLiteral("此实验室内容为专家个人观点，仅供参考    "), this);
    FXHint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont hintFont = FXHint->font();
    hintFont.setBold(true);
    FXHint->setFont(hintFont);
    FXHint->setVisible(false);
    MmoZhiLin = MakeEditor(this, MaxInstructionChars);
    MmoZhiLin->installEventFilter(this);
    MmoZhiLin->setMaximumHeight(60);
    BtnZhiLinFont = new QPushButton(QStringLiteral("字体设置"), this);
    BtnCreateZhiLin = new QPushButton(QStringLiteral("创建指令"), this);
    rzbtbtnClear = new QPushButton(QStringLiteral("清除指令"), this);
    CbCmdWeibo = new QCheckBox(QStringLiteral("微博"), this);
    CbCmdWeibo->setChecked(true);
    CbCmdWeibo->setVisible(false);
    BtnSendCmd = new QPushButton(QStringLiteral("发送指令"), this);
    PlZhiLin = new QWidget(this);
    auto* cmdLayout = new QVBoxLayout(PlZhiLin);
    cmdLayout->setContentsMargins(0, 0, 0, 0);
    auto* cmdTop = new QHBoxLayout;
    cmdTop->addWidget(new QLabel(QStringLiteral("交易指令："), PlZhiLin));
    cmdTop->addWidget(MmoZhiLin, 1);
    // The send button beside the editor keeps the button row short enough
    // for the room to fit a 1024-pixel screen beside the contacts.
    cmdTop->addWidget(BtnSendCmd, 0, Qt::AlignBottom);
    auto* cmdButtons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(BtnZhiLinFont), static_cast<QWidget*>(BtnCreateZhiLin),
                       static_cast<QWidget*>(rzbtbtnClear), static_cast<QWidget*>(CbCmdWeibo)})
        cmdButtons->addWidget(w);
    cmdButtons->addStretch();
    cmdLayout->addLayout(cmdTop);
    cmdLayout->addLayout(cmdButtons);
    GbZhilin = new QGroupBox(this);
    auto* zlLayout = new QVBoxLayout(GbZhilin);
    zlLayout->setContentsMargins(2, 2, 2, 2);
    zlLayout->addWidget(WebZhilin, 1);
    zlLayout->addWidget(FXHint);
    zlLayout->addWidget(PlZhiLin);

    ListViewUser = new QListWidget(this);
    ListViewUser->setContextMenuPolicy(Qt::CustomContextMenu);
    ListViewUser->setIconSize(QSize(16, 16));
    GbUserList = MakeGroup(QStringLiteral("在线人员列表"), ListViewUser, this);
    GbZhuanJiaZl = MakeGroup(QStringLiteral("专家资料"), WebZhuanJia, this);
    FLeftBottom = new QWidget(this);
    auto* lbLayout = new QVBoxLayout(FLeftBottom);
    lbLayout->setContentsMargins(0, 0, 0, 0);
    lbLayout->addWidget(GbUserList);
    lbLayout->addWidget(GbZhuanJiaZl);
    FLeftBottom->setFixedWidth(kUserColumnWidth);

    GbKehuNotice = MakeGroup(QStringLiteral("互动区最新公告"), WebNotice, this);
    MmRoomNotice = MakeEditor(this, MaxNoticeChars);
    MmRoomNotice->installEventFilter(this);
    BtnNoticeFont = new QPushButton(QStringLiteral("字体"), this);
    BtnSendNotice = new QPushButton(QStringLiteral("发送"), this);
    GbInputNotice = new QGroupBox(QStringLiteral("编写互动区公告"), this);
    auto* niLayout = new QVBoxLayout(GbInputNotice);
    niLayout->setContentsMargins(2, 2, 2, 2);
    niLayout->addWidget(MmRoomNotice);
    auto* niButtons = new QHBoxLayout;
    niButtons->addStretch();
    niButtons->addWidget(BtnNoticeFont);
    niButtons->addWidget(BtnSendNotice);
    niLayout->addLayout(niButtons);
    auto* rightBottomRight = new QWidget(this);
    auto* rbrLayout = new QVBoxLayout(rightBottomRight);
    rbrLayout->setContentsMargins(0, 0, 0, 0);
    rbrLayout->addWidget(GbInputNotice, 1);
    rbrLayout->addWidget(GbKehuNotice);

    FRightBottom = new QWidget(this);
    auto* rbLayout = new QHBoxLayout(FRightBottom);
    rbLayout->setContentsMargins(0, 0, 0, 0);
    rbLayout->addWidget(FLeftBottom);
    rbLayout->addWidget(rightBottomRight, 1);
    FRightBottom->setFixedHeight(280);

    chkSpjy = new QCheckBox(QStringLiteral("关联实盘交易"), this);
    chkSpjy->setVisible(false);
    PlZhuanJiaState = new QLabel(this);
    PlZhuanJiaState->setTextFormat(Qt::PlainText); // the nickname comes from a peer
    PlZhuanJiaState->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont stateFont(QStringLiteral("宋体"));
    stateFont.setPixelSize(14);
    stateFont.setBold(true);
    PlZhuanJiaState->setFont(stateFont);
    auto* stateRow = new QHBoxLayout;
    stateRow->addWidget(chkSpjy);
    stateRow->addWidget(PlZhuanJiaState, 1);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(GbZhilin, 1);
    rightLayout->addWidget(FRightBottom);
    rightLayout->addLayout(stateRow);

    FMainSplit = new QSplitter(Qt::Horizontal, this);
    FMainSplit->addWidget(left);
    FMainSplit->addWidget(right);
    FMainSplit->setStretchFactor(0, 1);
    FMainSplit->setStretchFactor(1, 1);
    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(2, 2, 2, 2);
    mainLayout->addWidget(FMainSplit);

    PlWait = new QLabel(QStringLiteral("正在连接......请稍候！"), this);
    PlWait->setAlignment(Qt::AlignCenter);
    PlWait->setStyleSheet(QStringLiteral("QLabel{color:red;background:#FFFFFF;border:1px solid "
                                         "#999999;padding:12px;}"));
    PlWait->adjustSize();
    PlWait->setVisible(false);
    NameControls();

    // Design-time fonts; the per-room settings replace them.
    const TFontSetting mesDefault = TUserOption::DefaultRoomFont(TRoomFontKind::Mes);
    const TFontSetting cmdDefault = TUserOption::DefaultRoomFont(TRoomFontKind::Cmd);
    const TFontSetting noticeDefault = TUserOption::DefaultRoomFont(TRoomFontKind::Notice);
    SetEditorFont(MmoMesContent, FontFromSetting(mesDefault, QFont()),
                  ColorFromRef(mesDefault.Color));
    SetEditorFont(MmoZhiLin, FontFromSetting(cmdDefault, QFont()), QColor(Qt::red));
    SetEditorFont(MmRoomNotice, FontFromSetting(noticeDefault, QFont()),
                  ColorFromRef(noticeDefault.Color));

    connect(BtnSendMes, &QPushButton::clicked, this, &TfrmChat::SendMessage);
    connect(BtnSendCmd, &QPushButton::clicked, this, &TfrmChat::SendInstruction);
    connect(BtnSendNotice, &QPushButton::clicked, this, &TfrmChat::SendRoomNotice);
    connect(BtnMesFont, &QToolButton::clicked, this, [this] { ChooseFont(MmoMesContent); });
    connect(BtnZhiLinFont, &QPushButton::clicked, this, [this] { ChooseFont(MmoZhiLin); });
    connect(BtnNoticeFont, &QPushButton::clicked, this, [this] { ChooseFont(MmRoomNotice); });
    connect(rzbtbtnClear, &QPushButton::clicked, this, [this] {
        HeyueStr.clear();
        MmoZhiLin->clear();
        MmoZhiLin->setReadOnly(false);
        MmoZhiLin->setFocus();
    });
    connect(BtnCreateZhiLin, &QPushButton::clicked, this, [this] {
        if (!FFeatures.InstructionComposer)
            return;
        QPointer<TfrmChat> self(this);
        FFeatures.InstructionComposer->Compose(this,
                                               [self](const QString& text, const QString& hidden) {
                                                   if (!self)
                                                       return;
                                                   self->MmoZhiLin->setPlainText(text);
                                                   self->HeyueStr = hidden;
                                                   self->MmoZhiLin->setFocus();
                                                   self->MmoZhiLin->setReadOnly(true);
                                               });
    });
    connect(BtnOPenImg, &QToolButton::clicked, this, [this] {
        if (!FFeatures.PictureSource)
            return;
        QPointer<TfrmChat> self(this);
        FFeatures.PictureSource->PickPicture(BtnOPenImg, [self](const TPendingPicture& p) {
            if (self)
                self->InsertImage(p);
        });
    });
    connect(BtnMesFace, &QToolButton::clicked, this, [this] {
        if (FFeatures.EmoticonPicker)
            FFeatures.EmoticonPicker->PickEmoticon(BtnMesFace, MmoMesContent);
    });
    connect(BtnCutScreen, &QToolButton::clicked, this, [this] {
        if (!FFeatures.ScreenCapture)
            return;
        QPointer<TfrmChat> self(this);
        FFeatures.ScreenCapture->Capture(mnHideMian->isChecked(), [self](const TPendingPicture& p) {
            if (self)
                self->InsertImage(p);
        });
    });
    connect(BtnMusic, &QToolButton::clicked, this, [this] {
        if (FFeatures.MusicControl)
            FFeatures.MusicControl->OpenMusic(this, FRoomID);
    });
    connect(CbbUserList, &QComboBox::activated, this, &TfrmChat::OnRecipientChanged);
    connect(ListViewUser, &QListWidget::itemClicked, this, &TfrmChat::OnUserListClicked);
    connect(ListViewUser, &QListWidget::itemDoubleClicked, this, &TfrmChat::OnUserListClicked);
    connect(ListViewUser, &QListWidget::customContextMenuRequested, this, &TfrmChat::ShowUserMenu);
}

// Controls keep their own names, so hosts and tests can find them.
void TfrmChat::NameControls() {
    const std::pair<QObject*, const char*> named[] = {
        {WebPublic, "WebPublic"},
        {WebAlone, "WebAlone"},
        {WebZhilin, "WebZhilin"},
        {WebNotice, "WebNotice"},
        {WebZhuanJia, "WebZhuanJia"},
        {GbPublic, "GbPublic"},
        {GbAlone, "GbAlone"},
        {gbInputMes, "gbInputMes"},
        {GbZhilin, "GbZhilin"},
        {GbUserList, "GbUserList"},
        {GbZhuanJiaZl, "GbZhuanJiaZl"},
        {GbKehuNotice, "GbKehuNotice"},
        {GbInputNotice, "GbInputNotice"},
        {PanelSV, "PanelSV"},
        {PanelSVHost, "PanelSVHost"},
        {PlZhiLin, "PlZhiLin"},
        {FXHint, "FXHint"},
        {PlWait, "PlWait"},
        {PlZhuanJiaState, "PlZhuanJiaState"},
        {chkSpjy, "chkSpjy"},
        {CbMesWeibo, "CbMesWeibo"},
        {CbCmdWeibo, "CbCmdWeibo"},
        {MmoMesContent, "MmoMesContent"},
        {MmoZhiLin, "MmoZhiLin"},
        {MmRoomNotice, "MmRoomNotice"},
        {ListViewUser, "ListViewUser"},
        {CbbUserList, "CbbUserList"},
        {BtnMesFont, "BtnMesFont"},
        {BtnMesFace, "BtnMesFace"},
        {BtnOPenImg, "BtnOPenImg"},
        {BtnCutScreen, "BtnCutScreen"},
        {BtnCutScreenMenu, "BtnCutScreenMenu"},
        {BtnMusic, "BtnMusic"},
        {BtnClearScreen, "BtnClearScreen"},
        {BtnSendMes, "BtnSendMes"},
        {BtnSendkeyPopup, "BtnSendkeyPopup"},
        {BtnZhiLinFont, "BtnZhiLinFont"},
        {BtnCreateZhiLin, "BtnCreateZhiLin"},
        {rzbtbtnClear, "rzbtbtnClear"},
        {BtnSendCmd, "BtnSendCmd"},
        {BtnNoticeFont, "BtnNoticeFont"},
        {BtnSendNotice, "BtnSendNotice"},
        {FRightBottom, "RightBottom"},
    };
    for (const auto& [object, name] : named)
        object->setObjectName(QLatin1String(name));
}

void TfrmChat::BuildMenus() {
    PpMenuSend = new QMenu(this);
    auto* sendKeys = new QActionGroup(PpMenuSend);
    mnEnter = PpMenuSend->addAction(QStringLiteral("按Enter发送"));
    mnCtrlEnter = PpMenuSend->addAction(QStringLiteral("按Ctrl+Enter发送"));
    for (QAction* a : {mnEnter, mnCtrlEnter}) {
        a->setCheckable(true);
        sendKeys->addAction(a);
    }
    mnCtrlEnter->setChecked(true);
    connect(BtnSendkeyPopup, &QToolButton::clicked, this,
            [this] { PpMenuSend->popup(QCursor::pos()); });

    PpUser = new QMenu(this);
    mnSetAssistant = PpUser->addAction(QStringLiteral("设为助理"));
    mnSetAssistant->setVisible(false);
    mnKick = PpUser->addAction(QStringLiteral("踢出互动区"));
    mnViewBackList = PpUser->addAction(QStringLiteral("查看黑名单"));
    mnViewAssistant = PpUser->addAction(QStringLiteral("查看助理列表"));
    mnSetAssistant->setObjectName(QStringLiteral("mnSetAssistant"));
    mnKick->setObjectName(QStringLiteral("mnKick"));
    mnViewBackList->setObjectName(QStringLiteral("mnViewBackList"));
    mnViewAssistant->setObjectName(QStringLiteral("mnViewAssistant"));
    const auto selectedId = [this]() -> QString {
        const int row = ListViewUser->currentRow();
        return row >= 0 && ListViewUser->currentItem() && ListViewUser->currentItem()->isSelected()
                   ? FMembers->At(row).UserId
                   : QString();
    };
    connect(mnSetAssistant, &QAction::triggered, this, [this, selectedId] {
        const QString id = selectedId();
        if (!id.isEmpty() && FClient)
            FClient->SetAssistant(FRoomID, id, FRoomdeptid);
    });
    connect(mnKick, &QAction::triggered, this, [this, selectedId] {
        const QString id = selectedId();
        if (!id.isEmpty() && FClient)
            FClient->KickUser(FRoomID, id, FRoomdeptid);
    });
    connect(mnViewBackList, &QAction::triggered, this,
            [this] { emit BackListRequested(FRoomID, FRoomdeptid, FBackList); });
    connect(mnViewAssistant, &QAction::triggered, this,
            [this] { emit AssistantListRequested(FRoomID, FRoomdeptid, FAssistantList); });

    PpMenuCutScreen = new QMenu(this);
    auto* hideGroup = new QActionGroup(PpMenuCutScreen);
    mnNotHideMian = PpMenuCutScreen->addAction(QStringLiteral("不隐藏当前窗口"));
    mnHideMian = PpMenuCutScreen->addAction(QStringLiteral("隐藏当前窗口"));
    for (QAction* a : {mnNotHideMian, mnHideMian}) {
        a->setCheckable(true);
        hideGroup->addAction(a);
    }
    mnNotHideMian->setChecked(true);
    connect(BtnCutScreenMenu, &QToolButton::clicked, this,
            [this] { PpMenuCutScreen->popup(QCursor::pos()); });

    PpMenuHistory = new QMenu(this);
    QMenu* history = PpMenuHistory->addMenu(QStringLiteral("历史记录"));
    QMenu* clear = PpMenuHistory->addMenu(QStringLiteral("清屏"));
    const struct {
        const char16_t* Caption;
        int Type;
        TMessagePane* Pane;
        const char* HistoryName;
        const char* ClearName;
    } families[] = {{u"公共交流区", HT_PubMes, WebPublic, "mnPubHistory", "mnPubClear"},
                    {u"一对一互动区", HT_AloneMes, WebAlone, "mnAloneHistory", "mnAloneClear"},
                    {u"交易指导", HT_ZhiLin, WebZhilin, "mnZhilinHistory", "mnZhilinClear"}};
    for (const auto& f : families) {
        const int type = f.Type;
        TMessagePane* pane = f.Pane;
        history->addAction(QString::fromUtf16(f.Caption), this, [this, type] { ShowHistory(type); })
            ->setObjectName(QLatin1String(f.HistoryName));
        clear->addAction(QString::fromUtf16(f.Caption), this, [this, pane] { ClearPane(pane); })
            ->setObjectName(QLatin1String(f.ClearName));
    }
    connect(BtnClearScreen, &QToolButton::clicked, this,
            [this] { PpMenuHistory->popup(QCursor::pos()); });
}

void TfrmChat::SetDateCaptions() {
    const QDate today = QDate::currentDate();
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    const QString weekday = GetWeekName(0, today);
    gbInputMes->setTitle(InputGroupCaption(date, weekday));
    GbZhilin->setTitle(InstructionGroupCaption(date, weekday));
}

void TfrmChat::ApplyModules() {
    if (!FClient)
        return;
    const QString modules = FClient->MeInfo.EnumModule;
    if (HasModule(QStringLiteral("80"), modules)) {
        chkSpjy->setVisible(true);
        chkSpjy->setChecked(true);
    }
    if (HasModule(QStringLiteral("90"), modules)) {
        CbMesWeibo->setVisible(true);
        CbCmdWeibo->setVisible(true);
    }
}

void TfrmChat::SetFeatures(const TRoomChatFeatures& features) {
    FFeatures = features;
    ApplyLaterFeatures();
}

void TfrmChat::ApplyLaterFeatures() {
    const auto mark = [this](QWidget* w, bool available) {
        if (available) {
            w->setEnabled(FControlsEnabled);
            w->setToolTip(w->property(HintProperty).toString());
            return;
        }
        MarkLaterFeature(w);
    };
    mark(BtnOPenImg, FFeatures.PictureSource && FFeatures.PictureUploader);
    mark(BtnMesFace, FFeatures.EmoticonPicker);
    mark(BtnCutScreen, FFeatures.ScreenCapture && FFeatures.PictureUploader);
    mark(BtnCutScreenMenu, FFeatures.ScreenCapture && FFeatures.PictureUploader);
    mark(BtnCreateZhiLin, FFeatures.InstructionComposer);
    mark(BtnMusic, FFeatures.MusicControl);
    mark(CbMesWeibo, FFeatures.MicroblogPoster);
    mark(CbCmdWeibo, FFeatures.MicroblogPoster);
    if (!FFeatures.MicroblogPoster) {
        CbMesWeibo->setChecked(false);
        CbCmdWeibo->setChecked(false);
    }
}

TRoomViewer TfrmChat::Viewer() const {
    TRoomViewer v;
    if (!FClient)
        return v;
    const TMeInfo& me = FClient->MeInfo;
    v.UserType = FUserType ? FUserType : me.UserType;
    v.IsAssistant = IsInBarList(FAssistantList, me.UserId);
    v.IBTeach = me.IBTeach;
    v.HasRealTrade = HasModule(QStringLiteral("80"), me.EnumModule);
    v.HasMicroblog = HasModule(QStringLiteral("90"), me.EnumModule);
    v.HasWeiboToken =
        !me.oauth_token.trimmed().isEmpty() && !me.oauth_token_secret.trimmed().isEmpty();
    v.CourseRunning = FRoomItem.IsHaveCourse();
    return v;
}

void TfrmChat::UpdateControl(int userType) {
    FUserType = userType;
    const TRoomWindowLayout l = RoomWindowLayout(Viewer());
    PlZhiLin->setVisible(l.InstructionComposer);
    GbUserList->setVisible(l.UserList);
    GbInputNotice->setVisible(l.NoticeComposer);
    // Under the composer the notice keeps its 150 pixels; alone it fills the area.
    GbKehuNotice->setMaximumHeight(l.NoticeComposer ? 150 : QWIDGETSIZE_MAX);
    GbZhuanJiaZl->setVisible(l.ExpertProfile);
    FXHint->setVisible(l.Disclaimer);
    FRightBottom->setFixedHeight(l.CompactRight ? 185 : 280);
    CbMesWeibo->setVisible(l.MesWeibo);
    CbCmdWeibo->setVisible(l.CmdWeibo);
    if (l.CmdWeiboChecked && FFeatures.MicroblogPoster)
        CbCmdWeibo->setChecked(true);
    BtnMusic->setVisible(false);
    if (l.MusicReadyAtStart)
        FIsMusicReady = true;
    FMembers->SetViewer(Viewer());
    FMembers->SetAssistantList(FAssistantList);
}

void TfrmChat::SetRoomItem(const TRoomItem& item) {
    FRoomItem = item;
    if (!FRoomItem.IsHaveCourse())
        return;
    const TRoomWindowLayout l = RoomWindowLayout(Viewer());
    BtnMusic->setVisible(l.MusicButton);
    PanelSV->setVisible(true);
    StartTeachPlugin();
}

void TfrmChat::StartTeachPlugin() {
    if (FTeachPlugin || !FClient)
        return;
    const QString configured = TAppSettings().TeachPluginProgram();
    const QString resolved = ResolveProgram(configured);
    const QString program = resolved.isEmpty() ? configured : resolved;
    const TMeInfo& me = FClient->MeInfo;
    // The plug-in draws into the strip's own window and talks to the room's
    // top-level window.
    PanelSVHost->setAttribute(Qt::WA_NativeWindow);
    const auto stripHandle = static_cast<quint64>(PanelSVHost->winId());
    const auto windowHandle = static_cast<quint64>(window()->winId());
    const QStringList args{TeachPluginArgument(FClient->Host(), me.UserId, me.NickName,
                                               me.UserType, stripHandle, windowHandle)};
    auto* process = new QProcess(this);
    FTeachPlugin = process;
    connect(process, &QProcess::errorOccurred, this,
            [this, process, configured, resolved](QProcess::ProcessError e) {
                if (e != QProcess::FailedToStart)
                    return;
                PanelSV->setVisible(false);
                process->deleteLater();
                // The user gets the fixed text; where the plug-in is to be
                // configured goes to the log.
                const TExternalProgram plugin{QStringLiteral("语音屏幕教学插件"),
                                              QStringLiteral("TeachPluginProgram"), configured};
                WriteLog(QStringLiteral("rooms"),
                         !resolved.isEmpty() ? ProgramFailedText(plugin)
                                             : ProgramNotFoundText(plugin));
                TMessageBoxService::OpenError(this, QStringLiteral("调用语音屏幕教学插件失败！"));
                emit TeachPluginFailed();
            });
    process->start(program, args);
}

void TfrmChat::StopTeachPlugin() {
    QProcess* process = FTeachPlugin.data();
    FTeachPlugin.clear();
    if (!process)
        return;
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // The plug-in gets a moment to leave on its own; the process object
    // outlives the window until it has.
    process->disconnect(this);
    process->setParent(nullptr);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->terminate();
    QTimer::singleShot(2000, process, [process] { process->kill(); });
}

void TfrmChat::SetRoomID(int id) {
    FRoomID = id;
    LoadRoomConfig();
}

void TfrmChat::SetCaption(const QString& roomName) {
    FRoomName = roomName;
    setWindowTitle(roomName);
}

void TfrmChat::SetNickName(const QString& nick) {
    FNickName = nick;
    PlZhuanJiaState->setText(ExpertStateText());
}

void TfrmChat::SetIsCreateUserOnline(bool online) {
    FIsCreateUserOnline = online;
    PlZhuanJiaState->setText(ExpertStateText());
    if (!online)
        FIsMusicReady = true;
}

QString TfrmChat::ExpertStateText() const {
    return ::ExpertStateText(FNickName, FIsCreateUserOnline);
}

bool TfrmChat::IsRealTradeLinked() const {
    // Shown for the module, not merely visible now: a room in a background
    // tab still links its instructions to the assistant.
    return !chkSpjy->isHidden() && chkSpjy->isChecked();
}

void TfrmChat::EnableAllControl(bool enabled) {
    FControlsEnabled = enabled;
    PlWait->setVisible(!enabled);
    if (!enabled) {
        CentreWaitPanel();
        PlWait->raise();
    }
    for (QWidget* w : findChildren<QWidget*>()) {
        // Open dialogs (fonts, history) are windows of their own.
        if (w == PlWait || w == PanelSV || w->window() != window())
            continue;
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QTextEdit*>(w) ||
            qobject_cast<QGroupBox*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QListWidget*>(w))
            w->setEnabled(enabled);
    }
    ApplyLaterFeatures();
    if (enabled) {
        IntWeb();
        ShowZhuanJiaWeb();
    }
}

void TfrmChat::CentreWaitPanel() {
    PlWait->move((width() - PlWait->width()) / 2, (height() - PlWait->height()) / 2);
}

void TfrmChat::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The waiting panel floats over the layout: it follows the middle.
    CentreWaitPanel();
}

void TfrmChat::IntWeb() {
    for (TMessagePane* pane : {WebPublic, WebAlone, WebZhilin, WebNotice})
        pane->ClearPane();
    WriteHtmlToBrowser(WebPublic, RoomGuideHtml(), true);
}

void TfrmChat::ShowZhuanJiaWeb() {
    if (!FClient || FCreateUser.isEmpty())
        return;
    const QUrl url(
        ExpertPageAddress(TAppSettings().ExpertPageServer(), FClient->FtpHost(), FCreateUser),
        QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return;
    auto* net = new QNetworkAccessManager(this);
    QNetworkReply* reply = net->get(QNetworkRequest(url));
    QPointer<TMessagePane> pane(WebZhuanJia);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 got, qint64) {
        if (got > MaxExpertPageBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, net, pane] {
        reply->deleteLater();
        net->deleteLater();
        if (!pane || reply->error() != QNetworkReply::NoError)
            return;
        const QByteArray body = reply->readAll().left(MaxExpertPageBytes);
        // The page says its own character set; without one it is in the
        // program's code page like every page of the service.
        // (Qt falls back to UTF-8 when it finds no declaration, hence the check.)
        const bool declared = body.startsWith("\xEF\xBB\xBF") || body.startsWith("\xFF\xFE") ||
                              body.startsWith("\xFE\xFF") ||
                              body.left(1024).toLower().contains("charset");
        QStringDecoder decoder = QStringDecoder::decoderForHtml(body);
        // The service's expert pages keep the photo and its link in the
        // head, the photo named relative to the page.
        pane->ShowPage(declared && decoder.isValid() ? decoder.decode(body)
                                                     : TCodePage().Decode(body),
                       reply->url());
    });
}

int TfrmChat::OnlineUserCount() const {
    return FMembers->Count();
}

void TfrmChat::UpdateUserCountCaption() {
    GbUserList->setTitle(MemberCountCaption(FMembers->Count()));
}

void TfrmChat::FitUserColumn(int rowWidth) {
    // Rows read nickname[ID]: the column widens until they show whole, up
    // to a bound, so that a peer's long nickname cannot squeeze the notice.
    // It keeps its width while members leave, until the list is rebuilt.
    FWidestUserRow = rowWidth < 0 ? 0 : std::max(FWidestUserRow, rowWidth);
    int width = kUserColumnWidth;
    if (FWidestUserRow > 0 && !GbUserList->isHidden()) {
        const QMargins group = GbUserList->layout()->contentsMargins();
        const int frame = GbUserList->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        const int chrome = 2 * ListViewUser->frameWidth() +
                           ListViewUser->verticalScrollBar()->sizeHint().width() + group.left() +
                           group.right() + 2 * frame;
        width = std::clamp(FWidestUserRow + chrome, kUserColumnWidth, kUserColumnMaxWidth);
    }
    if (FLeftBottom->minimumWidth() != width)
        FLeftBottom->setFixedWidth(width);
}

void TfrmChat::AddUserItem(const TMeInfo& user) {
    FMembers->SetAssistantList(FAssistantList);
    const auto result = FMembers->Add(user);
    if (result == TRoomMemberList::TAddResult::AlreadyListed)
        return;
    if (result == TRoomMemberList::TAddResult::Listed) {
        const int row = FMembers->Count() - 1;
        auto* item = new QListWidgetItem(FMembers->RowText(row));
        item->setIcon(QIcon(PathInfo().GetHeadFile(user.Sex, true)));
        item->setToolTip(item->text());
        ListViewUser->addItem(item);
        FitUserColumn(ListViewUser->sizeHintForIndex(ListViewUser->indexFromItem(item)).width());
        CbbUserList->addItem(FMembers->RecipientText(row));
        if (FMembers->ShowsCount())
            UpdateUserCountCaption();
    }
    if (!FCreateUser.isEmpty() && user.UserId.compare(FCreateUser, Qt::CaseInsensitive) == 0)
        SetIsCreateUserOnline(true);
}

void TfrmChat::DeleteUserItem(const QString& userId) {
    const int row = FMembers->Remove(userId);
    if (row >= 0) {
        // The recipient who left must not silently become another member:
        // the box falls back to everybody, as an emptied selection does.
        const bool wasRecipient = CbbUserList->currentIndex() == row + 1;
        delete ListViewUser->takeItem(row);
        CbbUserList->removeItem(row + 1);
        if (wasRecipient || CbbUserList->currentIndex() < 0) {
            CbbUserList->setCurrentIndex(0);
            OnRecipientChanged(0);
        }
    }
    UpdateUserCountCaption();
    if (!FCreateUser.isEmpty() && userId.compare(FCreateUser, Qt::CaseInsensitive) == 0)
        SetIsCreateUserOnline(false);
}

void TfrmChat::SetUserInfoList(const QString& json) {
    FUserInfoList = json;
    FMembers->Clear();
    ListViewUser->clear();
    FitUserColumn(-1);
    while (CbbUserList->count() > 1)
        CbbUserList->removeItem(CbbUserList->count() - 1);
    CbbUserList->setCurrentIndex(0);
    for (const TMeInfo& m : TRoomMemberList::ParseUserInfoList(json))
        AddUserItem(m);
}

QString TfrmChat::FindNickName(const QString& userId) const {
    return FMembers->FindNickName(userId);
}

void TfrmChat::OnRecipientChanged(int index) {
    if (index <= 0) {
        ListViewUser->clearSelection();
        ListViewUser->setCurrentRow(-1);
        return;
    }
    ListViewUser->setCurrentRow(index - 1);
}

void TfrmChat::OnUserListClicked() {
    QListWidgetItem* item = ListViewUser->currentItem();
    const int row = item && item->isSelected() ? ListViewUser->row(item) : -1;
    CbbUserList->setCurrentIndex(row + 1);
}

void TfrmChat::SelectRecipient(const QString& userId) {
    const int row = userId.isEmpty() ? -1 : FMembers->IndexOf(userId);
    CbbUserList->setCurrentIndex(row + 1);
    OnRecipientChanged(row + 1);
}

bool TfrmChat::PrepareUserMenu() {
    std::optional<TSelectedMember> selected;
    const int row = ListViewUser->currentRow();
    if (row >= 0 && ListViewUser->currentItem() && ListViewUser->currentItem()->isSelected()) {
        const TMeInfo& m = FMembers->At(row);
        selected = TSelectedMember{m.UserId, m.UserType, FMembers->IsAssistant(m.UserId)};
    }
    FMembers->SetAssistantList(FAssistantList);
    const TUserMenuState s =
        UserMenuState(Viewer(), FClient ? FClient->MeInfo.UserId : QString(), selected);
    if (!s.Opens)
        return false;
    const auto apply = [](QAction* a, const std::optional<bool>& v) {
        if (v)
            a->setVisible(*v);
    };
    apply(mnSetAssistant, s.SetAssistant);
    apply(mnKick, s.Kick);
    apply(mnViewBackList, s.ViewBackList);
    apply(mnViewAssistant, s.ViewAssistant);
    return true;
}

void TfrmChat::ShowUserMenu(const QPoint& pos) {
    if (PrepareUserMenu())
        PpUser->popup(ListViewUser->viewport()->mapToGlobal(pos));
}

void TfrmChat::WriteStrToWeb(TInfoType type, const QString& html) {
    switch (type) {
    case IT_PubMes:
    case IT_UserLogin:
    case IT_UserLogout:
        WriteHtmlToBrowser(WebPublic, html, true);
        break;
    case IT_AloneMes:
        WriteHtmlToBrowser(WebAlone, html, true);
        break;
    case IT_ZhiLin:
        WriteHtmlToBrowser(WebZhilin, html, true);
        break;
    case IT_Notice: {
        // The notice pane shows only the latest notice, kept as the user's
        // room notice page.
        const QString page =
            FClient ? WriteNoticePage(nkRoom, html, FClient->MeInfo.UserId) : QString();
        if (page.isEmpty() || !WebNotice->ShowHtmlFile(page)) {
            WebNotice->ClearPane();
            WriteHtmlToBrowser(WebNotice, html, false);
        }
        break;
    }
    }
}

void TfrmChat::LoadCustomImage(const QString& md5FileName) {
    const QString id = PictureId(md5FileName);
    const QString src = (FClient ? FClient->ImageWebRoot() : QString()) + md5FileName;
    // A pane at its end follows the picture once it has its size
    // (SetFollowsEnd); one the user scrolled up in stays where it is.
    for (TMessagePane* pane : {WebPublic, WebAlone})
        pane->LoadCustomImage(id, src);
}

void TfrmChat::ClearPane(TMessagePane* pane) {
    pane->ClearPane();
}

void TfrmChat::ShowHistory(int historyType) {
    if (!FHistory) {
        emit HistoryRequested(FRoomID, historyType);
        return;
    }
    QString user;
    if (historyType == HT_AloneMes && FClient)
        user = FClient->MeInfo.UserId;
    else if (historyType == HT_ZhiLin)
        user = FCreateUser;
    // Opened, not run modally: a frame may close this room while the viewer
    // is up, and the viewer, a child, then goes with it.
    auto* viewer = new TfrmViewHistory(*FHistory, this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->SetDeptID(FRoomdeptid);
    viewer->SetRoomID(FRoomID);
    viewer->SetFromUser(user);
    viewer->SetHistoryType(static_cast<THistoryType>(historyType));
    // The viewer is this window's child: it never outlives it.
    viewer->SetRoomNames([this](int roomId) {
        if (roomId == FRoomID)
            return FRoomName;
        return FRoomNames ? FRoomNames(roomId) : QString();
    });
    if (!viewer->ShowDataInfo()) {
        delete viewer;
        return;
    }
    viewer->open();
}

void TfrmChat::InsertImage(const TPendingPicture& picture) {
    FImageList.Add({picture.Md5, picture.LocalFile});
    MmoMesContent->insertPlainText(ImgTag(picture.Md5).toLower());
}

void TfrmChat::SendMessage() {
    if (!FClient)
        return;
    const QString text = MmoMesContent->toPlainText();
    if (text.trimmed().isEmpty()) {
        MmoMesContent->setFocus();
        return;
    }
    const TMeInfo& me = FClient->MeInfo;
    TRoomMessageDraft draft;
    draft.RoomID = FRoomID;
    draft.Deptid = FRoomdeptid;
    draft.From = {me.UserId, me.UserType, me.IBTeach};
    draft.Text = text;
    draft.Font = Descriptor(MmoMesContent->font(), EditorColor(MmoMesContent));
    const int recipient = CbbUserList->currentIndex();
    if (recipient > 0 && recipient - 1 < FMembers->Count()) {
        const TMeInfo& to = FMembers->At(recipient - 1);
        draft.To = TRoomRecipient{to.UserId, to.UserType};
    }
    draft.Pictures = FImageList;
    const TRoomMessageOutcome out = BuildRoomMessage(draft);
    if (out.Refusal == TRoomSendRefusal::ToSelf) {
        // Refused before anything leaves; the editor keeps the text.
        TMessageBoxService::OpenInfo(this, RefusalText(out.Refusal));
        return;
    }
    if (out.Refusal != TRoomSendRefusal::None)
        return;
    if (CbMesWeibo->isChecked() && FFeatures.MicroblogPoster) {
        const TMicroblogTexts t =
            MessageMicroblogTexts(me.NickName, FFeatures.WebSiteRoot, me.UserId, text);
        FFeatures.MicroblogPoster->SendToOfficial(t.Official, QString());
        if (!me.oauth_token.trimmed().isEmpty() && !me.oauth_token_secret.trimmed().isEmpty())
            FFeatures.MicroblogPoster->SendToTeacher(t.Teacher, QString());
    }
    if (FFeatures.PictureUploader)
        for (const TPictureUpload& u : out.Uploads)
            FFeatures.PictureUploader->StartUpload(FRoomID, u);
    FClient->SendMes(out.Item);
    MmoMesContent->clear();
    FImageList.Clear();
}

void TfrmChat::SendInstruction() {
    if (!FClient)
        return;
    const QString text = MmoZhiLin->toPlainText();
    const auto order =
        BuildRoomOrder(FRoomID, FRoomdeptid, text,
                       Descriptor(MmoZhiLin->font(), EditorColor(MmoZhiLin)), HeyueStr);
    if (!order) {
        MmoZhiLin->setFocus();
        return;
    }
    FClient->SendCmd(*order);
    if (CbCmdWeibo->isVisible() && CbCmdWeibo->isChecked() && FFeatures.MicroblogPoster) {
        const TMicroblogTexts t = InstructionMicroblogTexts(FClient->MeInfo.NickName, text);
        FFeatures.MicroblogPoster->SendToOfficial(t.Official, QString());
        FFeatures.MicroblogPoster->SendToTeacher(t.Teacher, QString());
    }
    MmoZhiLin->clear();
    HeyueStr.clear();
    MmoZhiLin->setReadOnly(false);
}

void TfrmChat::SendRoomNotice() {
    if (!FClient)
        return;
    const auto fragment = BuildRoomNotice(
        MmRoomNotice->toPlainText(), Descriptor(MmRoomNotice->font(), EditorColor(MmRoomNotice)));
    if (!fragment) {
        TMessageBoxService::OpenInfo(this, EmptyNoticeText());
        MmRoomNotice->setFocus();
        return;
    }
    FClient->SendNotice(FRoomID, RoomNoticeType, *fragment);
    MmRoomNotice->clear();
}

void TfrmChat::SetEditorFont(QTextEdit* editor, const QFont& font, const QColor& color) {
    editor->setFont(font);
    QPalette p = editor->palette();
    p.setColor(QPalette::Text, color);
    editor->setPalette(p);
    if (editor == MmoMesContent && BtnMesFont) {
        QPalette bp = BtnMesFont->palette();
        bp.setColor(QPalette::ButtonText, color);
        BtnMesFont->setPalette(bp);
    }
}

QFont TfrmChat::MessageFont() const {
    return MmoMesContent->font();
}
QFont TfrmChat::InstructionFont() const {
    return MmoZhiLin->font();
}
QFont TfrmChat::NoticeFont() const {
    return MmRoomNotice->font();
}
QColor TfrmChat::MessageColor() const {
    return EditorColor(MmoMesContent);
}
void TfrmChat::SetMessageFont(const QFont& font, const QColor& color) {
    SetEditorFont(MmoMesContent, font, color);
}

void TfrmChat::ChooseFont(QTextEdit* editor) {
    // The font-and-colour dialog of the talk window. Open, not exec: the
    // window may be closed by a frame (kick, delete) while the dialog is
    // up; the dialog is a child and goes with it.
    auto* dlg = new TFontColorDialog(editor->font(), EditorColor(editor), this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QTextEdit> target(editor);
    connect(dlg, &QDialog::accepted, this, [this, target, dlg] {
        if (target)
            SetEditorFont(target, dlg->SelectedFont(), dlg->SelectedColor());
    });
    dlg->open();
}

bool TfrmChat::SendKeyIsEnter() const {
    return mnEnter->isChecked();
}
void TfrmChat::SetSendKeyIsEnter(bool enter) {
    (enter ? mnEnter : mnCtrlEnter)->setChecked(true);
}

void TfrmChat::LoadRoomConfig() {
    if (!FClient || FClient->MeInfo.UserId.isEmpty())
        return;
    const TUserOption option(FClient->MeInfo.UserId);
    SetSendKeyIsEnter(option.SendKeyIsEnter(FRoomID));
    const struct {
        QTextEdit* Editor;
        TRoomFontKind Kind;
    } editors[] = {{MmoMesContent, TRoomFontKind::Mes},
                   {MmoZhiLin, TRoomFontKind::Cmd},
                   {MmRoomNotice, TRoomFontKind::Notice}};
    for (const auto& e : editors) {
        const TFontSetting s = option.RoomFont(FRoomID, e.Kind);
        SetEditorFont(e.Editor, FontFromSetting(s, e.Editor->font()), ColorFromRef(s.Color));
    }
}

void TfrmChat::SaveRoomConfig() {
    if (!FClient || FClient->MeInfo.UserId.isEmpty() || FRoomID == 0)
        return;
    TUserOption option(FClient->MeInfo.UserId);
    option.SetSendKeyIsEnter(FRoomID, SendKeyIsEnter());
    option.SetRoomFont(FRoomID, TRoomFontKind::Mes,
                       SettingFromFont(MmoMesContent->font(), EditorColor(MmoMesContent)));
    option.SetRoomFont(FRoomID, TRoomFontKind::Cmd,
                       SettingFromFont(MmoZhiLin->font(), EditorColor(MmoZhiLin)));
    option.SetRoomFont(FRoomID, TRoomFontKind::Notice,
                       SettingFromFont(MmRoomNotice->font(), EditorColor(MmRoomNotice)));
}

bool TfrmChat::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* editor = qobject_cast<QTextEdit*>(watched);
    if (!editor)
        return QWidget::eventFilter(watched, event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    if (ctrl && key->key() == Qt::Key_A) {
        editor->selectAll();
        return true;
    }
    const bool enterKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enterKey)
        return QWidget::eventFilter(watched, event);
    if (editor == MmoMesContent) {
        const bool sends = SendKeyIsEnter() ? !ctrl : ctrl;
        if (sends) {
            SendMessage();
            return true;
        }
        if (ctrl) { // Ctrl+Enter in Enter mode: a line break like a plain Enter
            editor->insertPlainText(QStringLiteral("\n"));
            return true;
        }
    } else if (editor == MmoZhiLin && ctrl) {
        BtnSendCmd->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmChat::closeEvent(QCloseEvent* event) {
    // Child dialogs (fonts, boxes) go first so none outlives the window's state.
    for (QDialog* dlg : findChildren<QDialog*>())
        dlg->close();
    StopTeachPlugin();
    QWidget::closeEvent(event);
}
