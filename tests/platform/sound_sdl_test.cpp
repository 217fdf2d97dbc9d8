#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/sdl_sound.h"
#include "base/error_report.h"

namespace brisolo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kFrameBytes = 2 * SoundSystem::kChannels;

class NoDialog : public ErrorDialog {
  public:
    ErrorAnswer Ask(const std::string& text) override {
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

int PeakOf(const std::vector<int16_t>& mix, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from * SoundSystem::kChannels; i < to * SoundSystem::kChannels; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(mix[i])));
    return peak;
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
    // Waits until the device has written `frames` frames of mix; the disk driver keeps real time.
    void WaitForMix(size_t frames) const {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (MixFrames() < frames && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        ASSERT_GE(MixFrames(), frames);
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

    WaitForMix(Frames(0.1));
    const size_t start = MixFrames();
    sound->cards().PlayCardSound("000001__Frage", {"000001__Frage.mp3", "000001__Frage.wav"},
                                 (dir_ / "Dia temp").string(), report);
    WaitForMix(start + Frames(0.8));
    sound->cards().MciStop(kSoundAlias);
    const size_t stopped = MixFrames();
    // The wave ends 2 s after it started; look well past that for silence.
    WaitForMix(start + Frames(2.6));
    sound.reset();
    const std::vector<int16_t> mix = ReadMix();

    const size_t bothFrom = start + Frames(0.2), bothTo = start + Frames(0.6);
    EXPECT_GT(ToneAmplitude(mix, bothFrom, bothTo, 440), 3000);
    EXPECT_GT(ToneAmplitude(mix, bothFrom, bothTo, 1000), 3000);
    const size_t waveFrom = stopped + Frames(0.2), waveTo = start + Frames(1.8);
    ASSERT_LT(waveFrom + Frames(0.3), waveTo);
    EXPECT_GT(ToneAmplitude(mix, waveFrom, waveTo, 440), 3000);
    EXPECT_LT(ToneAmplitude(mix, waveFrom, waveTo, 1000), 100);
    EXPECT_EQ(PeakOf(mix, start + Frames(2.2), start + Frames(2.6)), 0);
}

TEST_F(SdlSound, ANewWaveReplacesThePlayingOne) {
    const std::string low = Tone("low.wav", 3.0, 440);
    const std::string high = Tone("high.wav", 0.5, 1000);
    auto sound = SoundSystem::Open();
    ASSERT_TRUE(sound->available());
    WaitForMix(Frames(0.1));
    const size_t start = MixFrames();
    sound->waves().PlayAsync(low);
    WaitForMix(start + Frames(0.5));
    sound->waves().PlayAsync(high);
    const size_t replaced = MixFrames();
    sound->waves().PlayAsync((dir_ / "missing.wav").string());  // fails quietly, changes nothing
    WaitForMix(replaced + Frames(1.2));
    sound.reset();
    const std::vector<int16_t> mix = ReadMix();

    EXPECT_GT(ToneAmplitude(mix, start + Frames(0.1), start + Frames(0.4), 440), 3000);
    EXPECT_GT(ToneAmplitude(mix, replaced + Frames(0.1), replaced + Frames(0.4), 1000), 3000);
    EXPECT_LT(ToneAmplitude(mix, replaced + Frames(0.1), replaced + Frames(0.4), 440), 100);
    // The short wave has ended and the long one does not come back.
    EXPECT_EQ(PeakOf(mix, replaced + Frames(0.7), replaced + Frames(1.2)), 0);
}

TEST_F(SdlSound, MciDevicePlaysAnMp3FromAFolderWithBlanksUntilStopped) {
    const std::string mp3 = Tone("000002_Antwort.mp3", 10.0, 1000);
    auto sound = SoundSystem::Open();
    ASSERT_TRUE(sound->available());
    MciDevice& mci = sound->mci();
    ASSERT_EQ(mci.ShortPath(mp3), mp3);
    WaitForMix(Frames(0.1));
    const size_t start = MixFrames();
    EXPECT_EQ(mci.Send("open " + mp3 + " type MPEGVideo alias MyAlias"), 0);
    EXPECT_EQ(mci.Send("play MyAlias from 0"), 0);
    WaitForMix(start + Frames(0.6));
    EXPECT_EQ(mci.Send("stop MyAlias"), 0);
    const size_t stopped = MixFrames();
    WaitForMix(stopped + Frames(0.5));
    EXPECT_EQ(mci.Send("play MyAlias from 0"), 0);  // stopped, not closed: it plays again
    const size_t again = MixFrames();
    WaitForMix(again + Frames(0.5));
    EXPECT_EQ(mci.Send("close MyAlias"), 0);
    const size_t closed = MixFrames();
    EXPECT_NE(mci.Send("play MyAlias from 0"), 0);
    WaitForMix(closed + Frames(0.5));
    sound.reset();
    const std::vector<int16_t> mix = ReadMix();

    EXPECT_GT(ToneAmplitude(mix, start + Frames(0.2), start + Frames(0.5), 1000), 3000);
    EXPECT_EQ(PeakOf(mix, stopped + Frames(0.1), stopped + Frames(0.5)), 0);
    EXPECT_GT(ToneAmplitude(mix, again + Frames(0.1), again + Frames(0.4), 1000), 3000);
    EXPECT_EQ(PeakOf(mix, closed + Frames(0.1), closed + Frames(0.5)), 0);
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
