#include "frmFileShare.h"

#include "FileShareDispatcher.h"
#include "FileShareIcons.h"
#include "FileShareRules.h"
#include "frmAddFile.h"

#include <BareFileName.h>
#include <JsonObject.h>
#include <MessageBoxService.h>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <ZelAppClient.h>
#include <frmInputPwd.h>

namespace {
enum TColumn { ColName, ColSize, ColPwd, ColDate, ColMark };

void DefaultSaveChooser(QWidget* parent, const QString& proposedPath,
                        std::function<void(const QString&)> done) {
    auto* dialog = new QFileDialog(parent, QString(), proposedPath);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString suffix = QFileInfo(proposedPath).suffix();
    if (!suffix.isEmpty())
        dialog->setDefaultSuffix(suffix);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [done](const QString& file) { done(file); });
    dialog->open();
}
} // namespace

TfrmFileShare::TfrmFileShare(TFileShareDispatcher* dispatcher, QWidget* parent)
    : QWidget(parent, Qt::Window), FDispatcher(dispatcher), FClient(dispatcher->Client()),
      FSaveChooser(DefaultSaveChooser) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("文件共享"));
    BuildUi();
    resize(700, 420);
    TmrWait.setInterval(1000);
    connect(&TmrWait, &QTimer::timeout, this, &TfrmFileShare::WaitTimerTimer);
    if (TShareTransfers* transfers = dispatcher->Transfers()) {
        QPointer<TfrmFileShare> self(this);
        QPointer<TFileShareDispatcher> shares(dispatcher);
        FDownFileThread = transfers->CreateDownloads(
            [self](int percent) {
                if (self)
                    self->SetStatus(QStringLiteral("下载进度：%1%").arg(percent));
            },
            [self, shares](const QString& savePath, bool saved) {
                // Once the window is closed, the user learns from a popup
                // where the file went.
                if (!self && shares)
                    shares->BackgroundDownloadDone(savePath, saved);
            });
    }
    UpdateSelectionControls();
}

TfrmFileShare::~TfrmFileShare() {
    // Downloads the user chose a place for run to their end without the
    // window; with none left the queue goes at once, never blocking.
    if (FDispatcher && FDownFileThread && FDownFileThread->Pending() > 0)
        FDispatcher->KeepDownloads(std::move(FDownFileThread));
    FDownFileThread.reset();
}

