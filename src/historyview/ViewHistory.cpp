#include "ViewHistory.h"

#include "DataManage.h"
#include "FontDescriptor.h"
#include "HistoryHitDelegate.h"
#include "HistorySearcher.h"
#include "MessageHtml.h"
#include "MessagePane.h"

#include <MessageBoxService.h>

#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

TfrmViewHistory::TfrmViewHistory(TDataManage& store, QWidget* parent)
    : QDialog(parent), FStore(store), FPager(store) {
    setWindowTitle(QStringLiteral("浏览历史记录"));
    resize(621, 446);

    WebInfo = new TMessagePane(this);
    CbbPage = new QComboBox(this);
    CbbPage->setEditable(false);
    CbbPage->setMinimumContentsLength(4);
    CbbPage->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CbbPage->installEventFilter(this);
    LbInfo = new QLabel(THistoryPager::CountTextFor(0), this);
    BtnPrior = new QPushButton(QStringLiteral("上一页"), this);
    BtnNext = new QPushButton(QStringLiteral("下一页"), this);
    btnClr = new QPushButton(QStringLiteral("清空记录"), this);
    BtnClose = new QPushButton(QStringLiteral("关闭"), this);
    // Enter belongs to the search box and the hit list: no button of this
    // window may take it (one of them clears the history).
    for (QPushButton* button : {BtnPrior, BtnNext, btnClr, BtnClose})
        button->setAutoDefault(false);
    EdtSearch = new QLineEdit(this);
    EdtSearch->setPlaceholderText(QStringLiteral("搜索聊天记录"));
    EdtSearch->setClearButtonEnabled(true);
    LbSearchInfo = new QLabel(this);
    LstSearchResult = new QListWidget(this);
    LstSearchResult->setItemDelegate(new THistoryHitDelegate(LstSearchResult));
    LstSearchResult->setWordWrap(true);
    LstSearchResult->setUniformItemSizes(false);
    LstSearchResult->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    LstSearchResult->hide();
    FSearcher = new THistorySearcher(this);
    FSearchTimer = new QTimer(this);
    FSearchTimer->setSingleShot(true);
    FSearchTimer->setInterval(SearchDelayMs);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("页码："), this));
    bar->addWidget(CbbPage);
    bar->addWidget(BtnPrior);
    bar->addWidget(BtnNext);
    bar->addWidget(LbInfo);
    bar->addStretch(1);
    bar->addWidget(btnClr);
    bar->addWidget(BtnClose);
    auto* searchBar = new QHBoxLayout;
    searchBar->setContentsMargins(6, 6, 6, 0);
    searchBar->addWidget(EdtSearch, 1);
    searchBar->addWidget(LbSearchInfo);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(LstSearchResult);
    splitter->addWidget(WebInfo);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addLayout(searchBar);
    layout->addWidget(splitter, 1);
    bar->setContentsMargins(6, 0, 6, 0);
    layout->addLayout(bar);

    // activated: a choice of the user (click or keys), never a refill.
    connect(CbbPage, &QComboBox::activated, this, [this](int index) { LoadData(index + 1); });
    connect(BtnPrior, &QPushButton::clicked, this, [this] { LoadData(FCurrentPage - 1); });
    connect(BtnNext, &QPushButton::clicked, this, [this] { LoadData(FCurrentPage + 1); });
    connect(btnClr, &QPushButton::clicked, this, &TfrmViewHistory::ClearHistory);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(EdtSearch, &QLineEdit::textChanged, FSearchTimer, qOverload<>(&QTimer::start));
    connect(EdtSearch, &QLineEdit::returnPressed, this, &TfrmViewHistory::SearchNow);
    connect(FSearchTimer, &QTimer::timeout, this, &TfrmViewHistory::SearchNow);
    connect(FSearcher, &THistorySearcher::Found, this, &TfrmViewHistory::ShowHits);
    connect(LstSearchResult, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { OpenHit(LstSearchResult->row(item)); });
    connect(LstSearchResult, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { OpenHit(LstSearchResult->row(item)); });
    UpdateButtons();

    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmViewHistory::ShowRoomHistory(TDataManage& store, const QString& deptId, int roomId,
                                      const QString& userId, THistoryType historyType,
                                      QWidget* parent) {
    TfrmViewHistory viewer(store, parent);
    viewer.SetDeptID(deptId);
    viewer.SetRoomID(roomId);
    viewer.SetFromUser(userId);
    viewer.SetHistoryType(historyType);
    if (viewer.ShowDataInfo())
        viewer.exec();
}

