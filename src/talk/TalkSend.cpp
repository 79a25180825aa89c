#include "TalkSend.h"

#include <MessageHtml.h>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

TTalkRefusal CheckTalkSend(const QString& text, const TMeInfo* contact, int ownUserType) {
    if (text.trimmed().isEmpty())
        return TTalkRefusal::Empty;
    if (!contact)
        return TTalkRefusal::NoContact;
    if (!contact->IsOnline)
        return TTalkRefusal::Offline;
    if (ownUserType == 1 && contact->NoDisturb)
        return TTalkRefusal::NoDisturb;
    return TTalkRefusal::None;
}

QString TalkRefusalText(TTalkRefusal refusal) {
    switch (refusal) {
    case TTalkRefusal::NoContact:
    case TTalkRefusal::Offline:
        return QStringLiteral("该用户不在线不能对其发送即时消息，请选择发送短信功能！");
    case TTalkRefusal::NoDisturb:
        return QStringLiteral("该用户设置了免打扰功能,暂时无法对其发送消息！");
    case TTalkRefusal::None:
    case TTalkRefusal::Empty:
        break;
    }
    return QString();
}

QString TalkPictureListText(const std::vector<TTalkUpload>& uploads) {
    return PictureListText(uploads);
}

TTalkOutcome BuildTalkMessage(const TTalkDraft& draft, const TTalkPictureList& pictures) {
    TTalkOutcome out;
    const QString text = draft.Text.trimmed();
    TMessageItem& m = out.Item;
    m.Deptid = draft.ToDeptid;
    m.FromUser = draft.From.UserId;
    m.FromUserType = draft.From.UserType;
    m.FromNickName = draft.From.NickName;
    m.ToUser = draft.ToUserID;
    m.Content = TextToHtml(text, true);
    m.FontString = FontToJson(draft.Font);
    // The tags are looked for in the text as typed: TextToHtml leaves them
    // alone, but the check must not depend on that.
    out.Uploads = pictures.UploadsFor(draft.Text);
    m.ImgData = TalkPictureListText(out.Uploads);
    return out;
}

std::optional<TImageItem> MakeImageItem(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return std::nullopt;
    return TImageItem{QString::fromLatin1(hash.result().toHex()),
                      QFileInfo(fileName).absoluteFilePath()};
}