void TfrmFileShare::BuildUi() {
    auto* top = new QWidget(this);
    auto* bar = new QHBoxLayout(top);
    bar->setContentsMargins(4, 4, 4, 4);
    auto button = [&](const QString& text, QStyle::StandardPixmap icon) {
        auto* b = new QPushButton(style()->standardIcon(icon), text, top);
        b->setFixedWidth(70);
        return b;
    };
    BtnDown = button(QStringLiteral("下载"), QStyle::SP_ArrowDown);
    BtnEdit = button(QStringLiteral("编辑"), QStyle::SP_FileDialogDetailedView);
    BtnDel = button(QStringLiteral("删除"), QStyle::SP_TrashIcon);
    BtnUpload = button(QStringLiteral("上传"), QStyle::SP_ArrowUp);
    for (QPushButton* b : {BtnDown, BtnEdit, BtnDel, BtnUpload})
        bar->addWidget(b);
    bar->addStretch(1);
    LblKey = new QLabel(QStringLiteral("关键字"), top);
    EdtKey = new QLineEdit(top);
    EdtKey->setFixedWidth(140);
    BtnSearch = new QPushButton(QStringLiteral("搜索"), top);
    BtnRefresh = new QPushButton(QStringLiteral("刷新"), top);
    bar->addWidget(LblKey);
    bar->addWidget(EdtKey);
    bar->addWidget(BtnSearch);
    bar->addWidget(BtnRefresh);

    LvFile = new QTreeWidget(this);
    LvFile->setRootIsDecorated(false);
    LvFile->setSelectionBehavior(QAbstractItemView::SelectRows);
    LvFile->setSelectionMode(QAbstractItemView::SingleSelection);
    LvFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LvFile->setSortingEnabled(false);
    LvFile->setUniformRowHeights(true);
    LvFile->setIconSize(QSize(16, 16));
    LvFile->setStyleSheet(QStringLiteral(
        "QTreeView::item { border-right: 1px solid #d8d8d8; border-bottom: 1px solid #d8d8d8; }"
        "QTreeView::item:selected { background: palette(highlight); color: "
        "palette(highlighted-text); }"));
    LvFile->setHeaderLabels({QStringLiteral("文件名称"), QStringLiteral("文件大小"),
                             QStringLiteral("加密"), QStringLiteral("上传时间"),
                             QStringLiteral("备注")});
    QHeaderView* header = LvFile->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    LvFile->setColumnWidth(ColName, 200);
    LvFile->setColumnWidth(ColSize, 80);
    // 130 pixels, or what a whole time stamp needs in the font in use.
    LvFile->setColumnWidth(ColDate, std::max(130, LvFile->fontMetrics().horizontalAdvance(
                                                      QStringLiteral("0000-00-00 00:00:00")) +
                                                      16));
    header->setSectionResizeMode(ColDate, QHeaderView::Fixed);
    LvFile->setColumnWidth(ColMark, 203);
    LvFile->headerItem()->setTextAlignment(ColSize, Qt::AlignRight | Qt::AlignVCenter);
    LvFile->headerItem()->setTextAlignment(ColPwd, Qt::AlignCenter);
    LvFile->headerItem()->setTextAlignment(ColDate, Qt::AlignCenter);
    LvFile->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    StatusLabel = new QLabel(QStringLiteral("状态:"), status);
    StatusLabel->setFixedWidth(
        std::max(40, StatusLabel->fontMetrics().horizontalAdvance(StatusLabel->text()) + 8));
    StatusMessage = new QLabel(status);
    StatusMessage->setMinimumWidth(200);
    auto* spare = new QLabel(status);
    spare->setFixedWidth(50);
    status->addWidget(StatusLabel);
    status->addWidget(StatusMessage, 1);
    status->addPermanentWidget(spare);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(LvFile, 1);
    layout->addWidget(status);

    PnlWait = new QLabel(QStringLiteral("正在向服务器发送请求请等待！"), this);
    PnlWait->setAlignment(Qt::AlignCenter);
    PnlWait->setFrameShape(QFrame::Box);
    PnlWait->setAutoFillBackground(true);
    PnlWait->setFixedSize(260, 48);
    PnlWait->hide();

    PmList = new QMenu(this);
    mnDown = PmList->addAction(QStringLiteral("下载"));
    mnEdit = PmList->addAction(QStringLiteral("编辑"));
    mnDel = PmList->addAction(QStringLiteral("删除"));
    PmList->addSeparator();
    mnUpload = PmList->addAction(QStringLiteral("上传"));
    PmList->addSeparator();
    mnRefresh = PmList->addAction(QStringLiteral("刷新"));

    connect(BtnDown, &QPushButton::clicked, this, &TfrmFileShare::DownloadSelected);
    connect(BtnEdit, &QPushButton::clicked, this, &TfrmFileShare::EditSelected);
    connect(BtnDel, &QPushButton::clicked, this, &TfrmFileShare::DeleteSelected);
    connect(BtnUpload, &QPushButton::clicked, this, &TfrmFileShare::Upload);
    connect(BtnSearch, &QPushButton::clicked, this, &TfrmFileShare::Search);
    connect(EdtKey, &QLineEdit::returnPressed, this, &TfrmFileShare::Search);
    connect(BtnRefresh, &QPushButton::clicked, this, &TfrmFileShare::Refresh);
    connect(mnDown, &QAction::triggered, this, &TfrmFileShare::DownloadSelected);
    connect(mnEdit, &QAction::triggered, this, &TfrmFileShare::EditSelected);
    connect(mnDel, &QAction::triggered, this, &TfrmFileShare::DeleteSelected);
    connect(mnUpload, &QAction::triggered, this, &TfrmFileShare::Upload);
    connect(mnRefresh, &QAction::triggered, this, &TfrmFileShare::Refresh);
    connect(LvFile, &QTreeWidget::itemSelectionChanged, this,
            &TfrmFileShare::UpdateSelectionControls);
    connect(PmList, &QMenu::aboutToShow, this, &TfrmFileShare::UpdateSelectionControls);
    connect(LvFile, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PmList->popup(LvFile->viewport()->mapToGlobal(pos)); });
}

