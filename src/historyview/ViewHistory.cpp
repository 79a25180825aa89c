#include "ViewHistory.h"

#include "FontDescriptor.h"
#include "MessageHtml.h"
#include "MessagePane.h"

#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmViewHistory::TfrmViewHistory(TDataManage& store, QWidget* parent)
    : QDialog(parent), FPager(store) {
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

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("页码："), this));
    bar->addWidget(CbbPage);
    bar->addWidget(BtnPrior);
    bar->addWidget(BtnNext);
    bar->addWidget(LbInfo);
    bar->addStretch(1);
    bar->addWidget(btnClr);
    bar->addWidget(BtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(WebInfo, 1);
    bar->setContentsMargins(6, 0, 6, 0);
    layout->addLayout(bar);

    // activated: a choice of the user (click or keys), never a refill.
    connect(CbbPage, &QComboBox::activated, this, [this](int index) { LoadData(index + 1); });
    connect(BtnPrior, &QPushButton::clicked, this, [this] { LoadData(FCurrentPage - 1); });
    connect(BtnNext, &QPushButton::clicked, this, [this] { LoadData(FCurrentPage + 1); });
    connect(btnClr, &QPushButton::clicked, this, &TfrmViewHistory::ClearHistory);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::close);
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

bool TfrmViewHistory::ShowDataInfo() {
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
        return false;
    }
    return LoadData(1);
}

bool TfrmViewHistory::LoadData(int pageIndex) {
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
    for (const THistoryRow& row : rows) {
        try {
            fragments << MakeHistoryHtml(row.FromNickName, row.Content, row.Font, row.CreateTime);
        } catch (const TFontError&) {
            // A damaged font text costs the entry its font, not its place.
            fragments << MakeHistoryHtml(row.FromNickName, row.Content,
                                         FontToJson(TFontDescriptor{}), row.CreateTime);
        }
    }
    WebInfo->AppendHtmlBurst(fragments);
    WebInfo->ScrollToEnd();
    return true;
}

void TfrmViewHistory::ClearHistory() {
    FPager.SetFilter(FFilter);
    if (!FPager.Clear()) {
        ReportError(FPager.LastError());
        return;
    }
    ShowDataInfo();
}

void TfrmViewHistory::UpdateButtons() {
    BtnPrior->setEnabled(FCurrentPage > 1);
    BtnNext->setEnabled(FCurrentPage > 0 && FCurrentPage < FPager.PageCount());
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
