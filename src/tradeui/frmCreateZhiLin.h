#pragma once

#include <ChatFeatures.h>
#include <QDialog>
#include <TradeInstruction.h>

class QLabel;
class QLineEdit;
class QPushButton;
class TGoodsLookup;

// "创建交易指令": an expert picks a goods from the dictionary and types the
// contract and three prices; the dialog yields the instruction's visible
// text and its hidden string. One dialog serves every room window and keeps
// its values between uses.
class TfrmCreateZhiLin : public QDialog, public IRoomInstructionComposer {
    Q_OBJECT
public:
    // dictionaryFile: the goods dictionary (TGoodsDictionary::DefaultFile()
    // in the program).
    explicit TfrmCreateZhiLin(const QString& dictionaryFile, QWidget* parent = nullptr);

    // Shows the dialog (modal to the application, without a nested event
    // loop); after "生成" composed gets both texts.
    void Compose(QWidget* parent, TComposed composed) override;

    bool IsOk() const { return FIsOk; }
    void SetIsOk(bool ok) { FIsOk = ok; }
    // The visible text; empty with Error() set when a price is no number.
    QString ZhiLin() const;
    QString HeYue() const;
    QString Error() const;
    TTradeInstruction Instruction() const;

    TGoodsLookup* dblcGoods = nullptr;
    QLineEdit* edGoods = nullptr;
    QLineEdit* EdtHeYue = nullptr;
    QLineEdit* EdtJin = nullptr;
    QLineEdit* EdtSun = nullptr;
    QLineEdit* EdtYing = nullptr;
    QPushButton* BtnCreate = nullptr;
    QPushButton* BtnClose = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Deliver(int result);

    bool FIsOk = false;
    QString FUnit; // the chosen goods' unit, looked up by its code
    TComposed FComposed;
};

// The composer the room windows are given: creates the dialog on first use
// and keeps it until the program ends.
class TInstructionComposer : public IRoomInstructionComposer {
public:
    explicit TInstructionComposer(QString dictionaryFile);
    ~TInstructionComposer() override;
    void Compose(QWidget* parent, TComposed composed) override;
    TfrmCreateZhiLin* Dialog() const { return FDialog; }

private:
    QString FDictionaryFile;
    TfrmCreateZhiLin* FDialog = nullptr;
};