void TfrmFileShare::SetToUserID(const QString& userId) {
    if (FUserSet && userId.compare(FToUserID, Qt::CaseInsensitive) == 0)
        return;
    FUserSet = true;
    FToUserID = userId;
    const TMeInfo& me = FClient->MeInfo;
    const TMeInfo* contact = FClient->FindFriendInfoByID(userId);
    const bool own = userId.compare(me.UserId, Qt::CaseInsensitive) == 0;
    // Someone else's share never reads as one's own, even when he is not
    // (or no longer) in the contact list.
    if (own)
        setWindowTitle(QStringLiteral("我的共享文件"));
    else
        setWindowTitle((contact ? contact->NickName : QString()) + u'[' + userId +
                       QStringLiteral("] 的共享文件"));
    // Ordinary users only download from another's share, also from one that
    // is not (or no longer) in their contact list.
    const bool manage = FileShareRules::MayManage(me.UserType, me.UserId, userId);
    for (QWidget* w : {static_cast<QWidget*>(BtnEdit), static_cast<QWidget*>(BtnDel)})
        w->setVisible(manage);
    for (QAction* a : {mnEdit, mnDel})
        a->setVisible(manage);
    // An upload always goes into one's own share, so it is offered only
    // there: a file sent from another's window would not be in his list.
    const bool upload = FileShareRules::MayUpload(me.UserId, userId);
    BtnUpload->setVisible(upload);
    mnUpload->setVisible(upload);
    Refresh();
}

void TfrmFileShare::ClearRows() {
    LvFile->clear();
    FRecords.clear();
}

void TfrmFileShare::AddRow(const TFileItem& item) {
    auto* row = new QTreeWidgetItem;
    ShowRecord(row, item);
    LvFile->addTopLevelItem(row);
    FRecords.push_back(std::make_unique<TFileItem>(item));
}

void TfrmFileShare::ShowRecord(QTreeWidgetItem* row, const TFileItem& item) {
    row->setText(ColName, BareFileName(item.FileName));
    row->setIcon(ColName, FileShareIcon(FileShareRules::IconIndex(item.FileName)));
    row->setText(ColSize, QString::number(item.FileSize));
    row->setTextAlignment(ColSize, Qt::AlignRight | Qt::AlignVCenter);
    row->setText(ColPwd, FileShareRules::EncryptedText(item));
    row->setTextAlignment(ColPwd, Qt::AlignCenter);
    row->setText(ColDate, item.Date);
    row->setTextAlignment(ColDate, Qt::AlignCenter);
    row->setText(ColMark, item.Mark);
}

void TfrmFileShare::FillRows(const std::vector<TFileItem>& items) {
    ClearRows();
    LvFile->setUpdatesEnabled(false);
    QList<QTreeWidgetItem*> rows;
    for (const TFileItem& item : items)
        AddRow(item);
    LvFile->setUpdatesEnabled(true);
    UpdateSelectionControls();
}

const TFileItem* TfrmFileShare::Record(int row) const {
    return row >= 0 && row < static_cast<int>(FRecords.size()) ? FRecords[row].get() : nullptr;
}

TFileItem* TfrmFileShare::SelectedRecord() const {
    const QList<QTreeWidgetItem*> selected = LvFile->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    const int row = LvFile->indexOfTopLevelItem(selected.front());
    return row >= 0 && row < static_cast<int>(FRecords.size()) ? FRecords[row].get() : nullptr;
}

void TfrmFileShare::UpdateSelectionControls() {
    const bool selected = SelectedRecord() != nullptr;
    for (QPushButton* b : {BtnDown, BtnEdit, BtnDel})
        b->setEnabled(selected && !FLocked);
    for (QAction* a : {mnDown, mnEdit, mnDel})
        a->setEnabled(selected && !FLocked);
}

void TfrmFileShare::SetStatus(const QString& text) {
    StatusMessage->setText(text);
}

QString TfrmFileShare::StatusText() const {
    return StatusMessage->text();
}

void TfrmFileShare::PlaceWaitPanel() {
    PnlWait->move((width() - PnlWait->width()) / 2, (height() - PnlWait->height()) / 2);
}

void TfrmFileShare::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceWaitPanel();
}

void TfrmFileShare::EnabledControl(bool ABool) {
    FLocked = !ABool;
    if (!ABool) {
        TmrWait.start();
        PlaceWaitPanel();
        PnlWait->show();
        PnlWait->raise();
    } else {
        TmrWait.stop();
        FWaitCount = 0;
        PnlWait->hide();
    }
    for (QPushButton* b : {BtnUpload, BtnSearch, BtnRefresh})
        b->setEnabled(ABool);
    for (QAction* a : {mnUpload, mnRefresh})
        a->setEnabled(ABool);
    UpdateSelectionControls();
}

