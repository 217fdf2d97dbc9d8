#pragma once

#include <string>
#include <vector>

#include "show/sound.h"
#include "show/show_stage.h"

namespace brisolo {

// The show's sounds over the program's card sounds, looked up in the extraction folder.
class CardSoundsPort final : public ShowSoundPort {
  public:
    CardSoundsPort(CardSounds& cards, std::string folder)
        : cards_(cards), folder_(std::move(folder)) {}
    void PlayCardSound(const std::string& stem, const std::vector<std::string>& files,
                       ErrorReport& report) override {
        cards_.PlayCardSound(stem, files, folder_, report);
    }
    void StopAlias() override { cards_.MciStop(kSoundAlias); }

  private:
    CardSounds& cards_;
    std::string folder_;
};

}  // namespace brisolo
