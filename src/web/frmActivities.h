#pragma once

#include "frmWebToolPage.h"

// The department's activities ("我的活动") at the ActivitiesUrl service address.
class TfrmActivities : public TfrmWebToolPage {
    Q_OBJECT
public:
    explicit TfrmActivities(QWidget* parent = nullptr);
};
