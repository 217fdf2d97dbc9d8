#include "platform/sdl_sound.h"
#include "platform/logging.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <map>

namespace brisolo {
namespace {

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

// The opened audio device; everything below needs it to outlive them.
class MixerDevice {
  public:
    bool Open() {
        // Qt handles SIGINT and SIGTERM; SDL must not turn them into events nobody reads.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        sdlUp_ = true;
        // A fixed format (no changes allowed): SDL converts for the hardware, and the mix is the
        // same on every machine.
        if (Mix_OpenAudioDevice(SoundSystem::kRate, AUDIO_S16SYS, SoundSystem::kChannels, 1024,
                                nullptr, 0) != 0) {
            return false;
        }
        mixerUp_ = true;
        Mix_Init(MIX_INIT_MP3);
        Mix_AllocateChannels(1);
        return true;
    }
    ~MixerDevice() {
        if (mixerUp_) {
            Mix_CloseAudio();
            Mix_Quit();
        }
        if (sdlUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

  private:
    bool sdlUp_ = false;
    bool mixerUp_ = false;
};

class SdlWavePlayer : public WavePlayer {
  public:
    ~SdlWavePlayer() override {
        Mix_HaltChannel(kWaveChannel);
        if (chunk_) Mix_FreeChunk(chunk_);
    }
    void PlayAsync(const std::string& path) override {
        // A wave that does not load changes nothing, like a failing wave call that is ignored.
        Mix_Chunk* next = Mix_LoadWAV(path.c_str());
        if (!next) return;
        Mix_HaltChannel(kWaveChannel);
        if (chunk_) Mix_FreeChunk(chunk_);
        chunk_ = next;
        Mix_PlayChannel(kWaveChannel, chunk_, 0);
    }

  private:
    Mix_Chunk* chunk_ = nullptr;
};

class SdlMusicStream : public MusicStream {
  public:
    ~SdlMusicStream() override {
        Mix_HaltMusic();
        for (auto& [handle, music] : tracks_) Mix_FreeMusic(music);
    }
    int Load(const std::string& path) override {
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        if (!music) return 0;
        tracks_[++lastHandle_] = music;
        return lastHandle_;
    }
    bool PlayFromStart(int track) override {
        auto it = tracks_.find(track);
        if (it == tracks_.end() || Mix_PlayMusic(it->second, 0) != 0) return false;
        playing_ = track;
        return true;
    }
    void Stop(int track) override {
        if (playing_ == track) {
            Mix_HaltMusic();
            playing_ = 0;
        }
    }
    void Free(int track) override {
        auto it = tracks_.find(track);
        if (it == tracks_.end()) return;
        Stop(track);
        Mix_FreeMusic(it->second);
        tracks_.erase(it);
    }

  private:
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

    void Finish() {
        mci = std::make_unique<MciCommandDevice>(*stream);
        cards = std::make_unique<CardSounds>(*waves, *mci);
    }
};

SoundSystem::SoundSystem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SoundSystem::~SoundSystem() = default;

std::unique_ptr<SoundSystem> SoundSystem::Open() {
    auto device = std::make_unique<MixerDevice>();
    if (!device->Open()) {
        qCDebug(lcSound) << "no audio device: sound stays silent";
        return Null();
    }
    qCDebug(lcSound) << "audio device open";
    auto impl = std::make_unique<Impl>();
    impl->device = std::move(device);
    impl->waves = std::make_unique<SdlWavePlayer>();
    impl->stream = std::make_unique<SdlMusicStream>();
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
WavePlayer& SoundSystem::waves() { return *impl_->waves; }
MciDevice& SoundSystem::mci() { return *impl_->mci; }
CardSounds& SoundSystem::cards() { return *impl_->cards; }

}  // namespace brisolo
