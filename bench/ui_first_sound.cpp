// Delay of the first sound after a silence: from the call that starts a wave to its first
// non-zero sample written to the device. SDL's disk driver stands in for the sound card (it
// writes each mixed buffer to a file when a card would get it), so this runs anywhere:
//   build/bin/bench_ui_first_sound [TRIALS]
// Between trials the wave has ended and the program is silent for a random while, as between
// two cards of a show. The disk driver writes through stdio, which holds every other 4 KiB
// buffer back until the next one: a result near 23 ms is that buffer, not the mixer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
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
constexpr long kFrameBytes = 2 * brisolo::SoundSystem::kChannels;

long FileFrames(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_size / kFrameBytes : 0;
}

// Index of the first frame at or after `from` with a non-zero sample, or -1.
long FirstSound(int fd, long from, long to) {
    std::vector<int16_t> buf(static_cast<size_t>(to - from) * brisolo::SoundSystem::kChannels);
    const ssize_t got = pread(fd, buf.data(), buf.size() * 2, from * kFrameBytes);
    for (ssize_t i = 0; i < got / 2; ++i)
        if (buf[static_cast<size_t>(i)] != 0) return from + i / brisolo::SoundSystem::kChannels;
    return -1;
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
    const int fd = open(mix.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 2;
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> gap(150, 450);
    std::vector<double> delays;
    for (int t = 0; t < trials; ++t) {
        Idle(std::chrono::milliseconds(gap(gen)));
        const long from = FileFrames(mix);
        const auto start = Clock::now();
        sound->waves().PlayAsync(wave);
        long found = -1;
        while (found < 0 && Clock::now() - start < std::chrono::seconds(2)) {
            const long to = FileFrames(mix);
            if (to > from) found = FirstSound(fd, from, to);
            if (found < 0) usleep(200);
        }
        if (found < 0) {
            std::fprintf(stderr, "trial %d: the wave never reached the device\n", t);
            return 1;
        }
        delays.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    close(fd);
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
