#pragma once

#include <GoodsDictionary.h>
#include <QComboBox>
#include <memory>

class QStandardItemModel;
class QTableView;

// The goods drop-down of both trade windows: shows the chosen code and drops
// down a table of every goods with the titles "代码", "品种", "交易单位" and
// "交易所". No free typing: a code comes from the list, or is set by the
// program (a received instruction may name a code the list lacks; it is
// shown as it came).
class TGoodsLookup : public QComboBox {
    Q_OBJECT
public:
    explicit TGoodsLookup(QWidget* parent = nullptr);

    void SetDictionary(std::shared_ptr<const TGoodsDictionary> dictionary);
    std::shared_ptr<const TGoodsDictionary> Dictionary() const { return FDictionary; }

    // The chosen code; empty when none.
    QString Code() const;
    void SetCode(const QString& code);
    // The dictionary row of the chosen code, or nullptr.
    const TGoodsRow* Row() const;

    QTableView* Table() const { return FTable; }
    // The drop-down's column widths in characters (code, name, unit,
    // exchange); a column is wider where a value needs it.
    static constexpr int kColumnChars[] = {5, 10, 3, 30};

    void showPopup() override;

signals:
    // The user closed the drop-down on a goods.
    void GoodsChosen(const TGoodsRow& row);

private:
    // The columns at their listed widths, widened where a value needs more.
    void FitColumns();

    std::shared_ptr<const TGoodsDictionary> FDictionary;
    QStandardItemModel* FModel;
    QTableView* FTable;
};