// --- list, search -----------------------------------------------------------

void TfrmFileShare::Refresh() {
    // Asked at once and shown as soon as it comes; the wait timer only
    // bounds how long that may take.
    ClearRows();
    EnabledControl(false);
    if (FDispatcher)
        FDispatcher->RequestList(this, FToUserID);
}

void TfrmFileShare::ListAnswer(bool ok, const QString& listText) {
    ClearRows();
    if (ok && !listText.trimmed().isEmpty()) {
        FFileList = listText;
        FillRows(FileShareRules::ParseList(listText));
    } else if (!ok) {
        TMessageBoxService::OpenError(this, QStringLiteral("获取文件列表失败！"));
    }
    EnabledControl(true);
}

void TfrmFileShare::Search() {
    const QString keyword = EdtKey->text().trimmed();
    if (keyword.isEmpty()) {
        EdtKey->setFocus();
        return;
    }
    ClearRows();
    if (!FFileList.trimmed().isEmpty())
        FillRows(FileShareRules::Search(FileShareRules::ParseList(FFileList), keyword));
    UpdateSelectionControls();
}

// --- upload ------------------------------------------------------------------

void TfrmFileShare::Upload() {
    if (!IsOwnShare())
        return;
    // A closed dialog may still wait for its deletion; only an open one
    // stands in the way.
    if (FAddFile && FAddFile->isVisible()) {
        FAddFile->raise();
        return;
    }
    FAddFile = new TfrmAddFile(this, nullptr);
    FAddFile->open();
}

void TfrmFileShare::AddUpFileTask(const QString& AFileName, const QString& APwd,
                                  const QString& AMark) {
    if (FDispatcher && IsOwnShare())
        FDispatcher->StartShare(this, AFileName, APwd, AMark);
}

bool TfrmFileShare::IsOwnShare() const {
    return FUserSet && FileShareRules::MayUpload(FClient->MeInfo.UserId, FToUserID);
}

void TfrmFileShare::UploadRegistering() {
    // The wait timer covers the registration too: an answer that never
    // comes ends in the time-out message.
    SetStatus(QStringLiteral("正在准备上传文件..."));
    EnabledControl(false);
}

void TfrmFileShare::UploadRefused() {
    TMessageBoxService::OpenError(this, QStringLiteral("上传文件失败！"));
    EnabledControl(true);
}

void TfrmFileShare::UploadBegin() {
    SetStatus(QStringLiteral("正在准备上传文件..."));
    EnabledControl(false);
}

void TfrmFileShare::UploadProgress(int percent) {
    SetStatus(QStringLiteral("上传进度：%1%").arg(percent));
    // The wait timer guards against a server that never answers; a transfer
    // that is moving is an answer, so a long upload never reads as time-out.
    if (FLocked) {
        FWaitCount = 0;
        TmrWait.start();
    }
}

void TfrmFileShare::UploadError() {
    SetStatus(QStringLiteral("上传文件出错咯！"));
    EnabledControl(true);
}

void TfrmFileShare::UploadFinished(const TFileItem& item) {
    // A list answered while the file was on its way already shows it (one's
    // own list holds unfinished uploads too): that row gets the record.
    bool listed = false;
    for (size_t row = 0; row < FRecords.size(); ++row) {
        if (FRecords[row]->ID != item.ID)
            continue;
        *FRecords[row] = item;
        ShowRecord(LvFile->topLevelItem(static_cast<int>(row)), item);
        listed = true;
    }
    if (!listed)
        AddRow(item);
    SetStatus(QStringLiteral("上传文件完成！"));
    EnabledControl(true);
}

// --- edit, delete ----------------------------------------------------------------

void TfrmFileShare::EditSelected() {
    const TFileItem* record = SelectedRecord();
    if (!record || (FAddFile && FAddFile->isVisible()))
        return;
    FAddFile = new TfrmAddFile(this, record);
    QPointer<TfrmAddFile> dialog = FAddFile;
    const int id = record->ID;
    connect(FAddFile, &QDialog::accepted, this, [this, dialog, id] {
        if (!dialog || !FDispatcher)
            return;
        FDispatcher->RequestEdit(this, id, dialog->FileEdit()->text().trimmed(),
                                 dialog->PasswordEdit()->text().trimmed(),
                                 dialog->MarkEdit()->toPlainText().trimmed());
    });
    FAddFile->open();
}

