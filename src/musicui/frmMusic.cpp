#include "frmMusic.h"

#include <MusicDuration.h>
#include <MusicFolderScan.h>
#include <MusicItem.h>
#include <MusicLengthProbe.h>
#include <MusicPlay.h>
#include <MusicWindowRules.h>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <ZelAppClient.h>

namespace {
constexpr int kPathRole = Qt::UserRole;
}

TfrmMusic::TfrmMusic(TZelAppClient* client, TMusicPlay* player, const QString& musicFolder,
                     QWidget* parent)
    : QDialog(parent), FClient(client), FPlayer(player), FScan(new TMusicFolderScan(this)) {
    BuildUi();
    connect(FScan, &TMusicFolderScan::Listed, this, &TfrmMusic::OnListed);
    connect(FScan, &TMusicFolderScan::Measured, this, &TfrmMusic::OnMeasured);
    connect(FScan, &TMusicFolderScan::Finished, this, [this] {
        FListingDone = true;
        CheckFinished();
    });
    ApplySelection();
    FScan->Start(musicFolder);
}

TfrmMusic::~TfrmMusic() = default;

void TfrmMusic::BuildUi() {
    setWindowTitle(QStringLiteral("背景音乐设置"));
    setObjectName(QStringLiteral("frmMusic"));

    LvMusic = new QTreeWidget(this);
    LvMusic->setObjectName(QStringLiteral("LvMusic"));
    LvMusic->setColumnCount(3);
    LvMusic->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("时长"), QString()});
    LvMusic->setRootIsDecorated(false);
    LvMusic->setSelectionMode(QAbstractItemView::SingleSelection);
    LvMusic->setSelectionBehavior(QAbstractItemView::SelectRows);
    LvMusic->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LvMusic->setUniformRowHeights(true);
    QHeaderView* header = LvMusic->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->setSectionResizeMode(2, QHeaderView::Fixed);
    header->resizeSection(1, 100);
    header->resizeSection(2, 30);
    connect(LvMusic, &QTreeWidget::itemSelectionChanged, this, &TfrmMusic::ApplySelection);

    auto* group = new QGroupBox(QStringLiteral("音乐菜单"), this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(LvMusic);

    LbNowMusic = new QLabel(NowMusicText(QString()), this);
    LbNowMusic->setObjectName(QStringLiteral("LbNowMusic"));
    LbNowMusic->setTextFormat(Qt::PlainText); // file names are shown, never interpreted
    LbState = new QLabel(PlayStateText(PT_Stop), this);
    LbState->setObjectName(QStringLiteral("LbState"));
    LbState->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LbState->setStyleSheet(QStringLiteral("color: red;"));
    auto* labels = new QHBoxLayout;
    labels->addWidget(LbNowMusic, 1);
    labels->addWidget(LbState);

    CbLoop = new QCheckBox(QStringLiteral("循环播放"), this);
    CbLoop->setObjectName(QStringLiteral("CbLoop"));
    BtnPlay = new QPushButton(QStringLiteral("播放"), this);
    BtnPlay->setObjectName(QStringLiteral("BtnPlay"));
    BtnPause = new QPushButton(QStringLiteral("暂停"), this);
    BtnPause->setObjectName(QStringLiteral("BtnPause"));
    BtnStop = new QPushButton(QStringLiteral("停止"), this);
    BtnStop->setObjectName(QStringLiteral("BtnStop"));
    for (QPushButton* b : {BtnPlay, BtnPause, BtnStop})
        b->setAutoDefault(false);
    connect(BtnPlay, &QPushButton::clicked, this, &TfrmMusic::PlayClicked);
    connect(BtnPause, &QPushButton::clicked, this, &TfrmMusic::PauseClicked);
    connect(BtnStop, &QPushButton::clicked, this, &TfrmMusic::StopClicked);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CbLoop);
    buttons->addStretch(1);
    buttons->addWidget(BtnPlay);
    buttons->addWidget(BtnPause);
    buttons->addWidget(BtnStop);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(labels);
    layout->addLayout(buttons);
    setFixedSize(460, 380);
    // A fixed window: no minimise or maximise buttons from the window manager.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

void TfrmMusic::SetNowMusicName(const QString& name) {
    FNowMusicName = name;
    LbNowMusic->setText(NowMusicText(name));
}

void TfrmMusic::SetNowPlayType(TPlayType type) {
    FNowPlayType = type;
    LbState->setText(PlayStateText(type));
}

bool TfrmMusic::IsLoaded(const QString& file) const {
    return FPlayer && !FPlayer->FileName().isEmpty() &&
           file.compare(FPlayer->FileName(), Qt::CaseInsensitive) == 0;
}

