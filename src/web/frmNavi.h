#pragma once

#include "frmWebPage.h"

// Navigation management ("导航管理"); no tool bar, no context menu.
class TfrmNavi : public TfrmWebPage {
    Q_OBJECT
public:
    explicit TfrmNavi(QWidget* parent = nullptr);
};
