// Loading a deck of 300 JPEG pictures of mixed sizes through the main window, from the
// confirmed dialog to the status line and first preview, against `bsdtar -xf` of the same
// archive into an empty folder; and listing the extraction folder against plain readdir
// and sort. Prints medians and ratios, and the longest the event loop went without a turn
// while a load over the previous deck ran and its old tree was removed (a 1 ms timer's
// longest gap). Runs offscreen:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_ui_deck_load [pictures]
// 9000 pictures make a deck of 3,000 cards of three parts each.
#include <dirent.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "app/main_window.h"
#include "base/settings_keys.h"
#include "deck/card_naming.h"
#include "deck/folder_listing.h"
#include "platform/file_system.h"
#include "support/base_fakes.h"

namespace {

using namespace brisolo;

// Answers with a preset path instead of opening a dialog, so that LoadDeck can run unattended.
class FixedChooser final : public ArchiveChooser {
  public:
    std::string path;
    std::optional<std::string> ChooseArchive(const std::string&) override { return path; }
};

// Sends messages to stderr, where a modal box would halt the run and spoil the timing. Questions
// are answered with no.
class SilentMessages final : public MessagePort {
  public:
    void Show(const std::string&, const std::string& text, MessageIcon) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
    bool AskYesNo(const std::string&, const std::string&, MessageIcon) override { return false; }
};

class NoErrors final : public ErrorDialog {
  public:
    ErrorAnswer Ask(const std::string&, const std::string&) override { return ErrorAnswer::Ignore; }
};

// A photo-like picture: smooth gradients with some grain, so the JPEG sizes are realistic.
QByteArray Picture(int width, int height, std::mt19937& rng) {
    // Format_RGB32 keeps each pixel in one 32-bit QRgb, which the direct access to the scan lines
    // below depends on.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor::fromHsv(static_cast<int>(rng() % 360), 160, 220));
    g.setColorAt(1, QColor::fromHsv(static_cast<int>(rng() % 360), 200, 90));
    p.fillRect(image.rect(), g);
    // Each ellipse is a sixth of the picture wide and high, 53 x 40 at 320 x 240. One that starts
    // near the right or bottom edge is clipped by the painter.
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor::fromHsv(static_cast<int>(rng() % 360), 180, 200, 120));
        p.drawEllipse(static_cast<int>(rng() % width), static_cast<int>(rng() % height), width / 6,
                      height / 6);
    }
    // The painter has to let go of the image before its pixels are written directly and saved.
    p.end();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The grain runs from -12 to 11 and is the same for all three channels, so it changes
            // brightness more than hue. Without the clamp, 250 + 11 = 261 would be masked to 8
            // bits by qRgb and turn into 5.
            const int n = static_cast<int>(rng() % 24) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 88);
    return bytes;
}

// Needs at least one value. The nine counted loads give v[4] and the 401 listings v[200], both
// true middles.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Blocks until the shell command has ended; callers take 0 as success. A timed command therefore
// includes starting the shell.
int Run(const std::string& command) { return std::system(command.c_str()); }

