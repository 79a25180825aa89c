#include "FrameSplitter.h"

#include <algorithm>
#include <cstring>
#include <utility>

TFrameSplitter::TFrameSplitter(qint64 maxFrameBytes) {
    SetMaxFrameBytes(maxFrameBytes);
}

void TFrameSplitter::SetMaxFrameBytes(qint64 maxFrameBytes) {
    FMaxFrameBytes = maxFrameBytes > 0 ? maxFrameBytes : DefaultMaxFrameBytes;
}

void TFrameSplitter::Reset() {
    FBuffer = QByteArray();
    FSkipping = false;
    FSkipped = 0;
}

void TFrameSplitter::AppendPartial(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return;
    if (FSkipping) {
        FSkipped += bytes.size();
        return;
    }
    if (FBuffer.size() + bytes.size() > FMaxFrameBytes) {
        FSkipped = FBuffer.size() + bytes.size();
        FSkipping = true;
        FBuffer = QByteArray(); // release the memory, not just the size
        return;
    }
    // Grow geometrically but never past the cap, so the buffer's memory stays
    // within the limit too, not just its size.
    const qsizetype needed = FBuffer.size() + bytes.size();
    if (needed > FBuffer.capacity())
        FBuffer.reserve(static_cast<qsizetype>(
            std::min<qint64>(std::max<qint64>(needed, FBuffer.capacity() * 2), FMaxFrameBytes)));
    FBuffer.append(bytes);
}

void TFrameSplitter::Feed(QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype remaining = bytes.size();
    while (remaining > 0) {
        const char* zero =
            static_cast<const char*>(memchr(data, 0, static_cast<size_t>(remaining)));
        if (!zero) {
            AppendPartial(QByteArrayView(data, remaining));
            return;
        }
        const qsizetype length = zero - data;
        if (FSkipping) {
            const qint64 dropped = FSkipped + length;
            FSkipping = false;
            FSkipped = 0;
            if (FOnOversize)
                FOnOversize(dropped);
        } else if (FBuffer.isEmpty()) {
            // The whole frame is in this chunk: hand it on without a copy.
            if (length > FMaxFrameBytes) {
                if (FOnOversize)
                    FOnOversize(length);
            } else if (FOnFrame) {
                FOnFrame(QByteArrayView(data, length));
            }
        } else if (FBuffer.size() + length > FMaxFrameBytes) {
            const qint64 dropped = FBuffer.size() + length;
            FBuffer = QByteArray();
            if (FOnOversize)
                FOnOversize(dropped);
        } else {
            FBuffer.append(data, length);
            // Detach the frame before the handler runs so the handler may feed
            // more bytes or reset the splitter.
            const QByteArray frame = std::exchange(FBuffer, QByteArray());
            if (FOnFrame)
                FOnFrame(frame);
        }
        data = zero + 1;
        remaining -= length + 1;
    }
}
