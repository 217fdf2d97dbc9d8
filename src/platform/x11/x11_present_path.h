#pragma once

#include <memory>

#include "platform/picture_presenter.h"

class QWindow;

namespace brisolo {

// The X window's path: a step's region in one shared-memory image request clipped to it, and
// its moves made by the server on the window where the window lies uncovered. Nothing when
// the window is not on an X server of 24-bit depth with shared memory.
std::unique_ptr<PresentPath> X11PresentPathFor(QWindow& window);

}  // namespace brisolo
