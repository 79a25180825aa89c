#pragma once

#include "CrmContext.h"
#include "ExpertPhotoFtp.h"

#include <ExpertStore.h>
#include <QDialog>
#include <QHash>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TCrmDateEdit;

// "专家信息": one expert's profile. "确定" saves after a question, "取消"
// or closing discards. A stored expert's photo is replaced by "更新专家照片":
// the picture goes into the photo folder with a link page for a new expert,
// and an older photo of another name is removed there.
class TfrmExpAdd : public QDialog {
    Q_OBJECT
public:
    TfrmExpAdd(const TCrmContext& ctx, const TExpertPhotoPlace& place, QWidget* parent = nullptr);

    // Both show the dialog window-modal (open()).
    void OpenNew();
    void OpenExisting(qint64 no);

    // The steps of "更新专家照片" after the file was chosen.
    void UploadPhoto(const QString& path);
    // Opens the file dialog (window-modal) for UploadPhoto.
    void ChoosePhoto();

    TExpertPhotoView* Preview() const { return FPreview; }
    QPushButton* PhotoButton() const { return FPhotoButton; }
    std::optional<qint64> No() const { return FNo; }
    QString StoredPhoto() const { return FRecord.Value(QStringLiteral("Photo")).toString(); }

signals:
    void Saved(qint64 no);
    // "更新专家照片" ended: ok after "专家图片更新完毕！".
    void PhotoUploaded(bool ok);

private:
    QLineEdit* AddLine(const QString& column, const QString& caption, QWidget* panel);
    void FillPickers();
    void FillCta(const QString& dept);
    void ShowRecord();
    TExpertRecord ReadRecord() const;
    void ShowGoods();
    void ChooseGoods();
    void Confirm();
    void Save();
    void ShowError(const QString& error);

    TCrmContext FCtx;
    TExpertPhotoFtp* FFtp;
    std::optional<qint64> FNo;
    TExpertRecord FRecord;
    QString FGoodsCodes;

    QHash<QString, QLineEdit*> FLines;
    QComboBox* FCta = nullptr;
    QComboBox* FDept = nullptr;
    QComboBox* FSex = nullptr;
    QComboBox* FTradeMethod = nullptr;
    QLineEdit* FGoodsNames = nullptr;
    QToolButton* FGoodsButton = nullptr;
    QPlainTextEdit* FIntro = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    TCrmDateEdit* FBirthday = nullptr;
    TCrmDateEdit* FRegDate = nullptr;
    TExpertPhotoView* FPreview = nullptr;
    QPushButton* FPhotoButton = nullptr;
};