void TfrmViewHistory::ShowImHistory(TDataManage& store, const QString& userId,
                                    const QString& contactId, THistoryType historyType,
                                    QWidget* parent) {
    TfrmViewHistory viewer(store, parent);
    viewer.SetFromUser(userId);
    viewer.SetToUser(contactId);
    viewer.SetHistoryType(historyType);
    if (viewer.ShowDataInfo())
        viewer.exec();
}

QString TfrmViewHistory::RoomName(int roomId) const {
    return FRoomNames && roomId != 0 ? FRoomNames(roomId) : QString();
}

QString TfrmViewHistory::ConversationName() const {
    return THistorySearch::PlaceOf(FFilter, RoomName(FFilter.RoomID));
}

bool TfrmViewHistory::Recount() {
    // A hit opened from the search replaces the conversation: the caption
    // always says which one is shown (and will be cleared).
    setWindowTitle(QStringLiteral("浏览历史记录 - ") + ConversationName());
    FPager.SetFilter(FFilter);
    const bool ok = FPager.Refresh();
    CbbPage->clear();
    CbbPage->addItems(FPager.PageNames());
    if (CbbPage->count() > 0)
        CbbPage->setCurrentIndex(0);
    LbInfo->setText(FPager.CountText());
    if (!ok) {
        WebInfo->ClearPane();
        FCurrentPage = 0;
        UpdateButtons();
        ReportError(FPager.LastError());
    }
    return ok;
}

bool TfrmViewHistory::ShowDataInfo() {
    return Recount() && LoadData(1);
}

bool TfrmViewHistory::LoadData(int pageIndex) {
    return ShowPage(pageIndex);
}

bool TfrmViewHistory::ShowPage(int pageIndex, qint64 hitId, const QString& query) {
    WebInfo->ClearPane();
    QList<THistoryRow> rows;
    const bool ok = FPager.LoadPage(pageIndex, rows);
    FCurrentPage = ok && pageIndex >= 1 && pageIndex <= FPager.PageCount() ? pageIndex : 0;
    if (FCurrentPage > 0 && CbbPage->currentIndex() != FCurrentPage - 1)
        CbbPage->setCurrentIndex(FCurrentPage - 1);
    UpdateButtons();
    if (!ok) {
        ReportError(FPager.LastError());
        return false;
    }
    QStringList fragments;
    fragments.reserve(rows.size());
    qsizetype hitRow = -1;
    for (const THistoryRow& row : rows) {
        if (hitId != 0 && row.ID == hitId)
            hitRow = fragments.size();
        try {
            fragments << MakeHistoryHtml(row.FromNickName, row.Content, row.Font, row.CreateTime);
        } catch (const TFontError&) {
            // A damaged font text costs the entry its font, not its place.
            fragments << MakeHistoryHtml(row.FromNickName, row.Content,
                                         FontToJson(TFontDescriptor{}), row.CreateTime);
        }
    }
    if (hitRow < 0) {
        WebInfo->AppendHtmlBurst(fragments);
        WebInfo->ScrollToEnd();
        return true;
    }
    WebInfo->AppendHtmlBurst(fragments.mid(0, hitRow));
    QTextCursor end(WebInfo->document());
    end.movePosition(QTextCursor::End);
    const int hitFrom = end.position();
    WebInfo->AppendHtmlBurst(fragments.mid(hitRow));
    // The match in the hit's text (its header may hold it too; either way
    // the hit is what comes into view).
    QTextCursor match = WebInfo->document()->find(query, hitFrom);
    if (match.isNull()) {
        match = QTextCursor(WebInfo->document());
        match.setPosition(hitFrom);
    }
    WebInfo->setTextCursor(match);
    WebInfo->ensureCursorVisible();
    return true;
}

void TfrmViewHistory::SearchNow() {
    FSearchTimer->stop();
    const QString query = THistorySearch::Normalized(EdtSearch->text());
    if (query.isEmpty()) {
        FSearcher->Cancel();
        FHits.clear();
        LstSearchResult->clear();
        LstSearchResult->hide();
        LbSearchInfo->clear();
        return;
    }
    // Commits what arrived meanwhile, so the search's own connection sees it.
    if (!FStore.GetAdoCon().isOpen()) {
        LbSearchInfo->setText(QStringLiteral("无法打开聊天记录"));
        return;
    }
    LbSearchInfo->setText(QStringLiteral("正在搜索…"));
    FSearcher->Search(FStore.DatabaseFile(), query);
}

