#pragma once

#include <FileItem.h>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TfrmFileShare;

// Upload ("上传共享文件") and edit ("编辑文件信息") of one shared file.
// Opens window-modal; closing destroys it.
class TfrmAddFile : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxMarkLength = 200;

    // Without an item: upload mode. With one: edit mode for that record.
    TfrmAddFile(TfrmFileShare* FileShareForm, const TFileItem* FileItem);

    bool IsEditMode() const { return FEditMode; }
    QLineEdit* FileEdit() const { return EdtFile; }
    QLineEdit* PasswordEdit() const { return EdtPwd; }
    QPlainTextEdit* MarkEdit() const { return MmoMark; }
    QPushButton* ActionButton() const { return BtnOk; }
    QPushButton* CancelButton() const { return BtnCancel; }
    QToolButton* BrowseButton() const { return BtnBrowse; }

private:
    void Act();
    void Browse();

    TfrmFileShare* FFileShareForm;
    TFileItem FFileItem;
    bool FEditMode;
    QLabel* LblFile = nullptr;
    QLineEdit* EdtFile = nullptr;
    QToolButton* BtnBrowse = nullptr;
    QLineEdit* EdtPwd = nullptr;
    QPlainTextEdit* MmoMark = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
};
