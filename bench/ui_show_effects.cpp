// Runs every reveal inside a real show window and reports how closely it keeps its schedule,
// what it costs the processor and how many distinct frames reached the X server; then
// measures a show step from the timer tick to the picture on screen against the time the
// JPEG decode alone takes. Run it under an X server of 1024 x 768, e.g.
//   xvfb-run -s "-screen 0 1024x768x24" build/bin/bench_ui_show_effects
#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include "effects/transition.h"
#include "platform/file_ops.h"
#include "platform/posix_lister.h"
#include "platform/picture_image.h"
#include "app/app_context.h"
#include "show/card_sounds_port.h"
#include "app/backform.h"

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
    explicit DamageCounter(uint32_t window) {
        conn_ = xcb_connect(nullptr, nullptr);
        xcb_damage_query_version_reply_t* v =
            xcb_damage_query_version_reply(conn_, xcb_damage_query_version(conn_, 1, 1), nullptr);
        free(v);
        eventBase_ = xcb_get_extension_data(conn_, &xcb_damage_id)->first_event;
        damage_ = xcb_generate_id(conn_);
        xcb_damage_create(conn_, damage_, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(conn_);
        thread_ = std::thread([this] { Run(); });
    }
    ~DamageCounter() {
        stop_ = true;
        thread_.join();
        xcb_disconnect(conn_);
    }
    int64_t count() const { return count_; }
    int64_t lastUs() const { return lastUs_; }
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
                    lastUs_ = NowUs();
                    ++count_;
                    xcb_damage_subtract(conn_, damage_, XCB_NONE, XCB_NONE);
                    xcb_flush(conn_);
                }
                free(ev);
            }
        }
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_damage_damage_t damage_ = 0;
    uint8_t eventBase_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> count_{0};
    std::atomic<int64_t> lastUs_{0};
};

class QuietDialog final : public ErrorDialog {
  public:
    ErrorAnswer Ask(const std::string& text) override {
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
    app->lister = std::make_unique<PosixLister>();
    app->clock = std::make_unique<SteadyClock>();
    app->random = std::make_unique<Mt19937Random>(7);
    QDir().mkpath(QString::fromStdString(app->paths.extractionFolder));
    return app;
}

backform* OpenShow(AppContext& app, int mode, double seconds) {
    auto* show = new backform(
        app, std::make_unique<CardSoundsPort>(app.Sound().cards(), app.paths.extractionFolder),
        nullptr);
    ShowOpening opening;
    opening.modeButtons[static_cast<size_t>(mode)] = true;
    opening.intervalSeconds = seconds;
    show->Open(opening, QGuiApplication::primaryScreen());
    show->Timer1->stop();  // the harness drives the steps itself
    return show;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const char* const kEffectNames[] = {"Kreis", "Pixel", "> aussen", "Vorhang", "Mühle", "Zeilen"};

void MeasureEffects(const QString& root) {
    auto app = MakeContext(root + "/effects");
    const QString folder = QString::fromStdString(app->paths.extractionFolder);
    const int w = 1024, h = 768;
    WritePicture(folder + "/000001__Frage.jpg", w, h, 1);
    WritePicture(folder + "/000001_Antwort.jpg", w, h, 2);
    app->state.transitionsEnabled = false;
    backform* show = OpenShow(*app, 3, 60);
    DamageCounter frames(static_cast<uint32_t>(show->winId()));
    frames.WaitQuiet(200);

    std::printf("Effects inside the show window, %d x %d picture on a %d x %d screen\n", w, h,
                show->width(), show->height());
    std::printf("%-9s %9s %9s %7s %9s %8s %8s\n", "effect", "span ms", "run ms", "ratio", "cpu ms",
                "X frames", "flushes");
    const char* names[] = {"000001_Antwort.jpg", "000001__Frage.jpg"};
    int next = 0;
    for (int16_t kind = 0; kind < 6; ++kind) {
        for (int rep = 0; rep < 3; ++rep) {
            show->LoadPicture1(names[next]);
            next ^= 1;
            // The schedule itself: the same effect on a clock that only moves when it waits.
            PixelSurface fakeDest(w, h), fakeSource(w, h, 0xffffffff);
            FakeClock fake(0);
            Mt19937Random fakeRandom(3);
            EffectEnv fakeEnv{fake, fakeRandom, nullptr, 0, 0};
            RunTransition(kind, fakeDest, fakeSource, w, h, 1000, fakeEnv);
            const double spanMs = fake.NowUs() / 1000.0;

            frames.WaitQuiet();
            const int64_t frames0 = frames.count();
            const int flushes0 = show->Picture2->flushes();
            EffectEnv env{*app->clock, *app->random, nullptr, 0, 0};
            const double cpu0 = CpuMs();
            const int64_t t0 = NowUs();
            RunTransition(kind, *show->Picture2, show->Picture1Surface(), w, h, 1000, env);
            const double runMs = (NowUs() - t0) / 1000.0;
            const double cpuMs = CpuMs() - cpu0;
            frames.WaitQuiet();
            std::printf("%-9s %9.1f %9.1f %7.3f %9.1f %8lld %8d\n", kEffectNames[kind], spanMs,
                        runMs, runMs / spanMs, cpuMs,
                        static_cast<long long>(frames.count() - frames0),
                        show->Picture2->flushes() - flushes0);
            show->AssignPicture2();
        }
    }
    show->close();
    delete show;
}

void MeasureStep(const QString& root, int w, int h) {
    auto app = MakeContext(root + QString("/step%1").arg(w));
    const QString folder = QString::fromStdString(app->paths.extractionFolder);
    WritePicture(folder + "/000001__Frage.jpg", w, h, 1);
    WritePicture(folder + "/000002__Frage.jpg", w, h, 2);
    app->state.transitionsEnabled = false;
    backform* show = OpenShow(*app, 0, 10);
    DamageCounter frames(static_cast<uint32_t>(show->winId()));
    frames.WaitQuiet(200);

    std::vector<double> decode, step;
    for (int rep = 0; rep < 11; ++rep) {
        const int64_t d0 = NowUs();
        const QImage img = LoadPictureFile(folder + "/000001__Frage.jpg");
        decode.push_back((NowUs() - d0) / 1000.0);

        frames.WaitQuiet();
        const int64_t before = frames.count();
        const int64_t t0 = NowUs();
        show->sequencer().Tick();
        const int64_t deadline = NowUs() + 3'000'000;
        while (frames.count() == before && NowUs() < deadline) QCoreApplication::processEvents();
        step.push_back((frames.lastUs() - t0) / 1000.0);
    }
    const double d = Median(decode), s = Median(step);
    std::printf("%4d x %-4d  decode %7.1f ms  tick to screen %7.1f ms  ratio %5.2f\n", w, h, d, s,
                s / d);
    show->close();
    delete show;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    MeasureEffects(dir.path());
    std::printf(
        "\nA show step (no reveal) from the tick to the picture on screen, medians of 11\n");
    MeasureStep(dir.path(), 1920, 1080);
    MeasureStep(dir.path(), 4000, 3000);
    return 0;
}