void TfrmFileShare::EditAnswer(bool ok, const QString& fileInfo) {
    // A refused edit leaves the row as it was; the server's text may carry
    // nothing useful then.
    TJsonDocument doc(fileInfo);
    const TJsonObject info = doc.Root();
    if (ok && info.IsValid()) {
        const int id = info.I32("fileid");
        for (int row = static_cast<int>(FRecords.size()) - 1; row >= 0; --row) {
            TFileItem& record = *FRecords[row];
            if (record.ID != id)
                continue;
            record.FileName = info.S("filename");
            record.Pwd = info.S("pwd");
            record.Mark = info.S("mark");
            record.IsHavePwd = !record.Pwd.isEmpty();
            QTreeWidgetItem* item = LvFile->topLevelItem(row);
            item->setText(ColName, record.FileName);
            item->setIcon(ColName, FileShareIcon(FileShareRules::IconIndex(record.FileName)));
            item->setText(ColPwd, FileShareRules::EncryptedText(record));
            item->setText(ColMark, record.Mark);
            break;
        }
    }
    EnabledControl(true);
}

void TfrmFileShare::DeleteSelected() {
    const TFileItem* record = SelectedRecord();
    if (!record)
        return;
    const int id = record->ID;
    const QString saveName = record->SaveName;
    QPointer<TfrmFileShare> self(this);
    TMessageBoxService::Open(
        this,
        TMessageBoxRequest{QStringLiteral("提示"),
                           QStringLiteral("确定要删除共享文件[%1]吗！").arg(record->FileName),
                           QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel},
        [self, id, saveName](QMessageBox::StandardButton button) {
            if (!self || button != QMessageBox::Ok || !self->FDispatcher)
                return;
            self->EnabledControl(false);
            self->FDispatcher->RequestDelete(self, id, saveName);
        });
}

void TfrmFileShare::DeleteAnswer(bool ok, int fileId) {
    if (ok) {
        for (int row = static_cast<int>(FRecords.size()) - 1; row >= 0; --row) {
            if (FRecords[row]->ID != fileId)
                continue;
            delete LvFile->takeTopLevelItem(row);
            FRecords.erase(FRecords.begin() + row);
        }
    } else {
        TMessageBoxService::OpenError(this, QStringLiteral("删除文件共享失败！"));
    }
    EnabledControl(true);
    UpdateSelectionControls();
}

// --- download --------------------------------------------------------------------

void TfrmFileShare::DownloadSelected() {
    const TFileItem* record = SelectedRecord();
    if (!record)
        return;
    const TFileItem item = *record;
    if (item.Pwd.isEmpty()) {
        StartDownload(item);
        return;
    }
    QPointer<TfrmFileShare> self(this);
    AskPassword(this, [self, item](bool ok, const QString& typed) {
        if (!self || !ok)
            return;
        if (typed != item.Pwd) {
            TMessageBoxService::OpenError(self, QStringLiteral("密码不正确，您无权下载该文件！"));
            return;
        }
        self->StartDownload(item);
    });
}

void TfrmFileShare::StartDownload(const TFileItem& item) {
    // The list comes from the network: the address takes only a checked
    // upload name, and the local name is a bare, cleaned proposal.
    const QUrl url = FileShareRules::DownloadUrl(FClient->FileWebRoot(), FToUserID, item.SaveName);
    if (url.isEmpty()) {
        SetStatus(QStringLiteral("文件地址无效，无法下载！"));
        return;
    }
    const QString name = FileShareRules::ProposedSaveName(item.FileName, item.SaveName);
    // A download folder the desktop names but never made would leave the
    // dialog in the program's working folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QPointer<TfrmFileShare> self(this);
    const qint64 listedSize = item.FileSize;
    FSaveChooser(this, QDir(folder).filePath(name), [self, url, listedSize](const QString& chosen) {
        if (!self || chosen.isEmpty() || !self->FDownFileThread)
            return;
        self->FDownFileThread->AddTask(url, chosen, listedSize);
    });
}

// --- timers ------------------------------------------------------------------------

void TfrmFileShare::WaitTimerTimer() {
    if (FWaitCount >= FWaitTicks) {
        TmrWait.stop();
        FWaitCount = 0;
        TMessageBoxService::OpenError(this, QStringLiteral("请求服务器超时！"));
        return;
    }
    ++FWaitCount;
}
