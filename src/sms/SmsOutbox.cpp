#include "SmsOutbox.h"

TSmsOutbox::TResult TSmsOutbox::Answered(const TPhoneMesItem& result) {
    const QString content = FWaiting.isEmpty() ? QString() : FWaiting.dequeue();
    TResult r;
    r.HintTitle = QStringLiteral("系统提示");
    if (result.IsSendOk) {
        r.RefreshBalance = true;
        r.HintText = QStringLiteral("短信发送成功！");
    } else {
        KeepAsDraft(content);
        r.HintText = QStringLiteral("短信发送失败，请联系管理员！");
    }
    return r;
}

QString TSmsOutbox::TakeDraft() {
    return FDrafts.isEmpty() ? QString() : FDrafts.dequeue();
}

void TSmsOutbox::ConnectionLost() {
    while (!FWaiting.isEmpty())
        KeepAsDraft(FWaiting.dequeue());
}

void TSmsOutbox::KeepAsDraft(const QString& content) {
    // Each refused text comes back whole in a compose window of its own:
    // joined, two texts could pass the limit and be cut.
    if (!content.isEmpty())
        FDrafts.enqueue(content);
}
