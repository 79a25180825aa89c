#pragma once

#include "HistoryPager.h"
#include "HistorySearch.h"
#include "HistoryType.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class TDataManage;
class THistorySearcher;
class TMessagePane;

// "浏览历史记录": pages through one conversation of the local history, ten
// entries a page, newest page first and oldest first within a page, and
// clears it. The decisions (which rows, which pages, the count text) are
// THistoryPager's; this window shows them.
//
// The search box above the pane searches every conversation of the file
// (THistorySearch, on THistorySearcher's thread, a moment after the last
// key or at once on Enter) and lists the hits newest first with the match
// marked. Activating a hit switches the viewer to that hit's conversation
// and page, with the match selected and scrolled into view; the caption
// names the conversation shown, and "清空记录" asks before it deletes it.
class TfrmViewHistory : public QDialog {
    Q_OBJECT
public:
    explicit TfrmViewHistory(TDataManage& store, QWidget* parent = nullptr);

    // A room's public exchange (no user), the user's one-to-one exchange in
    // the room (the user), or the room's instructions (the room creator).
    // Shows the viewer modally; a database error is reported and the viewer
    // is not shown.
    static void ShowRoomHistory(TDataManage& store, const QString& deptId, int roomId,
                                const QString& userId, THistoryType historyType,
                                QWidget* parent = nullptr);
    // The one-to-one conversation of the user with a contact.
    static void ShowImHistory(TDataManage& store, const QString& userId, const QString& contactId,
                              THistoryType historyType = HT_ImMes, QWidget* parent = nullptr);

    QString DeptID() const { return FFilter.DeptID; }
    void SetDeptID(const QString& value) { FFilter.DeptID = value; }
    int RoomID() const { return FFilter.RoomID; }
    void SetRoomID(int value) { FFilter.RoomID = value; }
    QString FromUser() const { return FFilter.FromUser; }
    void SetFromUser(const QString& value) { FFilter.FromUser = value; }
    QString ToUser() const { return FFilter.ToUser; }
    void SetToUser(const QString& value) { FFilter.ToUser = value; }
    THistoryType HistoryType() const { return FFilter.HistoryType; }
    void SetHistoryType(THistoryType value) { FFilter.HistoryType = value; }

    // The count taken by the last ShowDataInfo.
    int DataCount() const { return FPager.DataCount(); }
    int PageCount() const { return FPager.PageCount(); }
    int CurrentPage() const { return FCurrentPage; }

    // Counts the family, fills the page box "1".."PageCount", sets the count
    // text and shows page 1. False on a database error (reported).
    bool ShowDataInfo();
    // Shows page pageIndex (1-based). False on a database error (reported).
    bool LoadData(int pageIndex);

    // The conversation shown, as the caption and the clearing question name
    // it ("公共交流区 王老师的互动区", "与 c 的对话").
    QString ConversationName() const;
    // Where room names come from (the room list): rooms it does not name
    // are called by their number ("房间12").
    void SetRoomNames(std::function<QString(int roomId)> names) { FRoomNames = std::move(names); }
    QString RoomName(int roomId) const;

    // Searches for the box's text now (Enter does the same).
    void SearchNow();
    // A search was started whose hits are not listed yet.
    bool IsSearching() const;
    // The listed hits, newest first.
    const QList<THistoryHit>& Hits() const { return FHits; }
    // Shows hit index's conversation at the page holding it, the match
    // selected. False when the hit is gone or on a database error.
    bool OpenHit(int index);

    static constexpr int SearchDelayMs = 300;

    TMessagePane* WebInfo = nullptr;
    QComboBox* CbbPage = nullptr;
    QLabel* LbInfo = nullptr;
    QPushButton* BtnPrior = nullptr;
    QPushButton* BtnNext = nullptr;
    QPushButton* btnClr = nullptr;
    QPushButton* BtnClose = nullptr;
    QLineEdit* EdtSearch = nullptr;
    QLabel* LbSearchInfo = nullptr;
    QListWidget* LstSearchResult = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Where database errors go; a message box unless overridden.
    virtual void ReportError(const QString& text);

private:
    // "清空记录": asks, naming the conversation, then clears it.
    void ClearHistory();
    void ClearFamily(const THistoryFilter& family);
    void UpdateButtons();
    // Counts the family and fills the page box and the count text.
    bool Recount();
    // Shows a page; with a hit, the rows up to it go in first so the hit's
    // place in the pane is known, and the match in it is selected.
    bool ShowPage(int pageIndex, qint64 hitId = 0, const QString& query = {});
    void ShowHits(const THistorySearchResult& result);

    TDataManage& FStore;
    THistoryFilter FFilter;
    THistoryPager FPager;
    int FCurrentPage = 0;
    THistorySearcher* FSearcher = nullptr;
    QTimer* FSearchTimer = nullptr;
    QList<THistoryHit> FHits;
    QString FHitQuery;
    std::function<QString(int)> FRoomNames;
};
