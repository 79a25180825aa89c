/*
 * Declares a dialog that hands over its result by signal: the caller passes rows in, connects to
 * Chosen and receives copies of the checked entries.
 */
#pragma once

#include <QDialog>
#include <SmsPicker.h>

class QCheckBox;
class QPushButton;
class QTreeView;
class TSmsPickModel;

// "用户列表": the receiver picker of the compose window. Emits the checked
// friends on "确定".
class TfrmPhoneMesUserList : public QDialog {
    Q_OBJECT

public:
    TfrmPhoneMesUserList(QList<TSmsPickRow> rows, int viewerUserType, QWidget* parent = nullptr);

    TSmsPickModel* Model() const { return FModel; }
    QTreeView* View() const { return FView; }
    QCheckBox* SelectAll() const { return FSelectAll; }
    QPushButton* OkButton() const { return FOk; }

signals:
    // The list is empty when OK is clicked with nothing checked.
    void Chosen(const QList<TSmsReceiver>& receivers);

private:
    TSmsPickModel* FModel = nullptr;
    QTreeView* FView = nullptr;
    QCheckBox* FSelectAll = nullptr;
    QPushButton* FOk = nullptr;
};
