#include "MusicDuration.h"

#include <QFile>
#include <QtEndian>
#include <array>
#include <optional>

namespace {

quint32 Le32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}
quint16 Le16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 Be32(const char* p) {
    return qFromBigEndian<quint32>(p);
}

qint64 Ms(double seconds) {
    return seconds < 0 ? -1 : static_cast<qint64>(seconds * 1000.0 + 0.5);
}

// --- WAV ---------------------------------------------------------------------

qint64 WavDuration(QFile& f) {
    const qint64 size = f.size();
    qint64 pos = 12;
    quint32 byteRate = 0;
    while (pos + 8 <= size) {
        f.seek(pos);
        const QByteArray head = f.read(8);
        if (head.size() != 8)
            return -1;
        const quint32 chunk = Le32(head.constData() + 4);
        if (head.startsWith("fmt ")) {
            const QByteArray fmt = f.read(16);
            if (fmt.size() != 16)
                return -1;
            byteRate = Le32(fmt.constData() + 8);
        } else if (head.startsWith("data")) {
            if (byteRate == 0)
                return -1;
            // A writer that never came back to fix the size leaves 0 or
            // 0xFFFFFFFF; the rest of the file is the data then.
            qint64 bytes = chunk;
            if (bytes == 0 || bytes == 0xFFFFFFFF || pos + 8 + bytes > size)
                bytes = size - pos - 8;
            return Ms(double(bytes) / byteRate);
        }
        pos += 8 + qint64(chunk) + (chunk & 1);
    }
    return -1;
}

// --- Ogg ---------------------------------------------------------------------

struct TOggStream {
    quint32 Serial = 0;
    double Rate = 0;    // granule positions per second
    qint64 PreSkip = 0; // Opus: granules before the first sample
};

std::optional<TOggStream> OggStream(QFile& f) {
    f.seek(0);
    const QByteArray page = f.read(27 + 255 + 64);
    if (page.size() < 28 || !page.startsWith("OggS"))
        return std::nullopt;
    TOggStream s;
    s.Serial = Le32(page.constData() + 14);
    const int segments = quint8(page[26]);
    const int body = 27 + segments;
    if (page.size() < body + 19)
        return std::nullopt;
    const char* p = page.constData() + body;
    if (memcmp(p, "\x01vorbis", 7) == 0) {
        s.Rate = Le32(p + 12);
    } else if (memcmp(p, "OpusHead", 8) == 0) {
        s.Rate = 48000; // Opus granules always count 48 kHz samples
        s.PreSkip = Le16(p + 10);
    } else {
        return std::nullopt;
    }
    if (s.Rate <= 0)
        return std::nullopt;
    return s;
}

qint64 OggDuration(QFile& f) {
    const std::optional<TOggStream> s = OggStream(f);
    if (!s)
        return -1;
    // The last page of the stream carries the granule of its last sample;
    // pages are at most 64 KiB, so the tail holds it.
    constexpr qint64 kTail = 65307 + 27;
    const qint64 size = f.size();
    const qint64 from = qMax<qint64>(0, size - kTail);
    f.seek(from);
    const QByteArray tail = f.read(size - from);
    for (qsizetype at = tail.lastIndexOf("OggS"); at >= 0;
         at = at > 0 ? tail.lastIndexOf("OggS", at - 1) : -1) {
        if (at + 27 > tail.size())
            continue;
        const char* h = tail.constData() + at;
        if (Le32(h + 14) != s->Serial)
            continue;
        const qint64 granule = qFromLittleEndian<qint64>(h + 6);
        if (granule < 0)
            continue; // -1: no packet ends on this page
        return Ms(double(granule - s->PreSkip) / s->Rate);
    }
    return -1;
}

// --- FLAC --------------------------------------------------------------------

qint64 FlacDuration(QFile& f) {
    f.seek(4);
    const QByteArray block = f.read(4 + 18);
    if (block.size() != 22 || (quint8(block[0]) & 0x7f) != 0) // STREAMINFO comes first
        return -1;
    const auto* p = reinterpret_cast<const quint8*>(block.constData()) + 4;
    const quint32 rate = (quint32(p[10]) << 12) | (quint32(p[11]) << 4) | (p[12] >> 4);
    const quint64 samples = (quint64(p[13] & 0x0f) << 32) | Be32(block.constData() + 4 + 14);
    if (rate == 0 || samples == 0)
        return -1;
    return Ms(double(samples) / rate);
}

// --- MP3 ---------------------------------------------------------------------

struct TMpegFrame {
    int Version = 0; // 1, 2 or 25 (2.5)
    int Layer = 0;
    int Bitrate = 0; // bits per second
    int Rate = 0;    // samples per second
    int Bytes = 0;   // frame length
    int Samples = 0; // samples per frame
    bool Mono = false;
};

