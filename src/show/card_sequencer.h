#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/app_state.h"
#include "base/clock.h"
#include "base/error_report.h"
#include "base/random.h"
#include "show/show_options.h"
#include "show/show_rules.h"
#include "show/show_stage.h"
#include "show/slide_layout.h"

namespace brisolo {

inline constexpr const char* kShowFormName = "backform";

// What the show window reads from the main window's controls when it opens.
struct ShowOpening {
    std::array<bool, kDisplayModeCount> modeButtons{};  // sevOption1(0..6) ticked
    bool randomOrder = false;                           // sevCheck5
    std::optional<double> intervalSeconds;              // sevText5; nothing when it is no number
    bool questionSoundEnabled = true;                   // sevCheck1
    bool answerSoundEnabled = true;                     // sevCheck2
    uint32_t backgroundColor = kDefaultBackgroundColor;
};

// One show: the opening sequence, the steps of the card sequencer and the placing of the
// pictures. Owned by the show window for the life of one show.
class ShowSequencer final : private BoxShiftPort {
  public:
    ShowSequencer(ShowStage& stage, RevealPort& reveal, ShowSoundPort& sound, ErrorDialog& dialog,
                  AppState& app, RandomSource& random, Clock& clock)
        : stage_(stage),
          reveal_(reveal),
          sound_(sound),
          dialog_(dialog),
          app_(app),
          random_(random),
          clock_(clock) {}

    // The opening sequence, ending with the first step.
    void Open(const ShowOpening& opening);
    // One tick of the step timer. A tick that falls due while a step runs (the search
    // yields to the event loop) is run once that step has ended, never inside it.
    void Tick();
    void ShowNextStep();
    // The file the next step will load into Picture1, as far as it can be known now: a
    // card's second picture, or the first picture its search will find (in random order
    // only where the generator can tell its next number). Nothing when the step will load
    // nothing.
    std::optional<std::string> NextLoad() const;

    void CenterPictureArea();
    void ShowAnswerPartner(const std::string& partnerName);
    void ShowQuestionPartner(const std::string& partnerName);
    void ShowCombinedPartner(const std::string& partnerName);

    const ShowOptions& options() const { return options_; }
    const ShowRunState& run() const { return run_; }
    ShowRunState& run() { return run_; }
    int32_t timerIntervalMs() const { return timerIntervalMs_; }
    const Box& picture1() const { return picture1_; }
    const Box& picture2() const { return picture2_; }

  private:
    void ShiftBox(int leftDelta, int widthDelta) override;

    // Tells the stage what the next step will load.
    void AnnounceNextLoad();
    void LoadIntoPicture1(const std::string& name);
    void AssignPicture2();
    void ShowNamedPartner(const std::string& partnerName, const char* location, bool answer);
    void PlaySound(bool enabled);
    // A box's inner size in whole pixels, as the reveals take it.
    int16_t BoxPixels(double twips) const;
    void Place() { stage_.PlacePicture2(picture2_); }

    // While the combined picture grows out of its card's first picture, the box moves left
    // no further than where that picture stands centred, so it never leaves the screen.
    std::optional<double> leftmostBoxLeft_;

    ShowStage& stage_;
    RevealPort& reveal_;
    ShowSoundPort& sound_;
    ErrorDialog& dialog_;
    AppState& app_;
    RandomSource& random_;
    Clock& clock_;

    ShowOptions options_;
    ShowRunState run_;
    int32_t timerIntervalMs_ = kTimerDesignIntervalMs;
    Box picture1_;
    Box picture2_;
    bool stepRunning_ = false;
    bool tickDue_ = false;
};

}  // namespace brisolo
