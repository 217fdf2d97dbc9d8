#include "platform/sdl_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <cstdio>
#include <map>

#include "platform/logging.h"
#include "platform/opened_libraries.h"
#include "platform/shared_library.h"

namespace brisolo {
namespace {

// SDL and SDL_mixer are loaded with the first show: with their codecs and sound servers they
// are some fifty shared objects, and a start that shows nothing should not map them.
#define BRISOLO_SDL_CALLS(X)    \
    X(Mix_AllocateChannels)     \
    X(Mix_ChannelFinished)      \
    X(Mix_CloseAudio)           \
    X(Mix_FreeChunk)            \
    X(Mix_FreeMusic)            \
    X(Mix_HaltChannel)          \
    X(Mix_HaltMusic)            \
    X(Mix_HookMusicFinished)    \
    X(Mix_Init)                 \
    X(Mix_LoadMUS)              \
    X(Mix_LoadWAV)              \
    X(Mix_OpenAudioDevice)      \
    X(Mix_PlayChannel)          \
    X(Mix_PlayMusic)            \
    X(Mix_Playing)              \
    X(Mix_PlayingMusic)         \
    X(Mix_Quit)                 \
    X(Mix_SetPostMix)           \
    X(SDL_GetAudioDeviceStatus) \
    X(SDL_InitSubSystem)        \
    X(SDL_LockAudioDevice)      \
    X(SDL_PauseAudioDevice)     \
    X(SDL_QuitSubSystem)        \
    X(SDL_SetHint)              \
    X(SDL_UnlockAudioDevice)

// The calls, or null when the libraries are missing or lack one of them.
BRISOLO_LIBRARY_CALLS(SdlCalls, Sdl, kSdlMixerLibrary, BRISOLO_SDL_CALLS, lcSound)

// Sends fd 2 to /dev/null while it lives: ALSA and SDL's disk driver print to stderr when a
// device is probed, and a desktop program must not leave that noise in the user's terminal.
class QuietStderr {
  public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && devNull >= 0) dup2(devNull, STDERR_FILENO);
        if (devNull >= 0) close(devNull);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

constexpr int kWaveChannel = 0;

// SDL_mixer opens the one device of the process and does not say which it is; it is the one
// that plays right after the open.
SDL_AudioDeviceID FindOpenedDevice(const SdlCalls& sdl) {
    for (SDL_AudioDeviceID id = 2; id <= 16; ++id)
        if (sdl.SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
    return 0;
}

// Keeps SDL's mixing thread asleep while nothing plays. A paused SDL 2 device still wakes its
// thread for every buffer (43 times a second) to write silence; holding the device's lock as
// well parks that thread on the lock until the next sound, so a standing slide costs nothing.
// SDL hands a mixed buffer to the device one pass later, so the gate closes only after the
// mixer has run kDrainMixes more passes since the end: closing at once would keep a sound's
// last buffer back until the next sound, cutting its end and playing it before the next one.
class QuietGate {
  public:
    static constexpr int kDrainMixes = 2;

    QuietGate(const SdlCalls& sdl, SDL_AudioDeviceID device) : sdl_(sdl), device_(device) {
        current_.store(this);
        sdl_.Mix_ChannelFinished([](int) { DrainLater(); });
        sdl_.Mix_HookMusicFinished([] { DrainLater(); });
        sdl_.Mix_SetPostMix(&QuietGate::AfterMix, nullptr);
        Close();
    }
    ~QuietGate() {
        sdl_.Mix_ChannelFinished(nullptr);
        sdl_.Mix_HookMusicFinished(nullptr);
        sdl_.Mix_SetPostMix(nullptr, nullptr);
        current_.store(nullptr);
        Open();
    }
    QuietGate(const QuietGate&) = delete;
    QuietGate& operator=(const QuietGate&) = delete;

    // Called after a sound has been started: the waiting thread mixes it at once.
    void Open() {
        drainMixes_.store(-1);
        if (!held_) return;
        held_ = false;
        sdl_.SDL_PauseAudioDevice(device_, 0);
        sdl_.SDL_UnlockAudioDevice(device_);
    }
    // Called whenever a sound may have ended: the device rests once what was mixed is out.
    void Settle() { DrainLater(); }

  private:
    // A no-op while anything still plays.
    void Close() {
        if (held_ || sdl_.Mix_Playing(-1) > 0 || sdl_.Mix_PlayingMusic()) return;
        sdl_.SDL_LockAudioDevice(device_);
        sdl_.SDL_PauseAudioDevice(device_, 1);
        held_ = true;
    }
    static void DrainLater() {
        if (QuietGate* gate = current_.load()) gate->drainMixes_.store(kDrainMixes);
    }
    // Runs on the mixer's thread after each pass, which must not take the lock it is to wait
    // on: the user-interface thread closes the gate instead.
    static void AfterMix(void*, Uint8*, int) {
        QuietGate* gate = current_.load();
        if (!gate) return;
        int left = gate->drainMixes_.load();
        while (left > 0 && !gate->drainMixes_.compare_exchange_weak(left, left - 1)) {
        }
        if (left == 1)
            QMetaObject::invokeMethod(
                &gate->context_, [gate] { gate->Close(); }, Qt::QueuedConnection);
    }

    static inline std::atomic<QuietGate*> current_{nullptr};
    const SdlCalls& sdl_;
    SDL_AudioDeviceID device_;
    bool held_ = false;
    // Mixer passes still to run before the gate may close; -1 while none is due.
    std::atomic<int> drainMixes_{-1};
    QObject context_;
};

// The opened audio device; everything below needs it to outlive them.
class MixerDevice {
  public:
    explicit MixerDevice(const SdlCalls& sdl) : sdl_(sdl) {}
    bool Open() {
        // Qt handles SIGINT and SIGTERM; SDL must not turn them into events nobody reads.
        sdl_.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        QuietStderr quiet;
        if (sdl_.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        sdlUp_ = true;
        // A fixed format (no changes allowed): SDL converts for the hardware, and the mix is the
        // same on every machine.
        if (sdl_.Mix_OpenAudioDevice(SoundSystem::kRate, AUDIO_S16SYS, SoundSystem::kChannels, 1024,
                                     nullptr, 0) != 0) {
            return false;
        }
        mixerUp_ = true;
        sdl_.Mix_Init(MIX_INIT_MP3);
        sdl_.Mix_AllocateChannels(1);
        if (const SDL_AudioDeviceID id = FindOpenedDevice(sdl_))
            gate_ = std::make_unique<QuietGate>(sdl_, id);
        return true;
    }
    ~MixerDevice() {
        gate_.reset();
        if (mixerUp_) {
            sdl_.Mix_CloseAudio();
            sdl_.Mix_Quit();
        }
        if (sdlUp_) sdl_.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const SdlCalls& sdl() const { return sdl_; }
    void Started() {
        if (gate_) gate_->Open();
    }
    void MayHaveEnded() {
        if (gate_) gate_->Settle();
    }

  private:
    const SdlCalls& sdl_;
    bool sdlUp_ = false;
    bool mixerUp_ = false;
    std::unique_ptr<QuietGate> gate_;
};

class SdlWavePlayer : public WavePlayer {
  public:
    explicit SdlWavePlayer(MixerDevice& device) : device_(device), sdl_(device.sdl()) {}
    ~SdlWavePlayer() override {
        sdl_.Mix_HaltChannel(kWaveChannel);
        if (chunk_) sdl_.Mix_FreeChunk(chunk_);
    }
    void PlayAsync(const std::string& path) override {
        // A wave that does not load changes nothing, like a failing wave call that is ignored.
        Mix_Chunk* next = sdl_.Mix_LoadWAV(path.c_str());
        if (!next) return;
        sdl_.Mix_HaltChannel(kWaveChannel);
        if (chunk_) sdl_.Mix_FreeChunk(chunk_);
        chunk_ = next;
        if (sdl_.Mix_PlayChannel(kWaveChannel, chunk_, 0) >= 0)
            device_.Started();
        else
            device_.MayHaveEnded();
    }

  private:
    MixerDevice& device_;
    const SdlCalls& sdl_;
    Mix_Chunk* chunk_ = nullptr;
};

class SdlMusicStream : public MusicStream {
  public:
    explicit SdlMusicStream(MixerDevice& device) : device_(device), sdl_(device.sdl()) {}
    ~SdlMusicStream() override {
        sdl_.Mix_HaltMusic();
        for (auto& [handle, music] : tracks_) sdl_.Mix_FreeMusic(music);
    }
    int Load(const std::string& path) override {
        Mix_Music* music = sdl_.Mix_LoadMUS(path.c_str());
        if (!music) return 0;
        tracks_[++lastHandle_] = music;
        return lastHandle_;
    }
    bool PlayFromStart(int track) override {
        auto it = tracks_.find(track);
        if (it == tracks_.end() || sdl_.Mix_PlayMusic(it->second, 0) != 0) {
            device_.MayHaveEnded();
            return false;
        }
        playing_ = track;
        device_.Started();
        return true;
    }
    void Stop(int track) override {
        if (playing_ == track) {
            sdl_.Mix_HaltMusic();
            playing_ = 0;
            device_.MayHaveEnded();
        }
    }
    void Free(int track) override {
        auto it = tracks_.find(track);
        if (it == tracks_.end()) return;
        Stop(track);
        sdl_.Mix_FreeMusic(it->second);
        tracks_.erase(it);
    }

  private:
    MixerDevice& device_;
    const SdlCalls& sdl_;
    std::map<int, Mix_Music*> tracks_;
    int lastHandle_ = 0;
    int playing_ = 0;
};

}  // namespace

struct SoundSystem::Impl {
    // Declared in the order they are needed; they are destroyed in reverse, device last.
    std::unique_ptr<MixerDevice> device;
    std::unique_ptr<WavePlayer> waves;
    std::unique_ptr<MusicStream> stream;
    std::unique_ptr<MciCommandDevice> mci;
    std::unique_ptr<CardSounds> cards;
    const char* missingLibrary = nullptr;

    void Finish() {
        mci = std::make_unique<MciCommandDevice>(*stream);
        cards = std::make_unique<CardSounds>(*waves, *mci);
    }
};

SoundSystem::SoundSystem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SoundSystem::~SoundSystem() = default;

std::unique_ptr<SoundSystem> SoundSystem::Open() {
    const SdlCalls* sdl = Sdl();
    if (!sdl) {
        auto silent = Null();
        silent->impl_->missingLibrary = kSdlMixerLibrary;
        return silent;
    }
    auto device = std::make_unique<MixerDevice>(*sdl);
    if (!device->Open()) {
        qCDebug(lcSound) << "no audio device: sound stays silent";
        return Null();
    }
    qCDebug(lcSound) << "audio device open";
    auto impl = std::make_unique<Impl>();
    impl->device = std::move(device);
    impl->waves = std::make_unique<SdlWavePlayer>(*impl->device);
    impl->stream = std::make_unique<SdlMusicStream>(*impl->device);
    impl->Finish();
    return std::unique_ptr<SoundSystem>(new SoundSystem(std::move(impl)));
}

std::unique_ptr<SoundSystem> SoundSystem::Null() {
    auto impl = std::make_unique<Impl>();
    impl->waves = std::make_unique<NullWavePlayer>();
    impl->stream = std::make_unique<NullMusicStream>();
    impl->Finish();
    return std::unique_ptr<SoundSystem>(new SoundSystem(std::move(impl)));
}

bool SoundSystem::available() const { return impl_->device != nullptr; }
const char* SoundSystem::missingLibrary() const { return impl_->missingLibrary; }
WavePlayer& SoundSystem::waves() { return *impl_->waves; }
MciDevice& SoundSystem::mci() { return *impl_->mci; }
CardSounds& SoundSystem::cards() { return *impl_->cards; }

}  // namespace brisolo
