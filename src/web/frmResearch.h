#pragma once

#include "frmWebToolPage.h"

// The department's research ("我的研究").
class TfrmResearch : public TfrmWebToolPage {
    Q_OBJECT
    Q_PROPERTY(QString pHref MEMBER pHref)
public:
    explicit TfrmResearch(QWidget* parent = nullptr);

    // The start address; read when the page opens or goes home.
    QString pHref;
    QUrl StartUrl() const override;
};
