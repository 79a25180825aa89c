#include "RoomWindowSend.h"

#include "MessageHtml.h"

TRoomMessageOutcome BuildRoomMessage(const TRoomMessageDraft& draft) {
    TRoomMessageOutcome out;
    const QString text = draft.Text.trimmed();
    if (text.isEmpty()) {
        out.Refusal = TRoomSendRefusal::EmptyText;
        return out;
    }
    if (draft.To && draft.To->UserId.compare(draft.From.UserId, Qt::CaseInsensitive) == 0) {
        out.Refusal = TRoomSendRefusal::ToSelf;
        return out;
    }
    TMessageItem& m = out.Item;
    m.RoomID = draft.RoomID;
    m.Deptid = draft.Deptid;
    m.FromUser = draft.From.UserId;
    m.FromUserType = draft.From.UserType;
    m.FromUserIBTeach = draft.From.IBTeach;
    m.Content = TextToHtml(text, true);
    m.FontString = FontToJson(draft.Font);
    out.Uploads = draft.Pictures.UploadsFor(text);
    m.ImgData = PictureListText(out.Uploads);
    if (draft.To) {
        m.IsAlone = true;
        m.ToUser = draft.To->UserId;
        m.TouserType = draft.To->UserType;
    }
    return out;
}

QString RefusalText(TRoomSendRefusal refusal) {
    return refusal == TRoomSendRefusal::ToSelf ? QStringLiteral("不能给自己发消息！") : QString();
}

std::optional<TOrderItem> BuildRoomOrder(int roomId, const QString& deptId, const QString& text,
                                         const TFontDescriptor& font, const QString& hideString) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    TOrderItem o;
    o.RoomID = roomId;
    o.Deptid = deptId;
    o.Content = TextToHtml(trimmed, true);
    o.FontString = FontToJson(font);
    o.HideString = hideString;
    return o;
}

std::optional<QString> BuildRoomNotice(const QString& text, const TFontDescriptor& font) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return MakeRoomNoticeHtml(text, font);
}

QString EmptyNoticeText() {
    return QStringLiteral("请输入公告内容！");
}

TMicroblogTexts MessageMicroblogTexts(const QString& nickName, const QString& webSiteRoot,
                                      const QString& userId, const QString& text) {
    // Without a configured web site there is no page to link to.
    const QString tail = webSiteRoot.isEmpty() ? text.trimmed()
                                               : webSiteRoot + QStringLiteral("/hudong.asp?pid=") +
                                                     userId + QLatin1Char(' ') + text.trimmed();
    return {QStringLiteral("#盘中寄语#【") + nickName + QStringLiteral("】") + tail,
            QStringLiteral("#盘中寄语#【朗川】") + tail};
}

TMicroblogTexts InstructionMicroblogTexts(const QString& nickName, const QString& text) {
    return {QStringLiteral("#交易实验室#【") + nickName + QStringLiteral("】") + text,
            QStringLiteral("#交易实验室#【朗川】") + text};
}
