#pragma once

#include "CrmContext.h"
#include "ExpertPhotoFtp.h"

#include <ExpertStore.h>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

// "专家管理": the experts the signed-in user may see (his department's, a
// super administrator's all) with their search, count and the way into
// the expert dialog and profile. Deleting experts removes their photos and
// link pages from the photo folder too, and deletes nothing while that
// folder cannot be reached. A top-level window; closing it destroys it.
class TfrmExpert : public QWidget {
    Q_OBJECT
public:
    TfrmExpert(const TCrmContext& ctx, const TExpertPhotoPlace& place, QWidget* parent = nullptr);

    void Search();
    // The current statement again.
    void Refresh();
    void AddExpert();
    void EditCurrent();
    void OpenProfile();
    void DeleteSelected();
    void PickGoodsCodes();

    TExpertSearch Conditions() const;
    QList<qint64> SelectedNos() const;
    bool MoveToExpert(qint64 no);
    QTableWidget* Grid() const { return FGrid; }
    const QList<TExpertRow>& Rows() const { return FRows; }

signals:
    // A deletion ended (false: nothing or not everything was removed).
    void DeleteFinished(bool ok);

private:
    void Load(const TCrmStatement& rows);
    void ShowRows();
    void ShowStatementError(const QString& error);
    void DeleteRowsAndFiles(const QList<TExpertRow>& experts);

    TCrmContext FCtx;
    TExpertPhotoPlace FPlace;
    TExpertQuery FQuery;
    TCrmGridSort FSort;
    TCrmStatement FStatement;
    QList<TExpertRow> FRows;
    TExpertPhotoFtp* FFtp;

    QLineEdit* FNick = nullptr;
    QComboBox* FTradeMethod = nullptr;
    QLineEdit* FGoods = nullptr;
    QToolButton* FGoodsButton = nullptr;
    QComboBox* FDept = nullptr;
    QTableWidget* FGrid = nullptr;
    QLabel* FCount = nullptr;
    QAction* FActEdit = nullptr;
    QAction* FActDelete = nullptr;
};
