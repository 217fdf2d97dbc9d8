#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brisolo {

// The update workflow reaches the network, the disk, the user and the process table only
// through these ports, so that every path through it can be driven by fakes.

class ReachabilityProbe {
  public:
    virtual ~ReachabilityProbe() = default;
    // Sends one echo and returns at once; answer gets the round-trip time in milliseconds,
    // or 0 when the host did not answer, exactly once and on the user-interface thread.
    // The wait (up to two seconds) must never hold up the windows.
    virtual void BeginPing(const std::string& host, std::function<void(int32_t)> answer) = 0;
};

class DownloadStarter {
  public:
    virtual ~DownloadStarter() = default;
    // Starts one background transfer; its outcome comes back as DownloadError and
    // DownloadComplete naming saveFile. A body larger than maxBytes is a failed transfer.
    virtual void BeginDownload(const std::string& url, const std::string& saveFile,
                               int64_t maxBytes) = 0;
};

// Transfers together with their outcome reports, which the workflow's runner installs.
class DownloadService : public DownloadStarter {
  public:
    // Called on the user-interface thread: failed first when a transfer failed, then complete
    // (with 0 bytes after a failure).
    std::function<void(const std::string& saveFile)> failed;
    std::function<void(int32_t totalSize, const std::string& saveFile)> complete;
};

class UpdateTimer {
  public:
    virtual ~UpdateTimer() = default;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetInterval(int milliseconds) = 0;
};

class UpdateFiles {
  public:
    virtual ~UpdateFiles() = default;
    // True for an existing ordinary, visible file; never for a folder.
    virtual bool FileExists(const std::string& path) = 0;
    // The whole file, or nothing when it is missing, unreadable or longer than maxBytes.
    virtual std::optional<std::string> ReadAll(const std::string& path, int64_t maxBytes) = 0;
    // Deletes the file if it is there; a missing file is no failure.
    virtual void Remove(const std::string& path) = 0;

    struct PrivateRead {
        enum class Status { Ok, Missing, NotPrivate };
        Status status = Status::Missing;
        std::string bytes;
    };
    // The whole file in one read, and only when the file and its folder belong to this user
    // and nobody else may write to them (NotPrivate otherwise); Missing also covers a file
    // that is unreadable or longer than maxBytes.
    virtual PrivateRead ReadPrivate(const std::string& path, int64_t maxBytes) = 0;
};

class SignatureVerifier {
  public:
    virtual ~SignatureVerifier() = default;
    // True only when signature is a valid Ed25519 signature of data under publicKey
    // (32 bytes; signature 64 bytes).
    virtual bool VerifyDetached(const std::string& data, const std::vector<uint8_t>& signature,
                                const std::vector<uint8_t>& publicKey) = 0;
    // The library the check needs, by name, when it cannot be loaded; empty when it can.
    virtual std::string MissingLibrary() = 0;
};

class UpdaterLauncher {
  public:
    virtual ~UpdaterLauncher() = default;
    // Runs exactly these bytes, which were verified, as the updater: from a fresh copy that
    // no other process can reach, in workingFolder, without arguments and without waiting.
    // False when it did not start.
    virtual bool StartVerifiedUpdater(const std::string& program,
                                      const std::string& workingFolder) = 0;
};

}  // namespace brisolo
