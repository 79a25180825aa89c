#pragma once

#include "frmWebToolPage.h"

// The department's knowledge base ("我的百科") at the KnowledgeUrl service address.
class TfrmKnowledge : public TfrmWebToolPage {
    Q_OBJECT
public:
    explicit TfrmKnowledge(QWidget* parent = nullptr);
};
