#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

// Lists the music folder and reads every file's length on a pool thread, so
// the window that shows them never waits on the disk: the list arrives first
// (the window shows the names at once), then the lengths one by one.
// Destroying the scan drops whatever it has not delivered yet.
class TMusicFolderScan : public QObject {
    Q_OBJECT
public:
    explicit TMusicFolderScan(QObject* parent = nullptr);
    ~TMusicFolderScan() override;

    // Starts a scan; results of an earlier one still under way are dropped.
    void Start(const QString& folder);

signals:
    void Listed(const QStringList& files);
    // ms is -1 when the file's length could not be read from its headers.
    void Measured(const QString& file, qint64 ms);
    void Finished();

private:
    struct TShared;
    std::shared_ptr<TShared> FShared;
};
