/*
 * Connects the update timer to a controller that can close the main window, and keeps at most one
 * update window. WireUpdate() must run first, since mupdaten() uses its controller.
 */
#include "app/haupt.h"
#include "app/update_controller.h"
#include "app/update_window.h"

namespace brisolo {

void haupt::WireUpdate() {
    updateController_ = new UpdateController(
        this, updtimer,
        {app_.state, *app_.settings, *app_.messages, app_.paths.dataFolder, [this] { close(); }});
    connect(updtimer, &QTimer::timeout, this, &haupt::mupdaten);
}

void haupt::mupdaten() { updateController_->mupdaten(); }

void haupt::ShowUpdateWindow() {
    if (updateWindow_) {
        updateWindow_->raise();
        updateWindow_->activateWindow();
        return;
    }
    auto* window = new UpdateWindow(
        *app_.settings, [this] { updateController_->CheckNow(); }, this);
    updateWindow_ = window;
    // Cleared on destruction, so the next request builds a new window.
    connect(window, &QObject::destroyed, this, [this] { updateWindow_ = nullptr; });
    window->show();
}

}  // namespace brisolo
