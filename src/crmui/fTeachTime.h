#pragma once

#include "CrmContext.h"

#include <QDialog>

class QTableView;
class TChatRoomScheduleModel;

// "排课程序": the rooms' course times as an editable grid. A row is saved
// as the user leaves it, and what is still pending when the window closes
// is saved then; a statement that fails is shown. The room's ID is shown
// but cannot be edited. Modal; the caller sets WA_DeleteOnClose and calls
// open().
class TfTeachTime : public QDialog {
    Q_OBJECT
public:
    explicit TfTeachTime(const TCrmContext& ctx, QWidget* parent = nullptr);

    QTableView* Grid() const { return FGrid; }
    TChatRoomScheduleModel* Model() const { return FModel; }

protected:
    void done(int result) override;

private:
    void CommitOpenEditor();
    bool SubmitPending();
    void ShowStatementError(const QString& error);

    TCrmContext FCtx;
    TChatRoomScheduleModel* FModel;
    QTableView* FGrid;
};
