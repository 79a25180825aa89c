#pragma once

#include "CrmContext.h"

#include <QWidget>

class QListWidget;

// "已订阅短信指令的客户": the followers of the signed-in expert who receive
// his instructions by SMS; the caption ends with their number
// ("  共：n个"). A window of its own; closing it destroys it.
class TfrmExpertSms : public QWidget {
    Q_OBJECT
public:
    explicit TfrmExpertSms(const TCrmContext& ctx, QWidget* parent = nullptr);

    QListWidget* List() const { return FList; }
    void Reload();

private:
    TCrmContext FCtx;
    QListWidget* FList;
};
