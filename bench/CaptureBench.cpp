#include <QByteArray>
#include <QGuiApplication>

#include "BenchMain.h"

#include <CaptureArea.h>
#include <CaptureFile.h>
#include <ScreenGrabber.h>

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The primary screen's picture, as the overlay takes it when it opens.
void BM_GrabScreen(benchmark::State& state) {
    QScreen* screen = QGuiApplication::primaryScreen();
    TQtScreenGrabber grabber;
    for (auto _ : state) {
        TScreenPicture picture;
        grabber.Grab(screen, [&](const TScreenPicture& p) { picture = p; });
        benchmark::DoNotOptimize(picture.Picture.constBits());
    }
    state.SetLabel(QStringLiteral("%1x%2 %3")
                           .arg(screen->geometry().width())
                           .arg(screen->geometry().height())
                           .arg(QGuiApplication::platformName())
                           .toStdString());
}
BENCHMARK(BM_GrabScreen)->Unit(benchmark::kMillisecond);

// A busy 1920x1080 screen (text-like detail compresses worse than flat
// colour): an area is cut out, encoded, hashed and written.
void BM_CropJpegMd5Save(benchmark::State& state) {
    QImage screen(1920, 1080, QImage::Format_RGB32);
    {
        QPainter p(&screen);
        p.fillRect(screen.rect(), QColor(236, 240, 245));
        for (int y = 0; y < 1080; y += 14)
            for (int x = 0; x < 1920; x += 9)
                p.fillRect(x, y, 6, 9, QColor((x * 13) % 200, (y * 7) % 200, ((x ^ y) * 3) % 200));
    }
    QTemporaryDir dir;
    const int side = int(state.range(0));
    const QRect area(100, 60, side * 16 / 9, side);
    for (auto _ : state) {
        const TCaptureFile file = SaveCapture(CropCapture(screen, area, 1.0), dir.path());
        benchmark::DoNotOptimize(file.Item.Md5);
        state.PauseTiming();
        QFile::remove(file.Item.ImgFile);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CropJpegMd5Save)->Arg(300)->Arg(1080)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QGuiApplication>(argc, argv, true);
}
