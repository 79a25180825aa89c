#pragma once

#include <QDialog>

// The About box: product name, application title, version and remark.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
};
