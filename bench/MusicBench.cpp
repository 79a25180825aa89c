// Speed and accuracy of the room music. Goals: a start position lands within
// 50 ms in a WAV and within 150 ms in an OGG or MP3; a member who enters late
// plays within 250 ms of the expert; a music folder of 200 pieces is listed
// at once and every length is shown within 2 s.
//
// Counters (ms): seek_error, apart, listed, all_lengths. The player runs on
// GStreamer's silent clocked sink (no sound server is reached).
#include "MusicTestAudio.h"

#include <MusicPlay.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <SoundPlayer.h>
#include <ZelAppClient.h>
#include <benchmark/benchmark.h>
#include <frmMusic.h>
#include <functional>
// after the Qt headers: it needs QByteArray complete
#include "common/BenchMain.h"

namespace {

bool Wait(const std::function<bool()>& pred, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// One folder of pieces for the whole run.
struct TPieces {
    QTemporaryDir Dir;
    QString Wav, Ogg, Mp3;
    TPieces() {
        Wav = Dir.filePath(QStringLiteral("piece.wav"));
        Ogg = Dir.filePath(QStringLiteral("piece.ogg"));
        Mp3 = Dir.filePath(QStringLiteral("piece.mp3"));
        WriteTone(Wav, 30'000);
        WriteTone(Ogg, 30'000);
        WriteTone(Mp3, 30'000, true);
    }
};
TPieces& Pieces() {
    static TPieces pieces;
    return pieces;
}

// Starts the piece at a position and reads, a second later, how far the
// music is from where it should be by then: the time to load and seek counts
// against it, and a compressed stream may land only on a page or a frame.
void SeekError(benchmark::State& state, const QString& file) {
    if (!QFile::exists(file)) {
        state.SkipWithError("no encoder for this format (gstreamer1.0-tools)");
        return;
    }
    TMusicPlay player;
    double worst = 0, sum = 0;
    int n = 0;
    for (auto _ : state) {
        const int at = 3000 + 1777 * (n % 13); // never on a round boundary
        player.SetPostion(at);
        QElapsedTimer asked;
        asked.start();
        player.PlayMusic(file);
        if (!Wait([&] { return player.IsSounding() && player.MediaPlayer()->position() >= at; })) {
            state.SkipWithError("the music never got there");
            return;
        }
        Wait([] { return false; }, int(1000 - asked.elapsed()));
        const double error = std::abs(player.MediaPlayer()->position() - (at + asked.elapsed()));
        worst = std::max(worst, error);
        sum += error;
        ++n;
    }
    state.counters["seek_error"] = sum / std::max(1, n);
    state.counters["seek_error_worst"] = worst;
}
void BM_SeekWav(benchmark::State& state) {
    SeekError(state, Pieces().Wav);
}
void BM_SeekOgg(benchmark::State& state) {
    SeekError(state, Pieces().Ogg);
}
void BM_SeekMp3(benchmark::State& state) {
    SeekError(state, Pieces().Mp3);
}

// The expert's player has played a while; a late member's player starts
// from the state the expert's client would send, and both are read at the
// same moment a second later.
void Apart(benchmark::State& state, const QString& file) {
    if (!QFile::exists(file)) {
        state.SkipWithError("no encoder for this format (gstreamer1.0-tools)");
        return;
    }
    double worst = 0, sum = 0;
    int n = 0;
    for (auto _ : state) {
        TMusicPlay expert, member;
        expert.SetPostion(0);
        expert.PlayMusic(file);
        Wait([&] { return expert.IsSounding() && expert.Postion() > 0; });
        Wait([] { return false; }, 700);
        const TMusicState sent = expert.State();
        member.SetPostion(sent.Postion);
        member.SetIsLoop(sent.IsLoop);
        member.PlayMusic(sent.FileName);
        Wait([&] { return member.IsSounding() && member.Postion() > sent.Postion; });
        Wait([] { return false; }, 1000);
        const double apart = std::abs(expert.Postion() - member.Postion());
        worst = std::max(worst, apart);
        sum += apart;
        ++n;
    }
    state.counters["apart"] = sum / std::max(1, n);
    state.counters["apart_worst"] = worst;
}
void BM_LateMemberWav(benchmark::State& state) {
    Apart(state, Pieces().Wav);
}
void BM_LateMemberMp3(benchmark::State& state) {
    Apart(state, Pieces().Mp3);
}

// 200 pieces of the three kinds; the window is made, then the list and the
// lengths arrive while the GUI thread stays free.
void BM_Folder200(benchmark::State& state) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Musics"));
    QDir().mkpath(folder);
    const QByteArray wav = ToneWav(20'000, 22050, 1);
    for (int i = 0; i < 200; ++i) {
        const QString name = QStringLiteral("%1 第%2首").arg(i, 3, 10, QLatin1Char('0')).arg(i);
        switch (i % 3) {
        case 0: {
            QFile f(QDir(folder).filePath(name + QStringLiteral(".wav")));
            f.open(QIODevice::WriteOnly);
            f.write(wav);
            break;
        }
        case 1:
            QFile::copy(Pieces().Ogg, QDir(folder).filePath(name + QStringLiteral(".ogg")));
            break;
        default:
            QFile::copy(Pieces().Mp3, QDir(folder).filePath(name + QStringLiteral(".mp3")));
            break;
        }
    }
    TZelAppClient client;
    client.SetFrameSink([](const QString&) {});
    TMusicPlay player;
    double listed = 0, lengths = 0, made = 0;
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TfrmMusic window(&client, &player, folder);
        window.show();
        made += t.nsecsElapsed() / 1e6;
        Wait([&] { return window.MusicList()->topLevelItemCount() == 200; });
        listed += t.nsecsElapsed() / 1e6;
        Wait([&] { return window.IsScanFinished(); });
        lengths += t.nsecsElapsed() / 1e6;
        ++n;
    }
    state.counters["window_made"] = made / std::max(1, n);
    state.counters["listed"] = listed / std::max(1, n);
    state.counters["all_lengths"] = lengths / std::max(1, n);
}

BENCHMARK(BM_SeekWav)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_SeekOgg)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_SeekMp3)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_LateMemberWav)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LateMemberMp3)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Folder200)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    TSoundPlayer::PreferGStreamerBackend();
    TSilentAudio silent;
    return RunBenchmarks<QApplication>(argc, argv, true);
}
