#include <MessageHtml.h>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

QString Data(const QString& relative) {
    return SourceDir() + QStringLiteral("/data/") + relative;
}

// Every emoticon exists under its exact name, decodes as a 24x24 GIF with
// a clear background, and no two look the same.
TEST(ProgramAssets, TheHundredAndTwentyEmoticons) {
    QSet<QByteArray> seen;
    for (int n = 1; n <= 120; ++n) {
        const QString name = FaceName(n);
        const QString file = Data(QStringLiteral("images/face/") + name);
        ASSERT_TRUE(QDir(Data(QStringLiteral("images/face"))).entryList().contains(name))
            << qPrintable(name);
        QImageReader reader(file);
        EXPECT_EQ(reader.format(), QByteArray("gif")) << qPrintable(name);
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << qPrintable(name);
        EXPECT_EQ(image.size(), QSize(24, 24)) << qPrintable(name);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << qPrintable(name) << " corner is clear";
        EXPECT_EQ(qAlpha(image.pixel(12, 12)), 255) << qPrintable(name);
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        seen.insert(
            QByteArray(reinterpret_cast<const char*>(argb.constBits()), argb.sizeInBytes()));
    }
    EXPECT_EQ(seen.size(), 120) << "every emoticon is different";
}

// The page names exactly the 120 emoticons, each as a link and a picture
// of the same name, and nothing else.
TEST(ProgramAssets, TheEmoticonPageNamesExactlyTheEmoticons) {
    QFile page(Data(QStringLiteral("images/face/Face.html")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    EXPECT_FALSE(html.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
    static const QRegularExpression ref(QStringLiteral("(href|src)=\"([^\"]*)\""));
    QStringList links, pictures;
    for (auto it = ref.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        (m.captured(1) == u"href" ? links : pictures) << m.captured(2);
    }
    QStringList expected;
    for (int n = 1; n <= 120; ++n)
        expected << FaceName(n);
    EXPECT_EQ(links, expected);
    EXPECT_EQ(pictures, expected);
    QStringList files = QDir(Data(QStringLiteral("images/face"))).entryList(QDir::Files);
    files.removeAll(QStringLiteral("Face.html"));
    files.sort();
    expected.sort();
    EXPECT_EQ(files, expected) << "the folder holds only the page and its pictures";
}

// Heads by sex and presence: 48x48 with a clear background; the offline
// pictures are grey versions of the online ones.
TEST(ProgramAssets, HeadPictures) {
    const struct {
        const char* Online;
        const char* Offline;
    } heads[] = {{"Man.Png", "Man_.Png"}, {"WoMan.Png", "WoMan_.Png"}};
    for (const auto& h : heads) {
        const QImage on(Data(QStringLiteral("images/") + QLatin1String(h.Online)), "PNG");
        const QImage off(Data(QStringLiteral("images/") + QLatin1String(h.Offline)), "PNG");
        ASSERT_FALSE(on.isNull()) << h.Online;
        ASSERT_FALSE(off.isNull()) << h.Offline;
        EXPECT_EQ(on.size(), QSize(48, 48));
        EXPECT_EQ(off.size(), QSize(48, 48));
        EXPECT_TRUE(on.hasAlphaChannel());
        EXPECT_EQ(qAlpha(on.pixel(0, 0)), 0);
        bool coloured = false, grey = true;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const QRgb a = on.pixel(x, y), b = off.pixel(x, y);
                EXPECT_EQ(qAlpha(a), qAlpha(b)) << h.Offline << " keeps the outline";
                if (qAlpha(a) > 0 && (qRed(a) != qGreen(a) || qGreen(a) != qBlue(a)))
                    coloured = true;
                if (qAlpha(b) > 0 && (qRed(b) != qGreen(b) || qGreen(b) != qBlue(b)))
                    grey = false;
            }
        EXPECT_TRUE(coloured) << h.Online;
        EXPECT_TRUE(grey) << h.Offline;
    }
    const QImage man(Data(QStringLiteral("images/Man.Png")));
    const QImage woman(Data(QStringLiteral("images/WoMan.Png")));
    EXPECT_NE(man, woman);
}

// The notification sounds: PCM WAV files a sound effect can play, short,
// audible and not clipped.
TEST(ProgramAssets, NotificationSounds) {
    for (const char* name :
         {"PubMes.wav", "RoomMes.wav", "CmdMes.wav", "IMMes.wav", "Notice.wav"}) {
        QFile file(Data(QStringLiteral("Sound/") + QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = file.readAll();
        ASSERT_GT(bytes.size(), 44) << name;
        QDataStream in(bytes);
        in.setByteOrder(QDataStream::LittleEndian);
        char riff[4], wave[4], fmt[4], data[4];
        quint32 riffSize, fmtSize, rate, byteRate, dataSize;
        quint16 format, channels, align, bits;
        in.readRawData(riff, 4);
        in >> riffSize;
        in.readRawData(wave, 4);
        in.readRawData(fmt, 4);
        in >> fmtSize >> format >> channels >> rate >> byteRate >> align >> bits;
        in.readRawData(data, 4);
        in >> dataSize;
        EXPECT_EQ(QByteArray(riff, 4), "RIFF") << name;
        EXPECT_EQ(QByteArray(wave, 4), "WAVE") << name;
        EXPECT_EQ(QByteArray(fmt, 4), "fmt ") << name;
        EXPECT_EQ(format, 1) << name << " is PCM";
        EXPECT_EQ(bits, 16);
        EXPECT_EQ(QByteArray(data, 4), "data") << name;
        ASSERT_EQ(qsizetype(dataSize), bytes.size() - 44) << name;
        const double seconds = double(dataSize) / byteRate;
        EXPECT_GT(seconds, 0.2) << name;
        EXPECT_LT(seconds, 1.5) << name;
        int peak = 0;
        const auto* samples = reinterpret_cast<const qint16*>(bytes.constData() + 44);
        for (quint32 i = 0; i < dataSize / 2; ++i)
            peak = std::max(peak, std::abs(int(samples[i])));
        EXPECT_GT(peak, 8000) << name << " is audible";
        EXPECT_LT(peak, 32000) << name << " is not clipped";
    }
}

} // namespace