bool TfrmViewHistory::IsSearching() const {
    return FSearchTimer->isActive() || FSearcher->IsBusy();
}

void TfrmViewHistory::ShowHits(const THistorySearchResult& result) {
    FHits = result.Hits;
    FHitQuery = result.Query;
    LstSearchResult->clear();
    const QString user = FStore.UserID();
    for (const THistoryHit& hit : FHits) {
        auto* item = new QListWidgetItem(LstSearchResult);
        const QString place = THistorySearch::PlaceOf(hit, user, RoomName(hit.RoomID));
        item->setText(place + u' ' + hit.FromNickName + u' ' + hit.CreateTime + u'\n' + hit.Text);
        item->setData(THistoryHitDelegate::HtmlRole,
                      QStringLiteral(
                          "<span style=\"color:#666666\">%1&nbsp;&nbsp;%2&nbsp;&nbsp;%3</span><br>")
                              .arg(THistorySearch::Escape(place),
                                   THistorySearch::Escape(hit.FromNickName),
                                   THistorySearch::Escape(hit.CreateTime)) +
                          THistorySearch::HighlightHtml(hit.Text, result.Query));
    }
    LstSearchResult->show();
    QString info;
    if (!result.Error.isEmpty())
        info = QStringLiteral("搜索失败");
    else if (FHits.isEmpty())
        info = QStringLiteral("没有找到相关记录");
    else if (result.Truncated)
        info = QStringLiteral("只列出最新的%1条").arg(FHits.size());
    else
        info = QStringLiteral("找到%1条").arg(FHits.size());
    if (result.ShortQuery)
        info += QStringLiteral("（不足3个字，只查找最近的记录）");
    if (result.IndexIncomplete)
        info += QStringLiteral("（正在建立索引，较早的记录暂未收录）");
    LbSearchInfo->setText(info);
}

bool TfrmViewHistory::OpenHit(int index) {
    if (index < 0 || index >= FHits.size())
        return false;
    const THistoryHit hit = FHits.at(index);
    FFilter = THistorySearch::FamilyOf(hit, FStore.UserID());
    if (!Recount())
        return false;
    const int page = FPager.PageOf(hit.ID);
    if (page == 0) {
        if (!FPager.LastError().isEmpty()) {
            ReportError(FPager.LastError());
            return false;
        }
        LbSearchInfo->setText(QStringLiteral("这条记录已被删除"));
        LoadData(1);
        return false;
    }
    return ShowPage(page, hit.ID, FHitQuery);
}

void TfrmViewHistory::ClearHistory() {
    // What is cleared is the conversation named in the question, even if
    // another one were shown by the time the user answers.
    const THistoryFilter family = FFilter;
    const QString question =
        QStringLiteral("确定要清空“%1”的全部%2条记录吗？清空后无法恢复！")
            .arg(ConversationName())
            .arg(FPager.DataCount());
    QPointer<TfrmViewHistory> self(this);
    TMessageBoxService::Open(
        this,
        TMessageBoxRequest{QStringLiteral("询问"), question, QMessageBox::Question,
                           QMessageBox::Ok | QMessageBox::Cancel},
        [self, family](QMessageBox::StandardButton answer) {
            if (self && answer == QMessageBox::Ok)
                self->ClearFamily(family);
        });
}

void TfrmViewHistory::ClearFamily(const THistoryFilter& family) {
    THistoryPager clearing(FStore);
    clearing.SetFilter(family);
    if (!clearing.Clear()) {
        ReportError(clearing.LastError());
        return;
    }
    ShowDataInfo();
    // Hits of the cleared conversation are gone.
    if (!FHits.isEmpty())
        SearchNow();
}

void TfrmViewHistory::UpdateButtons() {
    BtnPrior->setEnabled(FCurrentPage > 1);
    BtnNext->setEnabled(FCurrentPage > 0 && FCurrentPage < FPager.PageCount());
    btnClr->setEnabled(FPager.DataCount() > 0);
}

bool TfrmViewHistory::eventFilter(QObject* watched, QEvent* event) {
    // Turning the wheel over the page box must not flip pages.
    if (watched == CbbPage && event->type() == QEvent::Wheel) {
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmViewHistory::ReportError(const QString& text) {
    QMessageBox::warning(this, windowTitle(), text);
}
