#include "CaptureTestSupport.h"

#include <CaptureArea.h>
#include <CaptureFile.h>
#include <EmoticonNames.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

TEST(CaptureArea, DraggedAreasInEveryDirectionAreCapturable) {
    const struct {
        QPoint From, To;
        QRect Area;
        QPoint In, Out;
        bool Empty;
    } cases[] = {
        {{10, 20}, {110, 70}, {10, 20, 100, 50}, {10, 20}, {111, 70}, false},
        // From the bottom right to the top left: the same area.
        {{110, 70}, {10, 20}, {10, 20, 100, 50}, {110, 70}, {110, 19}, false},
        {{110, 20}, {10, 70}, {10, 20, 100, 50}, {50, 50}, {9, 50}, false},
        // A line has no pixels, but can be aimed at.
        {{30, 30}, {30, 90}, {30, 30, 0, 60}, {30, 60}, {31, 60}, true},
        {{30, 30}, {30, 30}, {30, 30, 0, 0}, {30, 30}, {31, 30}, true},
    };
    for (const auto& c : cases) {
        TCaptureSelection s;
        s.Start = c.From;
        s.DragTo(c.To);
        EXPECT_EQ(s.Area(), c.Area) << c.From.x() << "," << c.From.y();
        EXPECT_EQ(s.IsEmpty(), c.Empty);
        EXPECT_TRUE(s.Contains(c.In));
        EXPECT_FALSE(s.Contains(c.Out));
        // A press alone moves the start point, never the area.
        s.Start = {500, 500};
        EXPECT_EQ(s.Area(), c.Area);
    }
    TCaptureSelection none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_FALSE(none.Contains({0, 0}));
}

