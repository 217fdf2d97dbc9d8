#include "update/update_workflow.h"

#include <utility>

#include "base/version.h"
#include "update/key_text.h"
#include "update/update_settings.h"
#include "update/update_texts.h"
#include "update/version_file.h"

namespace brisolo {

UpdateFilePaths UpdateFilesIn(const std::string& dataFolder) {
    std::string base = dataFolder;
    if (!base.empty() && base.back() != '/') base += '/';
    return {base + "brisolo.ver", base + "brupd.exe", base + "brupd.exe" + kSignatureSuffix};
}

UpdateWorkflow::UpdateWorkflow(AppState& state, SettingsStore& store, UpdatePorts ports,
                               std::string dataFolder)
    : state_(state),
      store_(store),
      ports_(std::move(ports)),
      dataFolder_(std::move(dataFolder)),
      paths_(UpdateFilesIn(dataFolder_)) {}

void UpdateWorkflow::CheckNow() {
    state_.userRequestedCheck = true;
    state_.updateStage = 1;
    mupdaten();
}

void UpdateWorkflow::mupdaten() {
    if (probing_) return;
    probing_ = true;
    const UpdateServer server = ReadUpdateServer(store_);
    ports_.probe.BeginPing(server.probeHost,
                           [this](int32_t roundTrip) { ProbeAnswered(roundTrip); });
}

void UpdateWorkflow::ProbeAnswered(int32_t roundTrip) {
    probing_ = false;
    const bool reachable = roundTrip > 0;
    ++updateAttempts_;
    // The limit ends the timer's retries; a check the user asked for still gets its answer.
    const bool userWaits = state_.updateStage == 1 && state_.userRequestedCheck;
    if (updateAttempts_ == kAttemptLimit) {
        ports_.timer.SetEnabled(false);
        // The user said Yes and waits for the update: giving up must not go unsaid.
        if (state_.updateStage == 2) UpdaterNotFetched();
        if (!userWaits) return;
    }
    if (!reachable) {
        // Whoever pressed the check button waits for an answer; the timer's retries stay silent.
        if (userWaits) TellUserServerUnreachable();
        return;
    }
    ports_.timer.SetEnabled(false);
    if (state_.updateStage == 1) {
        Begin(kVersionPath, paths_.versionFile, kMaxVersionFileBytes);
    } else {
        Begin(kUpdaterPath, paths_.updaterFile, kMaxUpdaterBytes);
    }
}

void UpdateWorkflow::Begin(const std::string& path, const std::string& saveFile, int64_t maxBytes) {
    // A file left from an earlier run must not pass for the outcome of this transfer.
    ports_.files.Remove(saveFile);
    const UpdateServer server = ReadUpdateServer(store_);
    ports_.downloads.BeginDownload("http://" + server.authority + path, saveFile, maxBytes);
}

void UpdateWorkflow::DownloadComplete(int32_t totalSize, const std::string& saveFile) {
    if (state_.updateStage == 1) {
        VersionFileArrived(saveFile);
    } else if (state_.updateStage == 2) {
        // A failed transfer was answered by DownloadError already.
        if (totalSize == 0) return;
        if (saveFile == paths_.updaterFile) {
            // The updater is only half of what we need: its signature comes next.
            if (!ports_.files.FileExists(saveFile)) return;
            Begin(std::string(kUpdaterPath) + kSignatureSuffix, paths_.signatureFile,
                  kMaxSignatureFileBytes);
        } else if (saveFile == paths_.signatureFile) {
            VerifyAndStartUpdater();
        }
    }
}

void UpdateWorkflow::VersionFileArrived(const std::string& saveFile) {
    if (!ports_.files.FileExists(saveFile)) return;
    const std::string line =
        FirstLine(ports_.files.ReadAll(saveFile, kMaxVersionFileBytes).value_or(std::string()));
    ports_.files.Remove(saveFile);
    if (line.find('<') != std::string::npos) return;
    ports_.timer.SetEnabled(false);
    if (line != kProgramVersion) {
        if (ports_.messages.AskYesNo(update_texts::kNewVersionTitle, update_texts::kNewVersionText,
                                     MessageIcon::None)) {
            // Without the vendor's key no updater could ever pass the check, so fetching
            // one would only waste the user's time and line.
            if (!DecodeKeyText(ReadUpdateKeyText(store_), kPublicKeyBytes)) {
                state_.userRequestedCheck = false;
                ports_.messages.Show(update_texts::kManualUpdateTitle,
                                     update_texts::kManualUpdateText, MessageIcon::Information);
                if (ports_.openInfoPage) ports_.openInfoPage();
                return;
            }
            state_.updateStage = 2;
            updateAttempts_ = 1;
            ports_.timer.SetInterval(kFetchUpdaterIntervalMs);
            ports_.timer.SetEnabled(true);
        }
    } else if (state_.userRequestedCheck) {
        state_.userRequestedCheck = false;
        ports_.messages.Show(update_texts::kNoNewerTitle, update_texts::kNoNewerText,
                             MessageIcon::Information);
    }
}

void UpdateWorkflow::VerifyAndStartUpdater() {
    if (!ports_.files.FileExists(paths_.updaterFile)) return;
    const auto key = DecodeKeyText(ReadUpdateKeyText(store_), kPublicKeyBytes);
    if (!key) {
        RefuseUpdater(update_texts::kRefusedNoKey);
        return;
    }
    // Read once: the bytes that pass the check are the bytes that run, whatever happens to
    // the file afterwards.
    const UpdateFiles::PrivateRead updater =
        ports_.files.ReadPrivate(paths_.updaterFile, kMaxUpdaterBytes);
    if (updater.status == UpdateFiles::PrivateRead::Status::NotPrivate) {
        RefuseUpdater(update_texts::kRefusedNotPrivate);
        return;
    }
    if (const std::string missing = ports_.verifier.MissingLibrary(); !missing.empty()) {
        RefuseUpdater(update_texts::kRefusedNoLibraryBefore + missing +
                      update_texts::kRefusedNoLibraryAfter);
        return;
    }
    const auto sigFile = ports_.files.ReadAll(paths_.signatureFile, kMaxSignatureFileBytes);
    const auto signature = sigFile ? DecodeSignatureFile(*sigFile) : std::nullopt;
    if (updater.status != UpdateFiles::PrivateRead::Status::Ok || !signature ||
        !ports_.verifier.VerifyDetached(updater.bytes, *signature, *key)) {
        RefuseUpdater(update_texts::kRefusedBadSignature);
        return;
    }
    if (!ports_.launcher.StartVerifiedUpdater(updater.bytes, dataFolder_)) {
        // Closing now would leave the user with neither the old program nor a new one.
        ports_.messages.Show(update_texts::kRefusedTitle, update_texts::kStartFailed,
                             MessageIcon::Exclamation);
        return;
    }
    if (ports_.closeMainWindow) ports_.closeMainWindow();
}

void UpdateWorkflow::RefuseUpdater(const std::string& reason) {
    ports_.files.Remove(paths_.updaterFile);
    ports_.files.Remove(paths_.signatureFile);
    ports_.messages.Show(update_texts::kRefusedTitle, reason, MessageIcon::Exclamation);
}

void UpdateWorkflow::UpdaterNotFetched() {
    state_.userRequestedCheck = false;
    ports_.files.Remove(paths_.updaterFile);
    ports_.files.Remove(paths_.signatureFile);
    ports_.messages.Show(update_texts::kRefusedTitle, update_texts::kNotFetched,
                         MessageIcon::Exclamation);
}

void UpdateWorkflow::DownloadError(const std::string& saveFile) {
    if (state_.updateStage == 2 &&
        (saveFile == paths_.updaterFile || saveFile == paths_.signatureFile)) {
        UpdaterNotFetched();
        return;
    }
    TellUserServerUnreachable();
}

void UpdateWorkflow::TellUserServerUnreachable() {
    if (!state_.userRequestedCheck) return;
    state_.userRequestedCheck = false;
    ports_.messages.Show(update_texts::kUnreachableTitle, update_texts::kUnreachableText,
                         MessageIcon::Information);
}

}  // namespace brisolo
