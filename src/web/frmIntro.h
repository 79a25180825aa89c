#pragma once

#include "frmWebToolPage.h"

// The trading guide, the main window's first tab; no context menu.
class TfrmIntro : public TfrmWebToolPage {
    Q_OBJECT
public:
    explicit TfrmIntro(QWidget* parent = nullptr);
};
