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
    : state_(state), store_(store), ports_(std::move(ports)), paths_(UpdateFilesIn(dataFolder)) {}

void UpdateWorkflow::CheckNow() {
    state_.userRequestedCheck = true;
    state_.updateStage = 1;
    mupdaten();
}

void UpdateWorkflow::mupdaten() {
    const UpdateServer server = ReadUpdateServer(store_);
    const bool reachable = ports_.probe.PingHost(server.probeHost) > 0;
    ++updateAttempts_;
    if (updateAttempts_ == kAttemptLimit) {
        ports_.timer.SetEnabled(false);
        return;
    }
    if (!reachable) return;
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

void UpdateWorkflow::DownloadComplete(int32_t /*totalSize*/, const std::string& saveFile) {
    if (state_.updateStage == 1) {
        VersionFileArrived(saveFile);
    } else if (state_.updateStage == 2) {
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
        if (ports_.messages.AskYesNo(update_texts::kNewVersionTitle,
                                    update_texts::kNewVersionText, MessageIcon::None)) {
            state_.updateStage = 2;
            updateAttempts_ = 1;
            ports_.timer.SetInterval(kFetchUpdaterIntervalMs);
            ports_.timer.SetEnabled(true);
        }
    } else if (state_.userRequestedCheck) {
        state_.userRequestedCheck = false;
        ports_.messages.Show(update_texts::kNoNewerTitle, update_texts::kNoNewerText, MessageIcon::Information);
    }
}

void UpdateWorkflow::VerifyAndStartUpdater() {
    if (!ports_.files.FileExists(paths_.updaterFile)) return;
    const auto key = DecodeKeyText(ReadUpdateKeyText(store_), kPublicKeyBytes);
    if (!key) {
        RefuseUpdater(update_texts::kRefusedNoKey);
        return;
    }
    const auto updater = ports_.files.ReadAll(paths_.updaterFile, kMaxUpdaterBytes);
    const auto sigFile = ports_.files.ReadAll(paths_.signatureFile, kMaxSignatureFileBytes);
    const auto signature = sigFile ? DecodeSignatureFile(*sigFile) : std::nullopt;
    if (!updater || !signature || !ports_.verifier.VerifyDetached(*updater, *signature, *key)) {
        RefuseUpdater(update_texts::kRefusedBadSignature);
        return;
    }
    if (!ports_.launcher.StartUpdater(paths_.updaterFile)) {
        // Closing now would leave the user with neither the old program nor a new one.
        ports_.messages.Show(update_texts::kRefusedTitle, update_texts::kStartFailed, MessageIcon::Exclamation);
        return;
    }
    if (ports_.closeMainWindow) ports_.closeMainWindow();
}

void UpdateWorkflow::RefuseUpdater(const char* reason) {
    ports_.files.Remove(paths_.updaterFile);
    ports_.files.Remove(paths_.signatureFile);
    ports_.messages.Show(update_texts::kRefusedTitle, reason, MessageIcon::Exclamation);
}

void UpdateWorkflow::DownloadError(const std::string& saveFile) {
    // A missing signature is reported by the refusal that follows, not as a dead server.
    if (state_.updateStage == 2 && saveFile == paths_.signatureFile) return;
    if (!state_.userRequestedCheck) return;
    state_.userRequestedCheck = false;
    ports_.messages.Show(update_texts::kUnreachableTitle, update_texts::kUnreachableText, MessageIcon::Information);
}

}  // namespace brisolo