std::optional<TMpegFrame> ParseFrame(const quint8* h) {
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0)
        return std::nullopt;
    static constexpr std::array<int, 16> kV1L1{0,   32,  64,  96,  128, 160, 192, 224,
                                               256, 288, 320, 352, 384, 416, 448, -1};
    static constexpr std::array<int, 16> kV1L2{0,   32,  48,  56,  64,  80,  96,  112,
                                               128, 160, 192, 224, 256, 320, 384, -1};
    static constexpr std::array<int, 16> kV1L3{0,   32,  40,  48,  56,  64,  80,  96,
                                               112, 128, 160, 192, 224, 256, 320, -1};
    static constexpr std::array<int, 16> kV2L1{0,   32,  48,  56,  64,  80,  96,  112,
                                               128, 144, 160, 176, 192, 224, 256, -1};
    static constexpr std::array<int, 16> kV2L23{0,  8,  16, 24,  32,  40,  48,  56,
                                                64, 80, 96, 112, 128, 144, 160, -1};
    TMpegFrame fr;
    switch ((h[1] >> 3) & 3) {
    case 0:
        fr.Version = 25;
        break;
    case 2:
        fr.Version = 2;
        break;
    case 3:
        fr.Version = 1;
        break;
    default:
        return std::nullopt;
    }
    switch ((h[1] >> 1) & 3) {
    case 1:
        fr.Layer = 3;
        break;
    case 2:
        fr.Layer = 2;
        break;
    case 3:
        fr.Layer = 1;
        break;
    default:
        return std::nullopt;
    }
    const int bi = h[2] >> 4;
    const int ri = (h[2] >> 2) & 3;
    if (bi == 0 || bi == 15 || ri == 3)
        return std::nullopt;
    int kbps = 0;
    if (fr.Version == 1)
        kbps = fr.Layer == 1 ? kV1L1[bi] : fr.Layer == 2 ? kV1L2[bi] : kV1L3[bi];
    else
        kbps = fr.Layer == 1 ? kV2L1[bi] : kV2L23[bi];
    static constexpr std::array<int, 3> kRates{44100, 48000, 32000};
    fr.Rate = kRates[ri] / (fr.Version == 1 ? 1 : fr.Version == 2 ? 2 : 4);
    fr.Bitrate = kbps * 1000;
    const int padding = (h[2] >> 1) & 1;
    fr.Mono = (h[3] >> 6) == 3;
    if (fr.Layer == 1) {
        fr.Samples = 384;
        fr.Bytes = (12 * fr.Bitrate / fr.Rate + padding) * 4;
    } else {
        fr.Samples = (fr.Layer == 3 && fr.Version != 1) ? 576 : 1152;
        fr.Bytes = fr.Samples / 8 * fr.Bitrate / fr.Rate + padding;
    }
    if (fr.Bytes < 4)
        return std::nullopt;
    return fr;
}

qint64 Mp3Duration(QFile& f) {
    const qint64 size = f.size();
    qint64 start = 0;
    QByteArray head = f.read(10);
    if (head.size() == 10 && head.startsWith("ID3")) {
        const auto* p = reinterpret_cast<const quint8*>(head.constData());
        start = 10 + ((qint64(p[6] & 0x7f) << 21) | (p[7] << 14) | (p[8] << 7) | (p[9] & 0x7f));
        if (p[5] & 0x10)
            start += 10; // footer
    }
    // The first frame: two consecutive frame headers, so that stray bytes
    // that look like a sync word (cover pictures, junk) are not taken.
    constexpr qint64 kSearch = 64 * 1024;
    f.seek(start);
    const QByteArray buf = f.read(kSearch + 4096);
    const auto* b = reinterpret_cast<const quint8*>(buf.constData());
    for (qsizetype i = 0; i + 4 <= buf.size() && i < kSearch; ++i) {
        const std::optional<TMpegFrame> fr = ParseFrame(b + i);
        if (!fr)
            continue;
        const qsizetype next = i + fr->Bytes;
        if (next + 4 <= buf.size()) {
            const std::optional<TMpegFrame> second = ParseFrame(b + next);
            if (!second || second->Rate != fr->Rate || second->Layer != fr->Layer)
                continue;
        } else if (start + next != size) {
            continue;
        }
        // A Xing/Info or VBRI header in the first frame counts the frames.
        const int side = fr->Version == 1 ? (fr->Mono ? 17 : 32) : (fr->Mono ? 9 : 17);
        const qsizetype xing = i + 4 + side;
        if (xing + 12 <= buf.size() &&
            (memcmp(b + xing, "Xing", 4) == 0 || memcmp(b + xing, "Info", 4) == 0)) {
            if (Be32(buf.constData() + xing + 4) & 1) {
                const quint32 frames = Be32(buf.constData() + xing + 8);
                return Ms(double(frames) * fr->Samples / fr->Rate);
            }
        }
        const qsizetype vbri = i + 4 + 32;
        if (vbri + 18 <= buf.size() && memcmp(b + vbri, "VBRI", 4) == 0) {
            const quint32 frames = Be32(buf.constData() + vbri + 14);
            return Ms(double(frames) * fr->Samples / fr->Rate);
        }
        qint64 audio = size - (start + i);
        f.seek(size - 128);
        if (size >= 128 && f.read(3) == "TAG")
            audio -= 128;
        return Ms(double(audio) * 8 / fr->Bitrate);
    }
    return -1;
}

} // namespace

qint64 ReadMusicDuration(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray magic = f.peek(12);
    if (magic.size() < 4)
        return -1;
    if (magic.startsWith("RIFF") && magic.mid(8, 4) == "WAVE")
        return WavDuration(f);
    if (magic.startsWith("OggS"))
        return OggDuration(f);
    if (magic.startsWith("fLaC"))
        return FlacDuration(f);
    const auto* m = reinterpret_cast<const quint8*>(magic.constData());
    if (magic.startsWith("ID3") || (m[0] == 0xff && (m[1] & 0xe0) == 0xe0))
        return Mp3Duration(f);
    return -1;
}

QString MusicDurationText(qint64 ms) {
    const qint64 totalSeconds = qMax<qint64>(0, ms) / 1000;
    const qint64 hours = totalSeconds / 3600;
    const qint64 minutes = totalSeconds % 3600 / 60;
    const qint64 seconds = totalSeconds % 60;
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (hours > 0)
        return two(hours) + u':' + two(minutes) + u':' + two(seconds);
    return two(minutes) + u':' + two(seconds);
}
