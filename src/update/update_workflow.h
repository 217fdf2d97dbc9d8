#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/app_state.h"
#include "base/message_port.h"
#include "base/settings_store.h"
#include "update/update_ports.h"

namespace brisolo {

// Largest bodies we accept; anything bigger is a misbehaving server, not an update.
inline constexpr int64_t kMaxVersionFileBytes = 64 * 1024;
inline constexpr int64_t kMaxUpdaterBytes = 256 * 1024 * 1024;
inline constexpr int64_t kMaxSignatureFileBytes = 4 * 1024;

inline constexpr int kAutoCheckIntervalMs = 5000;
inline constexpr int kFetchUpdaterIntervalMs = 1000;
inline constexpr int kAttemptLimit = 20;

struct UpdatePorts {
    ReachabilityProbe& probe;
    DownloadStarter& downloads;
    UpdateTimer& timer;
    MessagePort& messages;
    UpdateFiles& files;
    SignatureVerifier& verifier;
    UpdaterLauncher& launcher;
    // Closes the main window, which ends the program and tells the updater "bereit".
    std::function<void()> closeMainWindow;
    // Opens the vendor's information page, where an update can be fetched by hand.
    std::function<void()> openInfoPage;
};

// The local files of the update, all in the per-user data folder.
struct UpdateFilePaths {
    std::string versionFile;
    std::string updaterFile;
    std::string signatureFile;
};
UpdateFilePaths UpdateFilesIn(const std::string& dataFolder);

// The update check of the main window: one attempt per timer tick (mupdaten), then the
// outcome of each download. Everything runs on the user-interface thread.
class UpdateWorkflow {
  public:
    UpdateWorkflow(AppState& state, SettingsStore& store, UpdatePorts ports,
                   std::string dataFolder);

    // The update window's check button.
    void CheckNow();

    // Starts one attempt; it goes on in ProbeAnswered when the echo's answer comes. While a
    // probe is out, a further attempt adds nothing: that answer serves it.
    void mupdaten();
    void DownloadComplete(int32_t totalSize, const std::string& saveFile);
    void DownloadError(const std::string& saveFile);

    int updateAttempts() const { return updateAttempts_; }
    bool probing() const { return probing_; }
    const UpdateFilePaths& paths() const { return paths_; }

  private:
    void ProbeAnswered(int32_t roundTrip);
    void TellUserServerUnreachable();
    void Begin(const std::string& path, const std::string& saveFile, int64_t maxBytes);
    void VersionFileArrived(const std::string& saveFile);
    void VerifyAndStartUpdater();
    void RefuseUpdater(const std::string& reason);
    void UpdaterNotFetched();

    AppState& state_;
    SettingsStore& store_;
    UpdatePorts ports_;
    std::string dataFolder_;
    UpdateFilePaths paths_;
    bool probing_ = false;
    // Counted for the whole run; widened from 16 bits so that many manual checks cannot
    // wrap it round to 20 again.
    int updateAttempts_ = 0;
};

}  // namespace brisolo