TEST(CaptureArea, LogicalAreasBecomeDevicePixels) {
    const struct {
        QRect Logical;
        qreal Ratio;
        QSize Picture;
        QRect Device;
    } cases[] = {
        {{10, 20, 100, 50}, 1.0, {1920, 1080}, {10, 20, 100, 50}},
        {{10, 20, 100, 50}, 2.0, {3840, 2160}, {20, 40, 200, 100}},
        {{1, 1, 3, 3}, 1.5, {300, 300}, {2, 2, 4, 4}}, // edges 1.5->2 and 6
        // Clipped to the picture.
        {{900, 500, 200, 200}, 1.0, {1000, 600}, {900, 500, 100, 100}},
        {{-10, -10, 30, 30}, 2.0, {100, 100}, {0, 0, 40, 40}},
        // Outside it, or nothing at all.
        {{2000, 0, 10, 10}, 1.0, {1000, 600}, {}},
        {{10, 10, 0, 10}, 2.0, {1000, 600}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceArea(c.Logical, c.Ratio, c.Picture), c.Device)
            << c.Logical.x() << "," << c.Logical.y() << " ratio " << c.Ratio;
}

QImage Quadrants(QSize size) {
    // Four colours, one per quadrant, so a crop shows where it came from.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    const int w = size.width() / 2, h = size.height() / 2;
    p.fillRect(0, 0, w, h, QColor(220, 30, 30));
    p.fillRect(w, 0, size.width() - w, h, QColor(30, 200, 30));
    p.fillRect(0, h, w, size.height() - h, QColor(30, 30, 220));
    p.fillRect(w, h, size.width() - w, size.height() - h, QColor(240, 240, 40));
    return image;
}

bool Near(QRgb a, QColor b) {
    return NearColour(a, b);
}

TEST(CaptureArea, CropAtScaleTwoKeepsEveryDevicePixel) {
    // A 400x300 logical screen at scale 2: the picture has 800x600 pixels.
    const QImage screen = Quadrants({800, 600});
    const QImage cut = CropCapture(screen, QRect(150, 100, 100, 100), 2.0);
    ASSERT_EQ(cut.size(), QSize(200, 200));
    EXPECT_TRUE(Near(cut.pixel(0, 0), QColor(220, 30, 30)));
    EXPECT_TRUE(Near(cut.pixel(199, 0), QColor(30, 200, 30)));
    EXPECT_TRUE(Near(cut.pixel(0, 199), QColor(30, 30, 220)));
    EXPECT_TRUE(Near(cut.pixel(199, 199), QColor(240, 240, 40)));
    EXPECT_TRUE(CropCapture(screen, QRect(10, 10, 0, 50), 2.0).isNull());
}

TEST(CaptureFile, JpegNamedByGuidWithTheDigestOfItsBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("CutScreen"));
    const QImage picture = Quadrants({120, 80});
    const TCaptureFile first = SaveCapture(picture, folder);
    const TCaptureFile second = SaveCapture(picture, folder);
    ASSERT_TRUE(first.Ok()) << first.Error.toStdString();
    ASSERT_TRUE(second.Ok());
    EXPECT_NE(first.Item.ImgFile, second.Item.ImgFile);
    static const QRegularExpression guidJpg(QStringLiteral(
        "^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}\\.jpg$"));
    const QFileInfo info(first.Item.ImgFile);
    EXPECT_TRUE(guidJpg.match(info.fileName()).hasMatch()) << info.fileName().toStdString();
    EXPECT_EQ(QDir(info.absolutePath()), QDir(folder));

    QFile file(first.Item.ImgFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(
        first.Item.Md5,
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    QImageReader reader(first.Item.ImgFile);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage back = reader.read();
    ASSERT_EQ(back.size(), picture.size());
    EXPECT_TRUE(Near(back.pixel(10, 10), QColor(220, 30, 30)));
    EXPECT_TRUE(Near(back.pixel(110, 70), QColor(240, 240, 40)));

    const TCaptureFile empty = SaveCapture(QImage(), folder);
    EXPECT_FALSE(empty.Ok());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

TEST(CaptureFile, SavedOffTheGuiThread) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QObject context;
    std::optional<TCaptureFile> done;
    SaveCaptureInBackground(Quadrants({64, 64}), dir.path())
        .then(&context, [&](const TCaptureFile& f) {
            EXPECT_EQ(QThread::currentThread(), context.thread());
            done = f;
        });
    ASSERT_TRUE(WaitUntil([&] { return done.has_value(); }));
    EXPECT_TRUE(done->Ok());
    EXPECT_EQ(Md5OfSavedFile(done->Item.ImgFile), done->Item.Md5);
}

TEST(EmoticonNames, OnlyTheHundredAndTwentyNamesAreAccepted) {
    const struct {
        const char* Address;
        const char* Name;
    } cases[] = {
        {"07.Gif", "07.Gif"},
        {"07.gif", "07.Gif"},
        {"01.GIF", "01.Gif"},
        {"99.Gif", "99.Gif"},
        {"100.Gif", "100.Gif"},
        {"120.Gif", "120.Gif"},
        {"file:///opt/lumora/images/face/07.Gif", "07.Gif"},
        {"http://pictures.example/face/15.Gif?x=1", "15.Gif"},
        {"C:\\Program\\images\\face\\08.Gif", "08.Gif"},
        {"Face.html", ""},
        {"file:///opt/lumora/images/face/FACE.HTML", ""},
        {"00.Gif", ""},
        {"121.Gif", ""},
        {"7.Gif", ""},
        {"007.Gif", ""},
        {"+7.Gif", ""},
        {"07.png", ""},
        {"07.Gif.exe", ""},
        {"07.Gif/", ""},
        {"javascript:alert(1)", ""},
        {"", ""},
        {"../../etc/07", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FaceNameFromAddress(QString::fromUtf8(c.Address)), QString::fromUtf8(c.Name))
            << c.Address;
}

TEST(EmoticonNames, PickerSitsAboveItsButtonAndStaysOnScreen) {
    const QSize size(465, 245);
    const QRect screen(0, 0, 1920, 1040);
    const struct {
        QPoint Button;
        QPoint Expected;
    } cases[] = {
        {{600, 900}, {550, 575}},   // 245 + 80 above, 50 to the left
        {{20, 900}, {0, 575}},      // kept off the left edge
        {{1900, 900}, {1455, 575}}, // and the right one
        {{600, 100}, {550, 0}},     // a button near the top: below the edge
    };
    for (const auto& c : cases)
        EXPECT_EQ(FacePickerPosition(c.Button, size, screen), c.Expected)
            << c.Button.x() << "," << c.Button.y();
    // A second screen to the left of the first.
    EXPECT_EQ(FacePickerPosition({-1000, 500}, size, QRect(-1280, 0, 1280, 1024)),
              QPoint(-1050, 175));
}

} // namespace
