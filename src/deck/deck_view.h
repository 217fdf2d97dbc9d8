#pragma once

#include <string>

namespace brisolo {

enum class PreviewBox { Question, Answer, Combined };

// What the deck logic does to the main window's controls. The window implements it over
// its widgets; tests implement it over plain fields.
class DeckView {
  public:
    virtual ~DeckView() = default;

    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetStatus2(const std::string& text) = 0;
    virtual void SetStartEnabled(bool enabled) = 0;

    // The seven display-mode options, 0 to 6.
    virtual void SetModeEnabled(int mode, bool enabled) = 0;
    virtual bool IsModeEnabled(int mode) const = 0;
    // Ticks one option and unticks the others; -1 unticks all. Works on disabled options.
    virtual void TickMode(int mode) = 0;
    virtual int TickedMode() const = 0;  // -1 when none

    virtual void SetSoundOptionsEnabled(bool enabled) = 0;

    // Shows a picture file unscaled in a box; false when it cannot be decoded.
    virtual bool LoadPicture(PreviewBox box, const std::string& path) = 0;
    virtual void ShowPlaceholder(PreviewBox box) = 0;
    virtual void SetBoxVisible(PreviewBox box, bool visible) = 0;

    // The sound notice, modeless, owned by the main window.
    virtual void ShowSoundNotice() = 0;
};

}  // namespace brisolo
