#pragma once

#include <string>
#include <vector>

#include "base/error_report.h"

namespace brisolo {

// The asynchronous wave player: returns at once; a later wave replaces a playing one.
class WavePlayer {
  public:
    virtual ~WavePlayer() = default;
    virtual void PlayAsync(const std::string& path) = 0;
};

// Without an audio device waves are silently not played, as a failing wave player is ignored.
class NullWavePlayer : public WavePlayer {
  public:
    void PlayAsync(const std::string&) override {}
};

// An MCI-style device that takes text commands ("open ... type MPEGVideo alias A",
// "play A from 0", "stop A", "close A") and answers 0 for success.
class MciDevice {
  public:
    virtual ~MciDevice() = default;
    virtual int Send(const std::string& command) = 0;
    // The short form of a path for the open command; "" when the file does not exist.
    virtual std::string ShortPath(const std::string& path) = 0;
};

inline constexpr const char* kSoundAlias = "MyAlias";

// What a show plays: a card's sounds, and the stop of the ".mp3" sound alias.
class ShowSoundPort {
  public:
    virtual ~ShowSoundPort() = default;
    // Plays name + ".wav" and/or name + ".mp3" when the list holds them by exact name.
    // folder is the extraction folder (no trailing "/"). Failures go to the report.
    virtual void PlayCardSound(const std::string& name, const std::vector<std::string>& files,
                               const std::string& folder, ErrorReport& report) = 0;
    virtual void StopAlias() = 0;
};

// The card sounds of a show: a ".wav" on the wave player, an ".mp3" under the alias.
class CardSounds final : public ShowSoundPort {
  public:
    CardSounds(WavePlayer& waves, MciDevice& mci) : waves_(waves), mci_(mci) {}

    void PlayCardSound(const std::string& name, const std::vector<std::string>& files,
                       const std::string& folder, ErrorReport& report) override;
    void StopAlias() override { MciStop(kSoundAlias); }
    bool MciPlay(const std::string& file, const std::string& alias);
    void MciStop(const std::string& alias);

  private:
    WavePlayer& waves_;
    MciDevice& mci_;
};

}  // namespace brisolo
