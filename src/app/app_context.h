#pragma once

#include <functional>
#include <memory>

#include "base/app_state.h"
#include "base/clock.h"
#include "base/error_report.h"
#include "base/message_port.h"
#include "base/random.h"
#include "base/settings_store.h"
#include "deck/deck_ports.h"
#include "deck/folder_listing.h"
#include "platform/app_paths.h"
#include "platform/sdl_sound.h"
#include "update/update_ports.h"

class QWidget;

namespace brisolo {

// The services every window reaches: the real adapters in the program, fakes in tests.
struct AppContext {
    AppState state;
    AppPaths paths;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<ErrorDialog> errorDialog;
    std::unique_ptr<MessagePort> messages;
    std::unique_ptr<FolderLister> lister;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<RandomSource> random;

    // The deck.
    std::unique_ptr<ArchiveChooser> archiveChooser;
    std::unique_ptr<ZipArchive> zip;
    std::unique_ptr<DeckFileSystem> deckFiles;
    std::unique_ptr<ColourChooser> colourChooser;
    std::unique_ptr<AddressOpener> addressOpener;

    // Sound, opened on first use: finding out that a machine has no audio device can take a
    // tenth of a second, which the program's start should not wait for. Silent unless the
    // program asks for the real devices, so a window built in a test can always play.
    std::function<std::unique_ptr<SoundSystem>()> openSound = [] { return SoundSystem::Null(); };
    SoundSystem& Sound() {
        if (!sound) sound = openSound();
        return *sound;
    }
    std::unique_ptr<SoundSystem> sound;

    // The update check.
    std::unique_ptr<ReachabilityProbe> probe;
    std::unique_ptr<DownloadService> downloads;
    std::unique_ptr<UpdateFiles> updateFiles;
    std::unique_ptr<SignatureVerifier> verifier;
    std::unique_ptr<UpdaterLauncher> launcher;
    // A download that receives next to nothing for this long has failed; tests make it short.
    int updateTransferTimeoutMs = 30000;
};

// The program's own context: QSettings store, Qt message boxes, the real file system,
// the steady clock, the sound devices. Needs a QApplication.
std::unique_ptr<AppContext> MakeAppContext();

// Gives every service still missing its real adapter; those that show dialogs or sit on a
// window belong to mainWindow. The main window calls it once as it is built, so a test sets
// only the services it replaces.
void CompleteAppContext(AppContext& app, QWidget& mainWindow);

}  // namespace brisolo
