#pragma once

#include "frmWebToolPage.h"

// The department's quotations ("我的资讯").
class TfrmQuotation : public TfrmWebToolPage {
    Q_OBJECT
    Q_PROPERTY(QString pHref MEMBER pHref)
public:
    explicit TfrmQuotation(QWidget* parent = nullptr);

    // The start address; read when the page opens or goes home.
    QString pHref;
    QUrl StartUrl() const override;
};
