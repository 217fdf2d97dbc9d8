#pragma once

#include <QString>
#include <cstdint>

namespace brisolo {

// Holds off the screen saver and display sleep while it lives, through the desktop's
// org.freedesktop.ScreenSaver service. Where there is none (no session bus, no desktop)
// it does nothing, without a word.
class ScreenSaverInhibitor {
  public:
    explicit ScreenSaverInhibitor(const QString& reason);
    ~ScreenSaverInhibitor();
    ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
    ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;
    bool active() const { return cookie_ != 0; }

  private:
    uint32_t cookie_ = 0;
};

}  // namespace brisolo
