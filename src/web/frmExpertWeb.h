#pragma once

#include "frmWebPage.h"

// The department's expert list ("我的专家"); no tool bar, no context menu.
class TfrmExpertWeb : public TfrmWebPage {
    Q_OBJECT
public:
    explicit TfrmExpertWeb(QWidget* parent = nullptr);
};
