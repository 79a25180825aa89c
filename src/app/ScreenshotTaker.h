#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class TfrmMain;

// Saves pictures of the program's own windows into a folder, for the
// screenshot script: the login dialog once painted, the main window after
// the contacts arrived, a hint popup over it and the "我的资讯" page. Does
// nothing without a folder.
class TScreenshotTaker : public QObject {
public:
    TScreenshotTaker(const QString& folder, TfrmMain& main);
    void LoginShown(QWidget* login);
    void MainWindowShown();

private:
    void Save(QWidget* w, const QString& name);
    QString FFolder;
    TfrmMain& FMain;
};
