#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>

// Cuts an incoming byte stream into frames at each 0 byte. A frame that grows
// past the cap without its 0 byte is dropped whole: its bytes are discarded up
// to the next 0 byte, so a hostile or broken peer can never make the buffer
// grow without bound, and the frames after it still arrive.
class TFrameSplitter {
public:
    using FrameHandler = std::function<void(QByteArrayView frame)>;
    using OversizeHandler = std::function<void(qint64 droppedBytes)>;

    static constexpr qint64 DefaultMaxFrameBytes = 16 * 1024 * 1024;

    explicit TFrameSplitter(qint64 maxFrameBytes = DefaultMaxFrameBytes);

    void SetMaxFrameBytes(qint64 maxFrameBytes);
    qint64 MaxFrameBytes() const { return FMaxFrameBytes; }

    // Called with each complete frame (without its 0 byte), in order.
    void SetFrameHandler(FrameHandler handler) { FOnFrame = std::move(handler); }
    // Called once per dropped oversized frame, when its end is found.
    void SetOversizeHandler(OversizeHandler handler) { FOnOversize = std::move(handler); }

    void Feed(QByteArrayView bytes);
    // Forgets a partial frame (a new connection starts a new stream).
    void Reset();

    qsizetype BufferedBytes() const { return FBuffer.size(); }
    qsizetype BufferCapacity() const { return FBuffer.capacity(); }
    bool IsSkipping() const { return FSkipping; }

private:
    void AppendPartial(QByteArrayView bytes);

    qint64 FMaxFrameBytes;
    QByteArray FBuffer; // bytes of the frame being assembled
    bool FSkipping = false;
    qint64 FSkipped = 0;
    FrameHandler FOnFrame;
    OversizeHandler FOnOversize;
};
