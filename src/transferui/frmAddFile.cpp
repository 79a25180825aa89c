#include "frmAddFile.h"

#include "frmFileShare.h"

#include <BareFileName.h>
#include <MessageBoxService.h>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

TfrmAddFile::TfrmAddFile(TfrmFileShare* FileShareForm, const TFileItem* FileItem)
    : QDialog(FileShareForm, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      FFileShareForm(FileShareForm), FEditMode(FileItem != nullptr) {
    if (FileItem)
        FFileItem = *FileItem;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(FEditMode ? QStringLiteral("编辑文件信息") : QStringLiteral("上传共享文件"));

    auto* grid = new QGridLayout(this);
    LblFile = new QLabel(FEditMode ? QStringLiteral("文件名称") : QStringLiteral("本地文件"), this);
    EdtFile = new QLineEdit(this);
    EdtFile->setMinimumWidth(280);
    BtnBrowse = new QToolButton(this);
    BtnBrowse->setText(QStringLiteral("..."));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(EdtFile, 1);
    fileRow->addWidget(BtnBrowse);
    BtnBrowse->setVisible(!FEditMode);
    grid->addWidget(LblFile, 0, 0);
    grid->addLayout(fileRow, 0, 1);

    EdtPwd = new QLineEdit(this);
    grid->addWidget(new QLabel(QStringLiteral("密码"), this), 1, 0);
    grid->addWidget(EdtPwd, 1, 1);
    auto* hint = new QLabel(QStringLiteral("不需要设置密码请留空！"), this);
    hint->setStyleSheet(QStringLiteral("color: gray;"));
    grid->addWidget(hint, 2, 1);

    MmoMark = new QPlainTextEdit(this);
    MmoMark->setFixedHeight(80);
    grid->addWidget(new QLabel(QStringLiteral("备注"), this), 3, 0, Qt::AlignTop);
    grid->addWidget(MmoMark, 3, 1);
    // The memo holds at most 200 characters, as the server keeps them.
    connect(MmoMark, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = MmoMark->toPlainText();
        if (text.size() > MaxMarkLength) {
            MmoMark->setPlainText(text.left(MaxMarkLength));
            MmoMark->moveCursor(QTextCursor::End);
        }
    });

    BtnOk = new QPushButton(FEditMode ? QStringLiteral("保存") : QStringLiteral("上传"), this);
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    grid->addLayout(buttons, 4, 0, 1, 2);

    if (FEditMode) {
        // A row added by an upload keeps the local path; the name is its
        // last part.
        EdtFile->setText(BareFileName(FFileItem.FileName));
        EdtPwd->setText(FFileItem.Pwd);
        MmoMark->setPlainText(FFileItem.Mark);
    }
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmAddFile::Act);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnBrowse, &QToolButton::clicked, this, &TfrmAddFile::Browse);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmAddFile::Browse() {
    auto* dialog = new QFileDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString& file) { EdtFile->setText(QDir::toNativeSeparators(file)); });
    dialog->open();
}

void TfrmAddFile::Act() {
    if (FEditMode) {
        if (EdtFile->text().trimmed().isEmpty()) {
            TMessageBoxService::OpenError(this, QStringLiteral("文件名称不能为空！"));
            EdtFile->setFocus();
            return;
        }
        // The window sends the edit on accepted().
        accept();
        return;
    }
    const QFileInfo local(EdtFile->text());
    if (EdtFile->text().isEmpty() || !local.exists() || !local.isFile()) {
        TMessageBoxService::OpenError(this, QStringLiteral("本地文件不存在，请重新选择！"));
        EdtFile->setFocus();
        return;
    }
    FFileShareForm->AddUpFileTask(local.absoluteFilePath(), EdtPwd->text().trimmed(),
                                  MmoMark->toPlainText().trimmed());
    accept();
}
