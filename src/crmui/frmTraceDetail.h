#pragma once

#include <QDate>
#include <QDialog>

// "跟进内容": one follow-up of the report, read-only, with "关闭".
class TfrmTraceDetail : public QDialog {
    Q_OBJECT
public:
    TfrmTraceDetail(const QDate& date, const QString& text, QWidget* parent = nullptr);
};
