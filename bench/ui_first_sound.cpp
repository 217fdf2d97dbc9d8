// Delay of the first sound after a silence: from the call that starts a wave to the moment
// the mixer hands the device the buffer with its first non-zero sample, plus that sample's
// place in the buffer. SDL's disk driver stands in for the sound card, so this runs
// anywhere; the buffers are seen through SDL_mixer's post-mix hook as the mixer finishes
// them, because the disk driver's file is written through stdio, which holds every other
// buffer back until the next one (23 ms that no sound card adds).
//   build/bin/bench_ui_first_sound [TRIALS]
// Between trials the wave has ended and the program is silent for a random while, as between
// two cards of a show. The printed figures leave out the card's own output latency.
#include <dlfcn.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/sdl_sound.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr double kRate = brisolo::SoundSystem::kRate;

// Set by the trial before it starts the wave; the mixer's thread takes it and stores when the
// first non-zero sample went to the device, in steady-clock nanoseconds.
std::atomic<bool> armed{false};
std::atomic<int64_t> heardNs{-1};

void PostMix(void*, uint8_t* stream, int bytes) {
    if (!armed.load(std::memory_order_acquire)) return;
    const auto* samples = reinterpret_cast<const int16_t*>(stream);
    const int count = bytes / 2;
    for (int i = 0; i < count; ++i)
        if (samples[i] != 0) {
            const double frame = i / brisolo::SoundSystem::kChannels;
            const auto now = Clock::now().time_since_epoch();
            heardNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() +
                          static_cast<int64_t>(frame / kRate * 1e9));
            armed.store(false, std::memory_order_release);
            return;
        }
}

void Idle(std::chrono::milliseconds ms) {
    const auto until = Clock::now() + ms;
    while (Clock::now() < until) {
        QCoreApplication::processEvents();
        usleep(1000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int trials = argc > 1 ? std::atoi(argv[1]) : 40;
    const fs::path dir =
        fs::temp_directory_path() / ("brisolo-first-sound-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string mix = (dir / "mix.raw").string(), wave = (dir / "tone.wav").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", mix.c_str(), 1);
    const std::string sox = "sox -q -n -r 44100 -c 2 '" + wave + "' synth 0.15 sine 440 vol 0.3";
    if (std::system(sox.c_str()) != 0) return 2;

    QCoreApplication app(argc, argv);
    auto sound = brisolo::SoundSystem::Open();
    if (!sound->available()) return 2;
    // The mixer the program has loaded, not a second copy of it.
    void* mixer = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    using SetPostMix = void (*)(void (*)(void*, uint8_t*, int), void*);
    const auto setPostMix =
        mixer ? reinterpret_cast<SetPostMix>(dlsym(mixer, "Mix_SetPostMix")) : nullptr;
    if (!setPostMix) return 2;
    setPostMix(PostMix, nullptr);
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> gap(150, 450);
    std::vector<double> delays;
    for (int t = 0; t < trials; ++t) {
        Idle(std::chrono::milliseconds(gap(gen)));
        heardNs.store(-1);
        armed.store(true, std::memory_order_release);
        const auto start = Clock::now();
        sound->waves().PlayAsync(wave);
        while (heardNs.load() < 0 && Clock::now() - start < std::chrono::seconds(2)) usleep(200);
        const int64_t heard = heardNs.load();
        if (heard < 0) {
            std::fprintf(stderr, "trial %d: the wave never reached the device\n", t);
            return 1;
        }
        const int64_t startNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
        delays.push_back(static_cast<double>(heard - startNs) / 1e6);
    }
    setPostMix(nullptr, nullptr);
    sound.reset();
    fs::remove_all(dir);
    std::sort(delays.begin(), delays.end());
    auto at = [&](double q) { return delays[static_cast<size_t>(q * (delays.size() - 1))]; };
    const auto prompt = std::count_if(delays.begin(), delays.end(), [](double d) { return d < 5; });
    std::printf(
        "first sound after a silence, %d trials: median %.1f ms, 90%% %.1f ms, max %.1f ms;"
        " %ld within 5 ms\n",
        trials, at(0.5), at(0.9), delays.back(), static_cast<long>(prompt));
    return 0;
}
