#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error_report.h"
#include "effects/surface.h"
#include "effects/transition.h"
#include "show/slide_layout.h"
#include "show/sound.h"

namespace brisolo {

// What the show needs of its window: the two picture boxes, the file list, the step timer
// and the event loop. Every operation that can fail throws PlatformError.
class ShowStage {
  public:
    virtual ~ShowStage() = default;

    virtual void SetBackgroundColor(uint32_t colorBgr) = 0;
    // Lists the extraction folder afresh into File1 (every file, sorted).
    virtual void ListFiles() = 0;
    virtual const std::vector<std::string>& Files() const = 0;
    // The folder ListFiles lists: where the pictures and sounds are.
    virtual const std::string& Folder() const = 0;

    // Loads a file of the extraction folder into the hidden staging box Picture1 and returns
    // its size in pixels. On failure Picture1 keeps the picture it had.
    virtual PixelSize LoadPicture1(const std::string& name) = 0;
    // After a step: the file the next step will load into Picture1 as things stand, so that
    // the stage may prepare it while the slide stands. A hint only; the load decides.
    virtual void ExpectLoad(const std::string& name) = 0;
    // The first slide of a show goes straight into the display box as well.
    virtual PixelSize LoadPicture2(const std::string& name) = 0;
    // Picture2 takes Picture1's picture (and with it the picture's size).
    virtual void AssignPicture2() = 0;
    // Gives Picture2 its place and size; the reveals draw inside that size only.
    virtual void PlacePicture2(const Box& box) = 0;
    virtual Surface& Picture2Surface() = 0;
    virtual const Surface& Picture1Surface() = 0;

    // The screen the show covers, in twips, and the twips of one picture pixel.
    virtual double ScreenWidthTwips() const = 0;
    virtual double ScreenHeightTwips() const = 0;
    virtual double TwipsPerPixel() const = 0;

    // The step timer; an interval of 0 keeps it enabled but silent.
    virtual void SetTimerInterval(int32_t ms) = 0;
    virtual void EnableTimer() = 0;

    // Lets the event loop handle pending clicks and keys, then returns.
    virtual void Yield() = 0;
    // True once a click, Esc or an empty list has ended the show.
    virtual bool ShowEnded() const = 0;
    // Ends the show exactly as Esc does.
    virtual void EndShow() = 0;
};

// The reveal effects, behind a port so that the sequencer's decisions can be checked
// without drawing.
class RevealPort {
  public:
    virtual ~RevealPort() = default;
    virtual void RunTransition(int16_t transitionKind, Surface& dest, const Surface& source,
                               int width, int height, int32_t budgetMs) = 0;
    virtual void OutwardReveal(Surface& dest, const Surface& source, int16_t width, int16_t height,
                               int16_t step, int32_t budgetMs, int32_t limitMs, BoxShiftPort& box,
                               int16_t boxLeftStep, int16_t boxWidthStep) = 0;
};

// The card sounds as the show uses them.
// The reveals of the effects library, driven by the real clock and generator.
class EffectsRevealer final : public RevealPort {
  public:
    EffectsRevealer(Clock& clock, RandomSource& random) : clock_(clock), random_(random) {}
    void RunTransition(int16_t transitionKind, Surface& dest, const Surface& source, int width,
                       int height, int32_t budgetMs) override;
    void OutwardReveal(Surface& dest, const Surface& source, int16_t width, int16_t height,
                       int16_t step, int32_t budgetMs, int32_t limitMs, BoxShiftPort& box,
                       int16_t boxLeftStep, int16_t boxWidthStep) override;

  private:
    Clock& clock_;
    RandomSource& random_;
};

}  // namespace brisolo
