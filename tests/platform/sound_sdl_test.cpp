#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/error_report.h"
#include "platform/sdl_sound.h"

namespace brisolo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kFrameBytes = 2 * SoundSystem::kChannels;

class NoDialog : public ErrorDialog {
  public:
    ErrorAnswer Ask(const std::string&, const std::string& text) override {
        ADD_FAILURE() << "unexpected error report: " << text;
        return ErrorAnswer::Ignore;
    }
};

// Amplitude of one frequency in the left channel of frames [from, to) of the disk mix, by a
// Hann-windowed Goertzel filter: about the sine's peak value when the tone is there, near 0 if not.
double ToneAmplitude(const std::vector<int16_t>& mix, size_t from, size_t to, double hz) {
    const size_t n = to - from;
    const double w = 2.0 * M_PI * hz / SoundSystem::kRate;
    double s1 = 0, s2 = 0, windowSum = 0;
    for (size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n - 1));
        windowSum += hann;
        const double s =
            hann * mix[(from + i) * SoundSystem::kChannels] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return 2.0 * std::sqrt(power) / windowSum;
}

// Each test gets its own folder (with a blank in its name, as a user's folder may have) and
// SDL's disk driver, which writes the real mix to a file at the pace of a sound card.
class SdlSound : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) / ("brisolo sound " + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "Dia temp");
        mixFile_ = dir_ / "mix.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", mixFile_.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A sine tone made by sox; a .mp3 goes through lame, as a deck author's file would.
    std::string Tone(const std::string& name, double seconds, int hz) {
        const fs::path out = dir_ / "Dia temp" / name;
        const std::string cmd = "sox -q -n -r 44100 -c 2 '" + out.string() + "' synth " +
                                std::to_string(seconds) + " sine " + std::to_string(hz) +
                                " vol 0.3";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return out.string();
    }

    size_t MixFrames() const {
        std::error_code ec;
        const auto size = fs::file_size(mixFile_, ec);
        return ec ? 0 : size / kFrameBytes;
    }
    // Waits until the device has written `frames` frames of mix; the disk driver keeps real
    // time while something plays. The event loop runs meanwhile: the device is put to rest
    // from the user-interface thread.
    void WaitForMix(size_t frames) const {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (MixFrames() < frames && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_GE(MixFrames(), frames);
    }
    // Waits until the mix has stopped growing (the device rests) and returns its length. A
    // running device writes a buffer every 23 ms, so half a second without one is a rest.
    size_t WaitForRest() const {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        size_t last = MixFrames();
        auto changed = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(10ms);
            const size_t now = MixFrames();
            if (now != last) {
                last = now;
                changed = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - changed > 500ms) {
                return last;
            }
        }
        ADD_FAILURE() << "the device never rested";
        return last;
    }
    std::vector<int16_t> ReadMix() const {
        std::ifstream in(mixFile_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }
    static size_t Frames(double seconds) {
        return static_cast<size_t>(seconds * SoundSystem::kRate);
    }

    fs::path dir_;
    fs::path mixFile_;
};

TEST_F(SdlSound, CardWithWaveAndMp3PlaysBothAndMciStopSilencesOnlyTheMp3) {
    Tone("000001__Frage.wav", 2.0, 440);
    Tone("000001__Frage.mp3", 10.0, 1000);
    auto sound = SoundSystem::Open();
    ASSERT_TRUE(sound->available());
    NoDialog dialog;
    ErrorReport report(dialog, "backform", "5 Nummer: ");

    const size_t start = WaitForRest();
    sound->cards().PlayCardSound("000001__Frage", {"000001__Frage.mp3", "000001__Frage.wav"},
                                 (dir_ / "Dia temp").string(), report);
    WaitForMix(start + Frames(0.8));
    sound->cards().MciStop(kSoundAlias);
    const size_t stopped = MixFrames();
    // The wave ends 2 s after it started, and the device rests right after it.
    const size_t rest = WaitForRest();
    const std::vector<int16_t> mix = ReadMix();
    sound.reset();

    const size_t bothFrom = start + Frames(0.2), bothTo = start + Frames(0.6);
    EXPECT_GT(ToneAmplitude(mix, bothFrom, bothTo, 440), 3000);
    EXPECT_GT(ToneAmplitude(mix, bothFrom, bothTo, 1000), 3000);
    const size_t waveFrom = stopped + Frames(0.2), waveTo = start + Frames(1.8);
    ASSERT_LT(waveFrom + Frames(0.3), waveTo);
    EXPECT_GT(ToneAmplitude(mix, waveFrom, waveTo, 440), 3000);
    EXPECT_LT(ToneAmplitude(mix, waveFrom, waveTo, 1000), 100);
    EXPECT_GE(rest, start + Frames(2.0));
    EXPECT_LT(rest, start + Frames(2.2));
    // All of the wave reached the device before it rested: what the device writes when it
    // closes is silence, not a buffer of the wave it held back.
    const std::vector<int16_t> closed = ReadMix();
    ASSERT_GE(closed.size(), mix.size());
    EXPECT_TRUE(std::all_of(closed.begin() + mix.size(), closed.end(),
                            [](int16_t sample) { return sample == 0; }));
}

