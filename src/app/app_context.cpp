/*
 * Fills the context of services in two stages. The first needs no window and makes the paths, the
 * settings, the message ports, the clock and the random source. The second runs with the main
 * window at hand and fills only the slots still empty, so whatever was put there beforehand stays.
 */
#include "app/app_context.h"

#include <chrono>

#include "platform/ed25519_signature.h"
#include "platform/file_system.h"
#include "platform/http_downloader.h"
#include "platform/ping_host.h"
#include "platform/qt_deck_dialogs.h"
#include "platform/qt_dialogs.h"
#include "platform/qt_settings_store.h"
#include "platform/updater_process.h"
#include "platform/zip_archive.h"

namespace brisolo {

std::unique_ptr<AppContext> MakeAppContext() {
    auto app = std::make_unique<AppContext>();
    app->paths = DetectAppPaths();
    app->settings = std::make_unique<QtSettingsStore>();
    app->errorDialog = std::make_unique<QtErrorDialog>();
    app->messages = std::make_unique<QtMessagePort>();
    app->lister = std::make_unique<PosixFileSystem>();
    app->clock = std::make_unique<SteadyClock>();
    // The seed is the clock's reading at this moment, so two starts normally draw different random
    // sequences.
    const auto seed =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    app->random = std::make_unique<Xoshiro256Random>(seed);
    app->openSound = [] { return SoundSystem::Open(); };
    return app;
}

void CompleteAppContext(AppContext& app, QWidget& mainWindow) {
    if (!app.archiveChooser) app.archiveChooser = std::make_unique<QtArchiveChooser>(&mainWindow);
    if (!app.zip) app.zip = std::make_unique<LibarchiveZip>();
    if (!app.deckFiles) app.deckFiles = std::make_unique<PosixFileSystem>();
    if (!app.colourChooser) app.colourChooser = std::make_unique<QtColourChooser>(&mainWindow);
    if (!app.addressOpener) app.addressOpener = std::make_unique<QtAddressOpener>();

    if (!app.probe) app.probe = std::make_unique<IcmpProbe>();
    if (!app.downloads) {
        auto downloads = std::make_unique<DownloaderService>(&mainWindow);
        // The limit is read here, so a test's shorter one must be in the context before this call.
        downloads->component()->SetTransferTimeout(app.updateTransferTimeoutMs);
        // The reporter keeps this plain pointer: messages must be set by now and not be replaced
        // later. AppContext declares it before downloads, so it is destroyed after them.
        MessagePort* messages = app.messages.get();
        downloads->component()->SetStartFailureReporter([messages](const QString& text) {
            messages->Show("Brisolo", text.toStdString(), MessageIcon::None);
        });
        app.downloads = std::move(downloads);
    }
    if (!app.updateFiles) app.updateFiles = std::make_unique<PosixFileSystem>();
    if (!app.verifier) app.verifier = std::make_unique<SodiumSignatureVerifier>();
    if (!app.launcher) {
        // Runs only together with the real launcher; a context that brings its own skips the
        // removal.
        RemoveUpdaterCopies();
        app.launcher = std::make_unique<DetachedUpdaterLauncher>();
    }
}

}  // namespace brisolo
