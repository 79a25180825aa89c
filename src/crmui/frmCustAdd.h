#pragma once

#include "CrmContext.h"
#include "CrmLookups.h"
#include "CustTraceStore.h"
#include "CustomerRecord.h"

#include <QDialog>
#include <QHash>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class TCrmDateEdit;

// "客户信息": one customer's record ("基本资料") and, for a stored customer,
// its follow-ups ("跟进资料"). The record is saved by "确定" after a
// question; "取消" or closing discards it. Follow-ups are saved one by one
// as they are added, changed or deleted.
class TfrmCustAdd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCustAdd(const TCrmContext& ctx, QWidget* parent = nullptr);

    // Both show the dialog window-modal (open()), without a nested loop.
    void OpenNew();
    void OpenExisting(qint64 no, bool followUpsFirst);

signals:
    void Saved(qint64 no);
    void FollowUpsChanged(qint64 no);

private:
    struct TCodedField {
        QString Column;
        TCrmCode Code;
        QComboBox* Box = nullptr;
    };

    QWidget* BuildBasicTab();
    QWidget* BuildTraceTab();
    QLineEdit* AddLine(const QString& column);
    QPlainTextEdit* AddMemo(const QString& column);
    QComboBox* AddCoded(const QString& column, TCrmCode code, const QStringList& words,
                        bool withBlank);
    TCrmDateEdit* AddDate(const QString& column);
    QLineEdit* AddNumber(const QString& column);

    void FillPickers();
    void ShowRecord();
    TCustomerRecord ReadRecord() const;
    void ShowGoods();
    void ChooseGoods();
    void Confirm();
    void Save();

    void ReloadFollowUps();
    void AddFollowUp();
    void EditFollowUp();
    void DeleteFollowUp();
    void OpenFollowUp(std::optional<TCustTrace> existing);
    void ShowError(const QString& error);

    TCrmContext FCtx;
    std::optional<qint64> FNo;
    TCustomerRecord FRecord;
    QString FGoodsCodes;
    QList<TCustTrace> FTraces;

    QTabWidget* FTabs = nullptr;
    QWidget* FTraceTab = nullptr;
    QHash<QString, QLineEdit*> FLines;
    QHash<QString, QPlainTextEdit*> FMemos;
    QHash<QString, TCrmDateEdit*> FDates;
    QHash<QString, QLineEdit*> FNumbers;
    QList<TCodedField> FCoded;
    QComboBox* FCta = nullptr;
    QComboBox* FOwner = nullptr;
    QLineEdit* FGoodsNames = nullptr;

    QLabel* FTraceTitle = nullptr;
    QLabel* FTraceCount = nullptr;
    QTableWidget* FTraceGrid = nullptr;
    QAction* FEditTrace = nullptr;
    QAction* FDeleteTrace = nullptr;
};