TEST_F(SdlSound, ANewWaveReplacesThePlayingOne) {
    const std::string low = Tone("low.wav", 3.0, 440);
    const std::string high = Tone("high.wav", 0.5, 1000);
    auto sound = SoundSystem::Open();
    ASSERT_TRUE(sound->available());
    const size_t start = WaitForRest();
    sound->waves().PlayAsync(low);
    WaitForMix(start + Frames(0.5));
    sound->waves().PlayAsync(high);
    const size_t replaced = MixFrames();
    sound->waves().PlayAsync((dir_ / "missing.wav").string());  // fails quietly, changes nothing
    const size_t rest = WaitForRest();
    sound.reset();
    const std::vector<int16_t> mix = ReadMix();

    EXPECT_GT(ToneAmplitude(mix, start + Frames(0.1), start + Frames(0.4), 440), 3000);
    EXPECT_GT(ToneAmplitude(mix, replaced + Frames(0.1), replaced + Frames(0.4), 1000), 3000);
    EXPECT_LT(ToneAmplitude(mix, replaced + Frames(0.1), replaced + Frames(0.4), 440), 100);
    // The short wave has ended and the long one does not come back: the device rests.
    EXPECT_LT(rest, replaced + Frames(0.7));
}

TEST_F(SdlSound, MciDevicePlaysAnMp3FromAFolderWithBlanksUntilStopped) {
    const std::string mp3 = Tone("000002_Antwort.mp3", 10.0, 1000);
    auto sound = SoundSystem::Open();
    ASSERT_TRUE(sound->available());
    MciDevice& mci = sound->mci();
    ASSERT_EQ(mci.ShortPath(mp3), mp3);
    const size_t start = WaitForRest();
    EXPECT_EQ(mci.Send("open " + mp3 + " type MPEGVideo alias MyAlias"), 0);
    EXPECT_EQ(mci.Send("play MyAlias from 0"), 0);
    WaitForMix(start + Frames(0.6));
    EXPECT_EQ(mci.Send("stop MyAlias"), 0);
    const size_t stopped = MixFrames();
    const size_t stoppedRest = WaitForRest();
    EXPECT_EQ(mci.Send("play MyAlias from 0"), 0);  // stopped, not closed: it plays again
    WaitForMix(stoppedRest + Frames(0.5));
    EXPECT_EQ(mci.Send("close MyAlias"), 0);
    const size_t closed = MixFrames();
    EXPECT_NE(mci.Send("play MyAlias from 0"), 0);
    const size_t closedRest = WaitForRest();
    sound.reset();
    const std::vector<int16_t> mix = ReadMix();

    EXPECT_GT(ToneAmplitude(mix, start + Frames(0.2), start + Frames(0.5), 1000), 3000);
    EXPECT_LT(stoppedRest, stopped + Frames(0.1));
    EXPECT_GT(ToneAmplitude(mix, stoppedRest + Frames(0.1), stoppedRest + Frames(0.4), 1000), 3000);
    EXPECT_LT(closedRest, closed + Frames(0.1));
}

// A sound that ends by itself puts the device to rest as a stopped one does, and the next
// sound after the rest plays from its first buffer: a card's sound after a standing slide.
TEST_F(SdlSound, TheDeviceRestsBetweenSoundsAndWakesForTheNext) {
    const std::string mp3 = Tone("000003_Antwort.mp3", 0.6, 1000);
    const std::string wave = Tone("000004__Frage.wav", 0.6, 440);
    auto sound = SoundSystem::Open();
    ASSERT_TRUE(sound->available());
    const size_t start = WaitForRest();
    ASSERT_TRUE(sound->cards().MciPlay(mp3, kSoundAlias));
    const size_t afterMp3 = WaitForRest();
    std::this_thread::sleep_for(500ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(MixFrames(), afterMp3);
    sound->waves().PlayAsync(wave);
    const size_t afterWave = WaitForRest();
    sound.reset();
    const std::vector<int16_t> mix = ReadMix();

    // An mp3 decodes to a little more than its length; the rest follows within a buffer or two.
    EXPECT_GE(afterMp3, start + Frames(0.6));
    EXPECT_LT(afterMp3, start + Frames(0.75));
    EXPECT_GT(ToneAmplitude(mix, start + Frames(0.1), start + Frames(0.5), 1000), 3000);
    EXPECT_GE(afterWave, afterMp3 + Frames(0.6));
    EXPECT_LT(afterWave, afterMp3 + Frames(0.7));
    EXPECT_GT(ToneAmplitude(mix, afterMp3 + Frames(0.05), afterMp3 + Frames(0.5), 440), 3000);
    EXPECT_LT(ToneAmplitude(mix, afterMp3 + Frames(0.05), afterMp3 + Frames(0.5), 1000), 100);
}

// No sound card at all (ALSA finds none here, and a made-up driver cannot exist anywhere):
// the services come up without a device, say nothing on stderr and play nothing.
TEST_F(SdlSound, WithoutADeviceSoundIsSilentlyUnavailable) {
    const std::string mp3 = Tone("000001__Frage.mp3", 1.0, 1000);
    Tone("000001__Frage.wav", 1.0, 440);
    for (const char* driver : {"no-such-driver", "alsa"}) {
        SCOPED_TRACE(driver);
        setenv("SDL_AUDIODRIVER", driver, 1);
        if (std::string(driver) == "alsa" && fs::exists("/dev/snd")) GTEST_SKIP() << "has a card";
        ::testing::internal::CaptureStderr();
        auto sound = SoundSystem::Open();
        NoDialog dialog;
        ErrorReport report(dialog, "backform", "5 Nummer: ");
        sound->cards().PlayCardSound("000001__Frage", {"000001__Frage.mp3", "000001__Frage.wav"},
                                     (dir_ / "Dia temp").string(), report);
        const bool played = sound->cards().MciPlay(mp3, "A");
        sound->cards().MciStop(kSoundAlias);
        sound.reset();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(played);
    }
    auto off = SoundSystem::Null();
    EXPECT_FALSE(off->available());
    EXPECT_FALSE(off->cards().MciPlay(mp3, kSoundAlias));
}

}  // namespace
}  // namespace brisolo
