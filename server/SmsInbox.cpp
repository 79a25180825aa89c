#include "SmsInbox.h"

#include "Directory.h"
#include "OnlineUsers.h"
#include "ServerContext.h"
#include "ServerLog.h"
#include "SmsGateway.h"
#include "UserAccount.h"

#include <JsonWriter.h>
#include <ProtocolNumbers.h>
#include <QFile>
#include <QRegularExpression>

namespace {
// Read at most this much per look, so a huge append cannot stall the server.
constexpr qint64 MaxReadPerPoll = 1 << 20;
constexpr qint64 TailBytes = 64;

QByteArray TailOf(QFile& file, qint64 offset) {
    const qint64 from = qMax<qint64>(0, offset - TailBytes);
    if (!file.seek(from))
        return {};
    return file.read(offset - from);
}
} // namespace

TSmsInbox::TSmsInbox(TServerContext& context, QObject* parent)
    : QObject(parent), FContext(context) {
    FTimer.setInterval(PollIntervalMs);
    connect(&FTimer, &QTimer::timeout, this, &TSmsInbox::Poll);
}

void TSmsInbox::SetFile(const QString& fileName) {
    FFile = fileName;
    FOffset = 0;
    FTail.clear();
    QFile inbox(FFile);
    if (!FFile.isEmpty() && inbox.open(QIODevice::ReadOnly)) {
        FOffset = inbox.size();
        FTail = TailOf(inbox, FOffset);
    }
    if (FFile.isEmpty())
        FTimer.stop();
    else
        FTimer.start();
}

void TSmsInbox::Poll() {
    if (FFile.isEmpty())
        return;
    QFile inbox(FFile);
    if (!inbox.open(QIODevice::ReadOnly))
        return; // not there yet
    // A file cut short or replaced starts again from its beginning.
    if (!StillAppended(inbox)) {
        FOffset = 0;
        FTail.clear();
    }
    if (inbox.size() == FOffset || !inbox.seek(FOffset))
        return;
    const QByteArray chunk = inbox.read(MaxReadPerPoll);
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = chunk.indexOf('\n', start);
        if (end < 0)
            break;
        Deliver(chunk.mid(start, end - start));
        start = end + 1;
    }
    // A line still being written waits for its end, unless it can never
    // become a valid one.
    if (chunk.size() - start > MaxLineBytes) {
        qCWarning(lcServer).noquote() << "SMS inbox: an overlong line dropped";
        start = chunk.size();
    }
    FOffset += start;
    FTail = TailOf(inbox, FOffset);
}

bool TSmsInbox::StillAppended(QFile& inbox) const {
    if (inbox.size() < FOffset)
        return false;
    const qint64 from = FOffset - FTail.size();
    return inbox.seek(from) && inbox.read(FTail.size()) == FTail;
}

void TSmsInbox::Deliver(const QByteArray& raw) {
    static const QRegularExpression number(QStringLiteral("\\A\\+?[0-9]{3,20}\\z"));
    if (raw.size() > MaxLineBytes) {
        qCWarning(lcServer).noquote() << "SMS inbox: an overlong line dropped";
        return;
    }
    QString line = QString::fromUtf8(raw);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    const QString phone = (tab < 0 ? QString() : line.left(tab)).trimmed();
    const QString text = tab < 0 ? QString() : line.mid(tab + 1);
    if (!number.match(phone).hasMatch() || text.trimmed().isEmpty()) {
        if (!line.trimmed().isEmpty())
            qCWarning(lcServer).noquote()
                << "SMS inbox: a line that is not \"phone<TAB>text\" dropped";
        return;
    }
    const TUserAccount* receiver =
        FContext.Directory().FindUser(FContext.Sms().LastSenderTo(phone));
    if (!receiver) {
        qCInfo(lcServer).noquote() << "SMS inbox: nobody texted" << phone << "- reply dropped";
        return;
    }
    // Offline receivers miss it, as with one-to-one messages.
    if (!FContext.Online().SessionOf(*receiver)) {
        qCInfo(lcServer).noquote()
            << "SMS inbox: reply from" << phone << "missed:" << receiver->UserId << "is offline";
        return;
    }
    // The phone's owner, when he is an account of the service.
    const TUserAccount* owner = nullptr;
    for (const TUserAccount* u : FContext.Directory().Users()) {
        if (u->PhoneNum == phone) {
            owner = u;
            break;
        }
    }
    TJsonWriter reply;
    reply.AddString("fromuser", owner ? owner->UserId : QString())
        .AddString("fromnickname", owner ? owner->NickName : phone)
        .AddString("content", text)
        .AddString("phonenum", phone);
    FContext.SendToUser(*receiver, PN_PhoneReply, reply);
    ++FDelivered;
    qCInfo(lcServer).noquote() << "SMS inbox: reply from" << phone << "to" << receiver->UserId;
}
