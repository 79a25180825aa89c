#pragma once

#include "ShareTransfers.h"
#include "frmAddFile.h"

#include <FileItem.h>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFileShareDispatcher;
class TZelAppClient;

// One user's shared files: the signed-in user's own ("我的共享文件") or a
// contact's. Lists, searches, downloads, uploads, edits and deletes; the
// requests and their answers go through the dispatcher, which routes each
// answer back to the window that asked.
class TfrmFileShare : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString ToUserID READ ToUserID WRITE SetToUserID)
public:
    // Ticks of the wait timer (1000 ms each) before "请求服务器超时！".
    static constexpr int WaitTicks = 16;

    explicit TfrmFileShare(TFileShareDispatcher* dispatcher, QWidget* parent = nullptr);
    ~TfrmFileShare() override;

    QString ToUserID() const { return FToUserID; }
    // Sets the caption and the controls for the user and refreshes. Setting
    // the same user again does nothing (the main window sets it after the
    // factory may have).
    void SetToUserID(const QString& userId);

    void AddUpFileTask(const QString& AFileName, const QString& APwd, const QString& AMark);
    void EnabledControl(bool ABool);

    // User commands (buttons and context menu).
    void Refresh();
    void Search();
    void Upload();
    void EditSelected();
    void DeleteSelected();
    void DownloadSelected();

    // Answers routed here by the dispatcher.
    void ListAnswer(bool ok, const QString& listText);
    void UploadRegistering();
    void UploadRefused();
    void UploadBegin();
    void UploadProgress(int percent);
    void UploadError();
    void UploadFinished(const TFileItem& item);
    void EditAnswer(bool ok, const QString& fileInfo);
    void DeleteAnswer(bool ok, int fileId);

    // Where the save dialog comes from; tests answer it without a dialog.
    using TSaveChooser = std::function<void(QWidget* parent, const QString& proposedPath,
                                            std::function<void(const QString& chosen)> done)>;
    void SetSaveChooser(TSaveChooser chooser) { FSaveChooser = std::move(chooser); }
    // A shorter wait before "请求服务器超时！", for tests of the time-out.
    void SetWaitTicks(int ticks) { FWaitTicks = ticks; }

    // Parts for tests and the main window.
    QTreeWidget* FileList() const { return LvFile; }
    const TFileItem* Record(int row) const;
    QPushButton* DownButton() const { return BtnDown; }
    QPushButton* EditButton() const { return BtnEdit; }
    QPushButton* DeleteButton() const { return BtnDel; }
    QPushButton* UploadButton() const { return BtnUpload; }
    QPushButton* SearchButton() const { return BtnSearch; }
    QPushButton* RefreshButton() const { return BtnRefresh; }
    QLineEdit* KeywordEdit() const { return EdtKey; }
    QLabel* WaitPanel() const { return PnlWait; }
    QString StatusText() const;
    QMenu* ContextMenu() const { return PmList; }
    bool IsLocked() const { return FLocked; }
    TfrmAddFile* OpenAddFileDialog() const { return FAddFile; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildUi();
    // The signed-in user's own share: the one window that uploads.
    bool IsOwnShare() const;
    void ClearRows();
    void AddRow(const TFileItem& item);
    static void ShowRecord(QTreeWidgetItem* row, const TFileItem& item);
    void FillRows(const std::vector<TFileItem>& items);
    void UpdateSelectionControls();
    void SetStatus(const QString& text);
    void PlaceWaitPanel();
    void WaitTimerTimer();
    void StartDownload(const TFileItem& item);
    TFileItem* SelectedRecord() const;

    QPointer<TFileShareDispatcher> FDispatcher;
    TZelAppClient* FClient;
    QString FToUserID;
    bool FUserSet = false;
    QString FFileList;
    std::unique_ptr<TShareDownloads> FDownFileThread;
    std::vector<std::unique_ptr<TFileItem>> FRecords; // one per row, same order
    TSaveChooser FSaveChooser;
    int FWaitTicks = WaitTicks;
    int FWaitCount = 0;
    bool FLocked = false;
    QPointer<TfrmAddFile> FAddFile;

    QPushButton* BtnDown = nullptr;
    QPushButton* BtnEdit = nullptr;
    QPushButton* BtnDel = nullptr;
    QPushButton* BtnUpload = nullptr;
    QLabel* LblKey = nullptr;
    QLineEdit* EdtKey = nullptr;
    QPushButton* BtnSearch = nullptr;
    QPushButton* BtnRefresh = nullptr;
    QTreeWidget* LvFile = nullptr;
    QLabel* PnlWait = nullptr;
    QLabel* StatusLabel = nullptr;
    QLabel* StatusMessage = nullptr;
    QMenu* PmList = nullptr;
    QAction* mnDown = nullptr;
    QAction* mnEdit = nullptr;
    QAction* mnDel = nullptr;
    QAction* mnUpload = nullptr;
    QAction* mnRefresh = nullptr;
    QTimer TmrWait;
};
