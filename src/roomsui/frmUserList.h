#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class TZelAppClient;

// A room's blacklist or assistant list, every entry ticked. Unticking an
// entry and confirming takes that user off the list for the whole room.
class TfrmUserList : public QDialog {
    Q_OBJECT

public:
    enum TListKind { BackList, AssistantList };

    TfrmUserList(TZelAppClient& client, TListKind kind, QWidget* parent = nullptr);

    // Fills the dialog; the list text is a bar list.
    void Prepare(int roomId, const QString& deptId, const QString& list);

    int RoomID() const { return FRoomID; }
    QString DeptID() const { return FDeptID; }
    QString List() const { return FList; }
    TListKind ListKind() const { return FKind; }

    QListWidget* CheckList = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancle = nullptr;

private:
    void DoOk();

    TZelAppClient& FClient;
    TListKind FKind;
    int FRoomID = 0;
    QString FDeptID;
    QString FList;
};