// The floor for ListPictures: names only, with no look at type or size. Skipping names that begin
// with a dot drops "." and ".." along with hidden files. A folder that can't be opened gives an
// empty list.
std::vector<std::string> ReaddirSorted(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') names.emplace_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Turns the event loop until the folders handed for removal are gone.
void WaitForRemovals(DeckFileSystem& files) {
    auto* posix = dynamic_cast<PosixFileSystem*>(&files);
    while (posix && posix->RemovalsPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    const int pictures = argc > 1 ? std::atoi(argv[1]) : 300;
    QTemporaryDir scratch;
    const std::string root = scratch.path().toStdString();

    // The deck: cards of question, answer and combined pictures, 320x240 up to 1600x1200.
    std::mt19937 rng(7);
    const std::string source = root + "/quelle";
    QDir().mkpath(QString::fromStdString(source));
    const char* const suffixes[] = {"__Frage.jpg", "_Antwort.jpg", "_Beidseitig.jpg"};
    const int sizes[][2] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1600, 1200}};
    uint64_t bytes = 0;
    // Large decks repeat pictures: each member is compressed alone, so the archive and the
    // extraction cost the same as with distinct ones, and making them takes seconds, not minutes.
    std::vector<QByteArray> made;
    for (int i = 0; i < pictures; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%06d%s", i / 3 + 1, suffixes[i % 3]);
        const auto& s = sizes[rng() % 5];
        if (made.size() < 300) made.push_back(Picture(s[0], s[1], rng));
        const QByteArray& jpeg = made[static_cast<size_t>(i) % made.size()];
        bytes += static_cast<uint64_t>(jpeg.size());
        std::ofstream(source + "/" + name, std::ios::binary).write(jpeg.constData(), jpeg.size());
    }
    const std::string archive = root + "/Bench.dia";
    if (Run("cd '" + source + "' && zip -q -X '" + archive + "' *") != 0) return 1;
    std::printf("deck: %d pictures, %.1f MB of JPEG, archive %.1f MB\n", pictures, bytes / 1e6,
                std::filesystem::file_size(archive) / 1e6);

    AppContext app;
    app.paths.dataFolder = root + "/data";
    app.paths.extractionFolder = app.paths.dataFolder + "/Diatemp";
    app.paths.sharedDecks = root;
    QDir().mkpath(QString::fromStdString(app.paths.extractionFolder));
    app.settings = std::make_unique<MemorySettingsStore>();
    app.settings->Write(keys::kNeuinstall, keys::kNeu, "1");
    app.settings->Write(keys::kEinstellung, keys::kUpdateSwitch, keys::kOff);
    app.messages = std::make_unique<SilentMessages>();
    app.errorDialog = std::make_unique<NoErrors>();
    app.lister = std::make_unique<PosixFileSystem>();
    app.clock = std::make_unique<SteadyClock>();
    app.random = std::make_unique<Xoshiro256Random>(1);
    auto chooser = std::make_unique<FixedChooser>();
    chooser->path = archive;
    app.archiveChooser = std::move(chooser);
    MainWindow window(app);
    window.Form_Load();

    // Interleaved, so that the shared machine's load falls on all three alike: bsdtar into an
    // empty folder; LoadDeck into an empty folder; LoadDeck over the previous deck (as every
    // load after the first). The first round warms the page cache and is not counted.
    const int reps = 9;
    std::vector<double> tar, fresh, reload, loadPauses, removalPauses;
    // The event loop's longest pause: a timer that would fire every millisecond.
    QElapsedTimer loopClock;
    qint64 lastTurn = 0, longestPause = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = loopClock.nsecsElapsed();
        longestPause = std::max(longestPause, now - lastTurn);
        lastTurn = now;
    });
    const std::string tarDir = root + "/tar";
    for (int i = 0; i <= reps; ++i) {
        std::filesystem::remove_all(tarDir);
        std::filesystem::create_directories(tarDir);
        QElapsedTimer t;
        t.start();
        if (Run("bsdtar -xf '" + archive + "' -C '" + tarDir + "'") != 0) return 1;
        const double tarMs = t.nsecsElapsed() / 1e6;

        std::filesystem::remove_all(app.paths.extractionFolder);
        std::filesystem::create_directories(app.paths.extractionFolder);
        t.start();
        window.LoadDeck();
        const double freshMs = t.nsecsElapsed() / 1e6;

        loopClock.start();
        lastTurn = longestPause = 0;
        ticker.start();
        t.start();
        window.LoadDeck();
        const double reloadMs = t.nsecsElapsed() / 1e6;
        const qint64 loadPause = longestPause;
        longestPause = 0;
        WaitForRemovals(*app.deckFiles);
        ticker.stop();
        if (i == 0) continue;
        loadPauses.push_back(loadPause / 1e6);
        removalPauses.push_back(longestPause / 1e6);
        tar.push_back(tarMs);
        fresh.push_back(freshMs);
        reload.push_back(reloadMs);
    }
    if (window.CurrentDeck().pictures.size() != static_cast<size_t>(pictures)) {
        std::fprintf(stderr, "the load listed %zu pictures\n",
                     window.CurrentDeck().pictures.size());
        return 1;
    }
    std::printf("status: %s\n", window.findChild<QLabel*>("status")->text().toUtf8().constData());
    std::printf("bsdtar -xf into an empty folder: %8.1f ms (median of %d)\n", Median(tar), reps);
    std::printf("LoadDeck into an empty folder:   %8.1f ms  ratio %.3f\n", Median(fresh),
                Median(fresh) / Median(tar));
    std::printf("LoadDeck over the previous deck: %8.1f ms  ratio %.3f\n", Median(reload),
                Median(reload) / Median(tar));
    const auto worst = [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end());
    };
    std::printf(
        "longest event-loop pause in a load over the previous deck: %.1f ms (median), "
        "%.1f ms (worst)\n",
        Median(loadPauses), worst(loadPauses));
    std::printf(
        "longest event-loop pause after it while its old tree is removed: %.1f ms "
        "(median), %.1f ms (worst)\n",
        Median(removalPauses), worst(removalPauses));
    // What the removal would cost the window's thread if it ran there.
    {
        const std::string old = app.paths.dataFolder + "/alt";
        std::filesystem::rename(app.paths.extractionFolder, old);
        PosixFileSystem files;
        QElapsedTimer t;
        t.start();
        files.RemoveTree(old);
        std::printf("removing the old tree on the calling thread instead: %.1f ms\n",
                    t.nsecsElapsed() / 1e6);
        std::filesystem::create_directories(app.paths.extractionFolder);
        window.LoadDeck();
        WaitForRemovals(*app.deckFiles);
    }

    std::vector<double> posix, plain;
    PosixFileSystem posixLister;
    const std::string folder = app.paths.extractionFolder;
    for (int i = 0; i < 401; ++i) {
        QElapsedTimer t;
        t.start();
        const auto names = ReaddirSorted(folder);
        plain.push_back(t.nsecsElapsed() / 1e3);
        t.start();
        const auto listed = ListPictures(posixLister, folder);
        posix.push_back(t.nsecsElapsed() / 1e3);
        if (listed.size() != names.size()) return 1;
    }
    std::printf(
        "listing %d files: readdir+sort %.1f us; ListPictures over readdir %.1f us "
        "(ratio %.2f)\n",
        pictures, Median(plain), Median(posix), Median(posix) / Median(plain));
    return 0;
}
