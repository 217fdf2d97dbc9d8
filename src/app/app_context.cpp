#include "app/app_context.h"

#include <chrono>

#include "platform/file_ops.h"
#include "platform/posix_lister.h"
#include "platform/qt_dialogs.h"
#include "platform/qt_settings_store.h"

namespace brisolo {

std::unique_ptr<AppContext> MakeAppContext() {
    auto app = std::make_unique<AppContext>();
    app->paths = DetectAppPaths();
    app->settings = std::make_unique<QtSettingsStore>();
    app->errorDialog = std::make_unique<QtErrorDialog>();
    app->messages = std::make_unique<QtMessagePort>();
    app->lister = std::make_unique<PosixLister>();
    app->clock = std::make_unique<SteadyClock>();
    const auto seed = static_cast<uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    app->random = std::make_unique<Mt19937Random>(seed);
    // ---- sound ----
    app->openSound = [] { return SoundSystem::Open(); };
    return app;
}

}  // namespace brisolo
