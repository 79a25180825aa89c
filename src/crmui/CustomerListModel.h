#pragma once

#include <CrmLookups.h>
#include <CustomerQuery.h>
#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <array>

// The figures of the customer window's bottom bar.
struct TCustomerTotals {
    qint64 RowCount = 0;
    qint64 Moneys = 0;    // in 万元, as the customers' margins are kept
    qint64 Following = 0; // no account opened yet
    qint64 Lumora = 0;    // online customers
    qint64 Opened = 0;
    qint64 Trading = 0;
};

// The customer grid over a statement of TCustomerQuery. The row count comes
// from the totals statement, so the bottom bar knows it without reading every
// row; rows arrive in pages as the view scrolls, and sorting happens in the
// database. A fetched row is kept as one text with offsets, so even a list
// scrolled to its end over 100,000 customers stays small.
class TCustomerListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PageSize = 200;
    // The role giving a row's customer number (the table's key).
    static constexpr int NoRole = Qt::UserRole + 1;

    TCustomerListModel(QSqlDatabase db, TCustomerQuery query, QObject* parent = nullptr);

    // The grid's fields in column order and their titles.
    static const QStringList& Fields();
    static QString FieldTitle(const QString& field);

    // Shows the rows of a statement (without order): runs the totals and the
    // first page. On failure the grid is empty and error holds the
    // database's text.
    bool Load(const TCrmStatement& rows, QString* error = nullptr);
    // Runs the current statement again, with the current sort.
    bool Reload(QString* error = nullptr);
    // A click on a column title: re-sorts in the database. False for a
    // column that cannot sort (nothing changes) or a failed statement.
    bool SortByField(const QString& field, QString* error = nullptr);
    const TCrmGridSort& Sort() const { return FSort; }
    const TCrmStatement& Statement() const { return FRows; }

    TCustomerTotals Totals() const { return FTotals; }
    int FetchedRows() const { return FRowsFetched.size(); }
    qint64 CustomerNo(int row) const;
    // The name staff know the customer by: the person's name, else the
    // company's.
    QString CustomerName(int row) const;
    // Fetches pages until the customer is in; -1 when it is not listed.
    int RowOfCustomer(qint64 no);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

signals:
    // A page could not be read while scrolling; the text is the database's.
    void FetchFailed(const QString& error);

private:
    enum TRowFlag : quint8 { Stock = 1, Opened = 2, Trading = 4 };
    struct TRow {
        qint64 No = 0;
        quint8 Flags = 0;
        QString Texts;                    // every column's text, one after the other
        std::array<quint16, 27> Starts{}; // column i is Texts[Starts[i], Starts[i + 1])
        QStringView Text(int column) const;
    };

    bool RunTotals(QString* error);
    bool FetchPage(QString* error);
    bool LoadKeys(QString* error);
    // Reads a statement's rows into TRows.
    bool ReadRows(const TCrmStatement& statement, QVector<TRow>* rows, QString* error) const;
    // Re-reads from the first page, with or without the totals.
    bool Restart(bool withTotals, QString* error);
    static QString DisplayText(const QString& field, const QVariant& value);

    QSqlDatabase FDb;
    TCustomerQuery FQuery;
    TCrmGridSort FSort;
    TCrmStatement FRows;
    TCustomerTotals FTotals;
    QVector<TRow> FRowsFetched;
    // Every row's key in order, read when the list is scrolled past its
    // first page.
    QVector<qint64> FKeys;
    bool FKeysLoaded = false;
    bool FFetchFailed = false;
};
