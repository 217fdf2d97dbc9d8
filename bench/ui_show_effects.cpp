// Runs every reveal inside a real show window and reports, per effect: its running time
// against its scheduled span, Brisolo's and the X server's processor time against the wall
// time, the distinct frames that reached the X server against the flushes, and the bytes
// put on the window per step against the bytes the step drew. Then it measures a show step
// from the timer tick to the picture on screen against the JPEG decode alone, once as a show
// runs (the picture decoded while the slide before it stood) and once with the step
// decoding it (as after a file that changed or was not the one expected). The screen's
// size is the picture size; bench/show_effects.sh runs it at 1024 x 768, 1920 x 1080 and
// 2560 x 1440, each in an X server of its own whose process id it passes in XVFB_PID.
//   bench/show_effects.sh build/bin/bench_ui_show_effects
// --kind=N measures only the effect of that number (0 Kreis ... 5 Zeilen), and
// --effects-only leaves out the show step, e.g. for a profiler.
#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QRegion>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_context.h"
#include "app/show_window.h"
#include "effects/transition.h"
#include "platform/file_system.h"
#include "platform/picture_image.h"
#include "support/base_fakes.h"

using namespace brisolo;

namespace {

int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Counts the times the X server reports new drawing on a window, on a connection of its
// own; each report is acknowledged at once, so every report is one distinct frame.
class DamageCounter {
  public:
    // With `areas`, a second damage object reports every rectangle drawn on the window, and
    // the counter adds up their pixels: what the X server received, overlaps included.
    // Away from an X server (window 0) it counts nothing.
    DamageCounter(uint32_t window, bool areas) {
        if (window == 0) return;
        conn_ = xcb_connect(nullptr, nullptr);
        xcb_damage_query_version_reply_t* v =
            xcb_damage_query_version_reply(conn_, xcb_damage_query_version(conn_, 1, 1), nullptr);
        free(v);
        eventBase_ = xcb_get_extension_data(conn_, &xcb_damage_id)->first_event;
        damage_ = xcb_generate_id(conn_);
        xcb_damage_create(conn_, damage_, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        if (areas) {
            raw_ = xcb_generate_id(conn_);
            xcb_damage_create(conn_, raw_, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        }
        xcb_flush(conn_);
        thread_ = std::thread([this] {
            pthread_getcpuclockid(pthread_self(), &cpuClock_);
            cpuClockSet_ = true;
            Run();
        });
        while (!cpuClockSet_) std::this_thread::yield();
    }
    int64_t pixels() const { return pixels_; }
    // The counter's own processor time, which is not Brisolo's.
    double CpuMs() const {
        if (!conn_) return 0;
        timespec ts{};
        clock_gettime(cpuClock_, &ts);
        return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
    }
    ~DamageCounter() {
        if (!conn_) return;
        stop_ = true;
        thread_.join();
        xcb_disconnect(conn_);
    }
    int64_t count() const { return count_; }
    int64_t lastUs() const { return lastUs_; }
    // When the last rectangle arrived that the pixel sum counts.
    int64_t lastRawUs() const { return lastRawUs_; }
    // Waits until nothing new has arrived for quietMs.
    void WaitQuiet(int quietMs = 60) {
        int64_t seen = count_;
        int64_t since = NowUs();
        while (NowUs() - since < quietMs * 1000) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (count_ != seen) {
                seen = count_;
                since = NowUs();
            }
        }
    }

  private:
    void Run() {
        pollfd p{xcb_get_file_descriptor(conn_), POLLIN, 0};
        while (!stop_) {
            poll(&p, 1, 20);
            while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) {
                if ((ev->response_type & 0x7f) == eventBase_ + XCB_DAMAGE_NOTIFY) {
                    const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(ev);
                    if (notify->damage == raw_) {
                        // The time first: whoever sees the new sum sees its time.
                        lastRawUs_ = NowUs();
                        pixels_ += int64_t{notify->area.width} * notify->area.height;
                    } else {
                        lastUs_ = NowUs();
                        ++count_;
                        xcb_damage_subtract(conn_, damage_, XCB_NONE, XCB_NONE);
                        xcb_flush(conn_);
                    }
                }
                free(ev);
            }
        }
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_damage_damage_t damage_ = 0;
    xcb_damage_damage_t raw_ = 0;
    uint8_t eventBase_ = 0;
    clockid_t cpuClock_{};
    std::atomic<bool> cpuClockSet_{false};
    std::atomic<int64_t> pixels_{0};
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> count_{0};
    std::atomic<int64_t> lastUs_{0};
    std::atomic<int64_t> lastRawUs_{0};
};

class QuietDialog final : public ErrorDialog {
  public:
    ErrorAnswer Ask(const std::string&, const std::string& text) override {
        std::fprintf(stderr, "error report: %s\n", text.c_str());
        return ErrorAnswer::Ignore;
    }
};

// A photograph-like picture: smooth gradients with fine detail, so the JPEG is of
// ordinary size and the decoder does ordinary work.
void WritePicture(const QString& path, int w, int h, int seed) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int r = (x * 255 / w + seed * 40) & 255;
            const int g = (y * 255 / h) & 255;
            const int b = ((x ^ y) * 3 + seed * 17) & 255;
            row[x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    }
    img.save(path, "JPG", 90);
}

std::unique_ptr<AppContext> MakeContext(const QString& root) {
    auto app = std::make_unique<AppContext>();
    app->paths.dataFolder = root.toStdString();
    app->paths.extractionFolder = app->paths.dataFolder + "/Diatemp";
    app->settings = std::make_unique<MemorySettingsStore>();
    app->errorDialog = std::make_unique<QuietDialog>();
    app->lister = std::make_unique<PosixFileSystem>();
    app->clock = std::make_unique<SteadyClock>();
    app->random = std::make_unique<Xoshiro256Random>(7);
    QDir().mkpath(QString::fromStdString(app->paths.extractionFolder));
    return app;
}

ShowWindow* OpenShow(AppContext& app, int mode, double seconds, bool decodeAhead = true) {
    ShowWindowChoices choices;
    choices.decodeAhead = decodeAhead;
    auto* show = new ShowWindow(app, nullptr, choices);
    ShowOpening opening;
    opening.modeButtons[static_cast<size_t>(mode)] = true;
    opening.intervalSeconds = seconds;
    show->Open(opening, QGuiApplication::primaryScreen());
    show->findChild<QTimer*>("Timer1")->stop();  // the harness drives the steps itself
    return show;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const char* const kEffectNames[] = {"Kreis", "Pixel", "> aussen", "Vorhang", "Mühle", "Zeilen"};

// The display server's processor time so far, from /proc; 0 without XVFB_PID (the X server's
// or the Wayland compositor's process id).
double ServerCpuMs() {
    const char* pid = std::getenv("XVFB_PID");
    if (!pid) return 0;
    std::ifstream stat(std::string("/proc/") + pid + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // utime and stime are fields 14 and 15; the command name in field 2 may hold spaces.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field);
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The schedule and the drawn pixels of an effect on a clock that only moves when it waits:
// every step's rectangles as one region, so pixels drawn twice in a step count once.
class DrawnArea final : public PixelSurface {
  public:
    using PixelSurface::PixelSurface;
    void Damage(int x, int y, int w, int h) override { step_ += QRect(x, y, w, h); }
    void Flush() override {
        for (const QRect& r : step_) pixels += int64_t{r.width()} * r.height();
        step_ = QRegion();
        ++steps;
    }
    int64_t pixels = 0;
    int steps = 0;

  private:
    QRegion step_;
};

struct Row {
    double ratio, cpu, server, frames, sentPerStep, drawnPerStep, runMs;
};

void MeasureEffects(const QString& root, int onlyKind) {
    auto app = MakeContext(root + "/effects");
    const QString folder = QString::fromStdString(app->paths.extractionFolder);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const int w = screen.width(), h = screen.height();
    WritePicture(folder + "/000001__Frage.jpg", w, h, 1);
    WritePicture(folder + "/000001_Antwort.jpg", w, h, 2);
    app->state.transitionsEnabled = false;
    ShowWindow* show = OpenShow(*app, 3, 60);
    // The harness loads the pictures it reveals: a load for a reveal shows nothing yet.
    app->state.transitionsEnabled = true;
    PictureBox* picture2 = show->findChild<PictureBox*>("Picture2");
    // On X the server counts the frames; elsewhere the box counts what it sent.
    const bool onX = QGuiApplication::platformName() == "xcb";
    const auto window = onX ? static_cast<uint32_t>(show->winId()) : 0u;

    std::printf(
        "Effects in the show window, %d x %d picture and screen, shown by %s; "
        "medians of 3 runs\n",
        w, h, qPrintable(picture2->presentPath()));
    std::printf("%-9s %8s %8s %7s %7s %7s %8s %11s %11s %6s\n", "effect", "span ms", "run ms",
                "run/span", "cpu/wall", "X/wall", "frm/fl", "sent B/step", "drawn B/step",
                "sent/d");
    const char* names[] = {"000001_Antwort.jpg", "000001__Frage.jpg"};
    int next = 0;
    for (int16_t kind = 0; kind < 6; ++kind) {
        if (onlyKind >= 0 && kind != onlyKind) continue;
        DrawnArea drawn(w, h);
        FakeClock fake(0);
        Xoshiro256Random fakeRandom(3);
        EffectEnv fakeEnv{fake, fakeRandom, nullptr, 0, 0};
        RunTransition(kind, drawn, PixelSurface(w, h, 0xffffffff), w, h, 1000, fakeEnv);
        const double spanMs = fake.NowUs() / 1000.0;
        const double drawnPerStep = 4.0 * static_cast<double>(drawn.pixels) / drawn.steps;

        std::vector<double> ratio, cpu, server, frameShare, sent, run;
        // Three runs for the timing; a fourth counts the pixels the X server received, whose
        // report of every rectangle would load both processes.
        for (int rep = 0; rep < 4; ++rep) {
            const bool counting = rep == 3;
            show->LoadPicture1(names[next]);
            next ^= 1;
            DamageCounter frames(window, counting);
            frames.WaitQuiet(100);
            const int64_t frames0 = frames.count(), pixels0 = frames.pixels();
            const int64_t put0 = picture2->clippedPutPixels();
            const int flushes0 = picture2->flushes();
            const int presents0 = picture2->presents();
            EffectEnv env{*app->clock, *app->random, nullptr, 0, 0};
            const double cpu0 = CpuMs() - frames.CpuMs(), server0 = ServerCpuMs();
            const int64_t t0 = NowUs();
            RunTransition(kind, *picture2, show->Picture1Surface(), w, h, 1000, env);
            const double runMs = (NowUs() - t0) / 1000.0;
            const double cpuMs = CpuMs() - frames.CpuMs() - cpu0;
            const double serverMs = ServerCpuMs() - server0;
            frames.WaitQuiet();
            const int flushes = picture2->flushes() - flushes0;
            if (counting) {
                // The server reports a clipped request's bounding box as drawn; what it
                // copies is the clip, so those pixels are counted where they are put.
                const int64_t put = picture2->clippedPutPixels() - put0;
                const int64_t reported = frames.pixels() - pixels0;
                sent.push_back(4.0 * static_cast<double>(put > 0 ? put : reported) /
                               std::max(1, flushes));
            } else {
                run.push_back(runMs);
                ratio.push_back(spanMs > 0 ? runMs / spanMs : 0);
                cpu.push_back(cpuMs / runMs);
                server.push_back(serverMs / runMs);
                const int64_t shown =
                    onX ? frames.count() - frames0 : picture2->presents() - presents0;
                frameShare.push_back(static_cast<double>(shown) / std::max(1, flushes));
            }
            show->AssignPicture2();
            QCoreApplication::processEvents();
        }
        const double sentPerStep = Median(sent);
        if (spanMs > 0)
            std::printf("%-9s %8.0f %8.0f %7.3f", kEffectNames[kind], spanMs, Median(run),
                        Median(ratio));
        else  // a schedule with no waits: only the time limit ends it
            std::printf("%-9s %8s %8.0f %7s", kEffectNames[kind], "limit", Median(run), "-");
        std::printf(" %7.2f %7.2f %8.3f %11.0f %11.0f %6.3f\n", Median(cpu), Median(server),
                    Median(frameShare), sentPerStep, drawnPerStep, sentPerStep / drawnPerStep);
    }
    show->close();
    delete show;
}

// With `ahead`, as a show runs: the picture was decoded while the slide before it stood.
// Without, the step decodes it, as it does when the file was not the one expected.
void MeasureStep(const QString& root, int w, int h, bool ahead) {
    auto app = MakeContext(root + QString("/step%1%2").arg(w).arg(ahead ? "a" : "s"));
    const QString folder = QString::fromStdString(app->paths.extractionFolder);
    WritePicture(folder + "/000001__Frage.jpg", w, h, 1);
    WritePicture(folder + "/000002__Frage.jpg", w, h, 2);
    app->state.transitionsEnabled = false;
    ShowWindow* show = OpenShow(*app, 0, 10, ahead);
    // Every rectangle drawn on the window counts: the picture may reach the server in bands.
    DamageCounter frames(static_cast<uint32_t>(show->winId()), true);
    frames.WaitQuiet(200);

    // The decode on its own, of the file the next tick loads (the two alternate), by the
    // show's decoder with reused buffers and the area of the picture the screen shows.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QRect seen(std::max(0, (w - screen.width()) / 2 - 2),
                     std::max(0, (h - screen.height()) / 2 - 2), std::min(w, screen.width() + 4),
                     std::min(h, screen.height() + 4));
    const int64_t visiblePixels =
        int64_t{std::min(w, screen.width())} * std::min(h, screen.height());
    PictureLoader loader;
    const char* names[] = {"000002__Frage.jpg", "000001__Frage.jpg"};
    // Run 0 is the show's first two steps, which take their buffers new from the system, as
    // the decode on its own does: printed for what they cost, and not one of the 5 runs.
    for (int run = 0; run <= 5; ++run) {
        std::vector<double> decode, step, ratio, covered;
        for (int rep = 0; rep < (run == 0 ? 2 : 11); ++rep) {
            // Not beside the show's own decode of the file.
            show->WaitForDecodeAhead();
            const int64_t d0 = NowUs();
            const QImage decoded =
                loader.Load(folder + "/" + names[rep & 1], [&](const QSize&) { return seen; });
            decode.push_back((NowUs() - d0) / 1000.0);

            frames.WaitQuiet();
            const int64_t before = frames.pixels();
            const int64_t t0 = NowUs();
            show->sequencer().Tick();
            // The step is on the screen once the rectangles drawn add up to the picture's
            // visible part, however many requests carried it.
            const int64_t deadline = NowUs() + 3'000'000;
            while (frames.pixels() - before < visiblePixels && NowUs() < deadline)
                QCoreApplication::processEvents();
            step.push_back((frames.lastRawUs() - t0) / 1000.0);
            // Each step against the decode of its file just before it, so that a slow moment
            // of the machine falls on both.
            ratio.push_back(step.back() / decode.back());
            frames.WaitQuiet();
            covered.push_back(static_cast<double>(frames.pixels() - before) / visiblePixels);
        }
        if (run == 0) {
            std::printf(
                "%4d x %-4d %-7s first steps: decode %.1f, %.1f ms  tick to screen %.1f, %.1f ms\n",
                w, h, ahead ? "ahead" : "in step", decode[0], decode[1], step[0], step[1]);
            continue;
        }
        std::printf(
            "%4d x %-4d %-7s run %d  decode %7.1f ms  tick to screen %7.1f ms  ratio %5.2f  "
            "drawn/visible %4.2f\n",
            w, h, ahead ? "ahead" : "in step", run, Median(decode), Median(step), Median(ratio),
            *std::min_element(covered.begin(), covered.end()));
    }
    show->close();
    delete show;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    bool stepOnly = false;  // "step" measures only the show step
    bool effectsOnly = false;
    int onlyKind = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "step") == 0) {
            stepOnly = true;
        } else if (std::strcmp(argv[i], "--effects-only") == 0) {
            effectsOnly = true;
        } else if (std::strncmp(argv[i], "--kind=", 7) == 0) {
            onlyKind = std::atoi(argv[i] + 7);
        }
    }
    if (!stepOnly) MeasureEffects(dir.path(), onlyKind);
    if (effectsOnly) return 0;
    // The step is timed to the picture on the screen, which only an X server's damage reports.
    if (QGuiApplication::platformName() != "xcb") {
        std::printf("\nThe show step is measured on an X server only.\n");
        return 0;
    }
    std::printf(
        "\nA show step (no reveal) from the tick to the picture on screen on a %d x %d "
        "screen, 5 runs of 11, medians; ratio: of each step to its decode; \"ahead\": the "
        "picture decoded while the slide before it stood, \"in step\": decoded by the step\n",
        QGuiApplication::primaryScreen()->size().width(),
        QGuiApplication::primaryScreen()->size().height());
    for (const bool ahead : {true, false}) {
        MeasureStep(dir.path(), 1920, 1080, ahead);
        MeasureStep(dir.path(), 4000, 3000, ahead);
    }
    return 0;
}
