#pragma once

#include "CrmContext.h"
#include "ExpertPhotoFtp.h"

#include <QDialog>

class QLabel;
class QTabWidget;

// "专家信息", read-only: an expert's nickname, name, sex, age, trade method,
// goods, introduction, photo and qualification card; the tab "我的互动区"
// is empty.
class TfrmExpInfo : public QDialog {
    Q_OBJECT
public:
    TfrmExpInfo(const TCrmContext& ctx, const TExpertPhotoPlace& place, qint64 no,
                QWidget* parent = nullptr);

    // The shown value of a field by its caption ("昵称", "姓名", ...).
    QString FieldText(const QString& caption) const;
    QLabel* CardLabel() const { return FCard; }
    TExpertPhotoView* Preview() const { return FPreview; }

private:
    QHash<QString, QLabel*> FFields;
    QLabel* FCard = nullptr;
    TExpertPhotoView* FPreview = nullptr;
};
