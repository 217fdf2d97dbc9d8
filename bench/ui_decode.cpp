// JPEG decoding as the show loads a picture, beside libjpeg-turbo's own benchmark (tjbench,
// from libjpeg-turbo-progs) on the same files, and beside Qt's reader. Make the files first:
//   scripts/make-bench-pictures /tmp/bench-pictures
//   build/bin/bench_ui_decode /tmp/bench-pictures
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/picture_image.h"

using namespace brisolo;

namespace {

double NowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Median of as many runs as fit in about a second, after a few to warm the caches.
double MedianMs(const std::function<void()>& run) {
    for (int i = 0; i < 3; ++i) run();
    std::vector<double> times;
    const double end = NowMs() + 1000;
    while (times.size() < 5 || (NowMs() < end && times.size() < 200)) {
        const double t0 = NowMs();
        run();
        times.push_back(NowMs() - t0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// tjbench's decompression rate into BGRX, in megapixels a second; its last output line is
// "BGRX (TD)  YCbCr  4:2:0  W  H  N/A  N/A  RATE".
double TjbenchMs(const QString& path, int w, int h) {
    QProcess tj;
    tj.start("tjbench", {path, "-bgrx", "-nowrite", "-quiet", "-benchtime", "1", "-warmup", "0.5"});
    if (!tj.waitForFinished(60000) || tj.exitCode() != 0) return 0;
    const QStringList lines =
        QString::fromUtf8(tj.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (lines.isEmpty()) return 0;
    const double rate = lines.last().split(' ', Qt::SkipEmptyParts).last().toDouble();
    return rate > 0 ? w * double(h) / 1e6 / rate * 1000 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER (made by scripts/make-bench-pictures)\n", argv[0]);
        return 2;
    }
    const QDir folder(argv[1]);
    const QStringList files = folder.entryList({"photo-*.jpg"}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no photo-*.jpg in %s\n", argv[1]);
        return 2;
    }
    std::printf(
        "JPEG decode to 32-bit pixels, medians of three turns each; ratio = Brisolo / "
        "tjbench (goal <= 1.10)\n");
    std::printf("%-34s %9s %9s %7s %9s %16s\n", "file", "tjbench", "Brisolo", "ratio", "Qt reader",
                "1920x1080 part");
    bool allMet = true;
    for (const QString& name : files) {
        const QString path = folder.filePath(name);
        PictureLoader loader;
        QImage shown = loader.Load(path);
        const int w = shown.width(), h = shown.height();
        shown = QImage();
        // Taken in turns, so that a busy moment of the machine falls on both alike.
        std::vector<double> tjRuns, mineRuns;
        for (int round = 0; round < 3; ++round) {
            tjRuns.push_back(TjbenchMs(path, w, h));
            mineRuns.push_back(MedianMs([&] { shown = loader.Load(path); }));
        }
        std::sort(tjRuns.begin(), tjRuns.end());
        std::sort(mineRuns.begin(), mineRuns.end());
        const double tj = tjRuns[1], mine = mineRuns[1];
        const double qt = MedianMs([&] {
            QImageReader reader(path);
            PreparePictureReader(reader);
            shown = reader.read().convertToFormat(QImage::Format_RGB32);
        });
        // What a 1920 x 1080 screen shows of it, centred, as the show decodes it there.
        QRect screen(0, 0, std::min(w, 1920), std::min(h, 1080));
        screen.moveCenter(QRect(0, 0, w, h).center());
        const double part =
            MedianMs([&] { shown = loader.Load(path, [&](const QSize&) { return screen; }); });
        const double ratio = tj > 0 ? mine / tj : 0;
        allMet = allMet && tj > 0 && ratio <= 1.10;
        std::printf("%-34s %7.2fms %7.2fms %7.3f %7.2fms %14.2fms\n", qPrintable(name), tj, mine,
                    ratio, qt, part);
        shown = QImage();
    }
    std::printf("%s\n", allMet ? "every file within 1.10 x tjbench" : "NOT every file within 1.10");
    return 0;
}
