#pragma once

#include <memory>

#include "platform/picture_presenter.h"

class QWindow;

namespace brisolo {

// The Wayland window's path: a subsurface over the picture box with a pair of shared-memory
// buffers of its own, each put bringing the free buffer up to date and committing only what
// changed, at most once per frame callback of the compositor. Nothing when the window is not
// on a Wayland compositor with subsurfaces and shared memory.
std::unique_ptr<PresentPath> WaylandPresentPathFor(QWindow& window);

}  // namespace brisolo
