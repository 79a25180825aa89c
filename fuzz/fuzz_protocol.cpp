// Frame splitting -> code-page decoding -> envelope -> dispatcher and getters,
// fed with arbitrary bytes. Nothing may crash, hang or leak.
#include <CodePage.h>
#include <FrameSplitter.h>
#include <JsonObject.h>
#include <ProtocolData.h>
#include <QCoreApplication>
#include <ZelAppClient.h>
#include <cstddef>
#include <cstdint>

namespace {

// Builds the application object and one client on the first call and returns that same client for
// every input. Its state therefore carries over from one input to the next, which is why the
// target clears lists at its end.
TZelAppClient& Client() {
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // must be static as well.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Constructed before the client, and so destroyed after it.
    static QCoreApplication app(argc, argv);
    static TZelAppClient client;
    static bool wired = false;
    if (!wired) {
        wired = true;
        // Every event assigned, so every case parses its message.
        client.OnConnect = [](TZelAppClient*, bool) {};
        // The handler owns the room item it is given and frees it on return, so ignoring it leaks
        // nothing.
        client.OnCreateRoom = [](TZelAppClient*, std::unique_ptr<TRoomItem>, const QString&) {};
        client.OnEditRoom = [](TZelAppClient*, const TRoomItem*, const QString&) {};
        // Also runs a query on the parsed room, so that its fields are used and not just stored.
        client.OnAddRoomItem = [](TZelAppClient*, std::unique_ptr<TRoomItem> r) {
            (void)r->IsHaveCourse();
        };
        client.OnDeleteRoom = [](TZelAppClient*, const QString&, bool, int) {};
        client.OnEnterRoom = [](TZelAppClient*, std::unique_ptr<TMeInfo>, const TRoomItem&, bool,
                                const QString&) {};
        client.OnExitRoom = [](TZelAppClient*, int, int, int, const QString&, const QString&) {};
        client.OnRecNotice = [](TZelAppClient*, int, int, const QString&) {};
        client.OnRecCmd = [](TZelAppClient*, const TOrderItem&) {};
        client.OnRecMes = [](TZelAppClient*, const TMessageItem&) {};
        client.OnAddRoomUserItem = [](TZelAppClient*, int, bool, const QString&) {};
        client.OnChageAssistant = [](TZelAppClient*, int, const QString&, const QString&) {};
        client.OnChageBackList = [](TZelAppClient*, int, const QString&, const QString&) {};
        client.OnSetAssistant = [](TZelAppClient*, int, const QString&, const QString&) {};
        client.OnKickUser = [](TZelAppClient*, int, const QString&, const QString&) {};
        client.OnLogin = [](TZelAppClient*, int) {};
        client.OnImFriendList = [](TZelAppClient*, const QString&) {};
        client.OnUserState = [](TZelAppClient*, const QString&, bool) {};
        client.OnDisConnectUser = [](TZelAppClient*, const QString&) {};
        client.OnAddUserToImUserList = [](TZelAppClient*, TMeInfo*) {};
        // Frames the client sends in reply are dropped, as nothing is connected.
        client.SetFrameSink([](const QString&) {});
    }
    return client;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TZelAppClient& client = Client();
    // Static, so the decoder is set up once and not for each input.
    static TCodePage gbk(QStringLiteral("GBK"));
    // A new splitter for each input, so an unfinished frame left by one cannot change how the next
    // is read.
    TFrameSplitter splitter(4096);
    // Runs once for each frame the splitter finds, so one input can drive the client through
    // several messages in a row.
    splitter.SetFrameHandler([&](QByteArrayView frame) {
        const QString text = gbk.Decode(frame);
        client.DoReceiveData(client.Transport(), text);
        // The getters on whatever object the frame holds.
        TJsonDocument doc(text);
        const TJsonObject root = doc.Root();
        // Each key is read as text, number, boolean and list whatever its real type, so missing
        // keys and wrong types are covered too.
        for (const char* key : {"protocol", "data", "version", "roomlist"}) {
            (void)root.S(QLatin1StringView(key));
            (void)root.I(QLatin1StringView(key));
            (void)root.B(QLatin1StringView(key));
            for (const TJsonObject& o : root.Objects(QLatin1StringView(key)))
                (void)o.S("roomid");
        }
        // And the way back: whatever was read must write as a frame.
        (void)gbk.Encode(MakeProtocolData(root.I32("protocol"), root.S("data")));
    });
    // Feed in two pieces so partial frames are exercised too.
    const size_t half = size / 2;
    // The first piece is rounded down: 5 bytes are fed as 2 and 3, a single byte as 0 and 1, and
    // an empty input as two empty pieces.
    splitter.Feed(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(half)));
    // Uses size - half rather than half, so the last byte of an odd length is not lost.
    splitter.Feed(QByteArrayView(reinterpret_cast<const char*>(data) + half,
                                 static_cast<qsizetype>(size - half)));
    client.ClearFriendList(); // 10034 adds contacts: keep memory flat across inputs
    // This list belongs to the same static client, so its entries would otherwise stay for the
    // next input.
    client.MeInfo.ServiceList.clear();
    return 0;
}
