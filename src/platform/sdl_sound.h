#pragma once

#include <memory>

#include "show/mci_device.h"
#include "show/sound.h"

namespace brisolo {

// The program's sound devices for its whole run: SDL2_mixer when an audio device opens, the
// null devices otherwise, behind the same three references either way.
//   waves(): one mixer channel; a new wave halts and replaces the one still playing.
//   mci():   the MCI-style command device over SDL2_mixer's music stream.
//   cards(): PlayCardSound, MciPlay and MciStop over the two.
class SoundSystem {
  public:
    // Opens the default audio device without a word on stderr (the audio libraries report a
    // missing sound card there). Never fails: without a device, sound is silently unavailable;
    // without the library too, but that is logged and can be told (missingLibrary()).
    static std::unique_ptr<SoundSystem> Open();
    // Sound switched off from the start, for windows that need the services but no output.
    static std::unique_ptr<SoundSystem> Null();

    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    bool available() const;
    // The sound library's name when it could not be loaded (sound is then silent); else null.
    const char* missingLibrary() const;
    WavePlayer& waves();
    MciDevice& mci();
    CardSounds& cards();

    // The output format of the real device: signed 16-bit native-endian samples, interleaved.
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;

  private:
    struct Impl;
    explicit SoundSystem(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace brisolo