void TfrmMusic::OnListed(const QStringList& files) {
    LvMusic->clear();
    FRows.clear();
    QTreeWidgetItem* loaded = nullptr;
    QList<QTreeWidgetItem*> rows;
    rows.reserve(files.size());
    for (const QString& file : files) {
        auto* row = new QTreeWidgetItem;
        row->setText(0, QFileInfo(file).fileName());
        row->setData(0, kPathRole, file);
        row->setToolTip(0, file);
        row->setTextAlignment(1, Qt::AlignCenter);
        rows << row;
        FRows.insert(file, row);
        if (!loaded && IsLoaded(file)) {
            loaded = row;
            // The player knows the length of its own music.
            if (FPlayer->Length() > 0)
                row->setText(1, MusicDurationText(FPlayer->Length()));
        }
    }
    LvMusic->addTopLevelItems(rows);
    if (loaded) {
        SetNowMusicName(loaded->text(0));
        SetNowPlayType(FPlayer->PlayType());
        LvMusic->setCurrentItem(loaded);
        loaded->setSelected(true);
        LvMusic->scrollToItem(loaded);
    }
    ApplySelection();
}

void TfrmMusic::OnMeasured(const QString& file, qint64 ms) {
    if (ms >= 0) {
        ShowLength(file, ms);
        return;
    }
    if (!FProbe) {
        FProbe = new TMusicLengthProbe(this);
        connect(FProbe, &TMusicLengthProbe::Measured, this, &TfrmMusic::ShowLength);
        connect(FProbe, &TMusicLengthProbe::Idle, this, &TfrmMusic::CheckFinished);
    }
    FProbe->Add(file);
}

void TfrmMusic::ShowLength(const QString& file, qint64 ms) {
    QTreeWidgetItem* row = FRows.value(file);
    if (!row || !row->text(1).isEmpty())
        return;
    row->setText(1, MusicDurationText(ms));
}

void TfrmMusic::CheckFinished() {
    if (FScanFinished || !FListingDone || (FProbe && !FProbe->IsIdle()))
        return;
    FScanFinished = true;
    emit ScanFinished();
}

TMusicSelection TfrmMusic::Selection() const {
    const QList<QTreeWidgetItem*> selected = LvMusic->selectedItems();
    if (selected.isEmpty())
        return TMusicSelection::None;
    return IsLoaded(selected.first()->data(0, kPathRole).toString()) ? TMusicSelection::Loaded
                                                                     : TMusicSelection::Other;
}

bool TfrmMusic::SelectMusic(const QString& caption) {
    for (int i = 0; i < LvMusic->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = LvMusic->topLevelItem(i);
        if (row->text(0) == caption) {
            LvMusic->clearSelection();
            LvMusic->setCurrentItem(row);
            row->setSelected(true);
            return true;
        }
    }
    return false;
}

void TfrmMusic::ApplySelection() {
    const TPlayType playerType = FPlayer ? FPlayer->PlayType() : PT_Stop;
    const bool hasFile = FPlayer && !FPlayer->FileName().isEmpty();
    const TMusicButtons b = MusicButtonsFor(Selection(), playerType, hasFile);
    CbLoop->setEnabled(b.Loop);
    BtnPlay->setEnabled(b.Play);
    BtnPause->setEnabled(b.Pause);
    BtnStop->setEnabled(b.Stop);
    if (b.LoopFromPlayer && FPlayer)
        CbLoop->setChecked(FPlayer->IsLoop());
}

void TfrmMusic::Send(TPlayType type, const QString& fileName) {
    TMusicItem item;
    item.RoomID = FRoomID;
    item.PlayType = type;
    item.FileName = fileName;
    item.IsLoop = CbLoop->isChecked();
    if (FClient)
        FClient->PlayMusic(item);
    if (FPlayer)
        FPlayer->SetPlayType(type);
}

void TfrmMusic::PlayClicked() {
    const QList<QTreeWidgetItem*> selected = LvMusic->selectedItems();
    if (selected.isEmpty())
        return;
    const TPlayType type = PlayCommandType(Selection(), FPlayer ? FPlayer->PlayType() : PT_Stop);
    const QString name = selected.first()->text(0);
    Send(type, name);
    SetNowMusicName(name);
    SetNowPlayType(type);
    CbLoop->setEnabled(false);
    BtnPlay->setEnabled(false);
    BtnPause->setEnabled(true);
    BtnStop->setEnabled(true);
    close();
}

void TfrmMusic::PauseClicked() {
    Send(PT_Pause, FNowMusicName);
    SetNowPlayType(PT_Pause);
    BtnPlay->setEnabled(true);
    BtnStop->setEnabled(true);
    BtnPause->setEnabled(false);
    close();
}

void TfrmMusic::StopClicked() {
    Send(PT_Stop, FNowMusicName);
    SetNowMusicName(QString());
    SetNowPlayType(PT_Stop);
    CbLoop->setEnabled(true);
    BtnPlay->setEnabled(true);
    BtnPause->setEnabled(false);
    BtnStop->setEnabled(false);
    close();
}
