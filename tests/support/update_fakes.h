#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/message_port.h"
#include "update/update_ports.h"

namespace brisolo::testing_update {

// Answers at once with reply, or, while holding, keeps the answers until Answer().
struct FakeProbe : ReachabilityProbe {
    int32_t reply = 0;
    bool holding = false;
    std::vector<std::string> hosts;
    std::deque<std::function<void(int32_t)>> pending;
    void BeginPing(const std::string& host, std::function<void(int32_t)> answer) override {
        hosts.push_back(host);
        if (holding) {
            pending.push_back(std::move(answer));
        } else {
            // The callback runs before BeginPing returns, so whatever it relies on must be set
            // before the call.
            answer(reply);
        }
    }
    // Delivers the oldest held answer and needs at least one pending. The callback leaves the
    // queue before it runs, so it can begin another ping that is held in turn.
    void Answer(int32_t roundTrip) {
        auto answer = std::move(pending.front());
        pending.pop_front();
        answer(roundTrip);
    }
};

struct Request {
    std::string url;
    std::string saveFile;
    int64_t maxBytes;
};

// Only notes the request: no bytes are saved and no completion is reported.
struct FakeDownloads : DownloadService {
    std::vector<Request> requests;
    void BeginDownload(const std::string& url, const std::string& saveFile,
                       int64_t maxBytes) override {
        requests.push_back({url, saveFile, maxBytes});
    }
};

// Never ticks by itself, and setting the interval does not enable it.
struct FakeTimer : UpdateTimer {
    bool enabled = false;
    int interval = 0;
    void SetEnabled(bool on) override { enabled = on; }
    bool IsEnabled() const override { return enabled; }
    void SetInterval(int ms) override { interval = ms; }
};

struct Shown {
    std::string kind;  // "ask", "info", "warn"
    std::string title;
    std::string text;
};

// The workflow's message boxes, each recorded by its kind: a question without an icon
// ("ask"), an information ("info") or a warning ("warn").
struct FakeDialogs : MessagePort {
    std::deque<bool> answers;  // scripted Yes/No answers, No once exhausted
    std::vector<Shown> shown;
    bool AskYesNo(const std::string& title, const std::string& text, MessageIcon icon) override {
        // A question that does carry an icon gets its own kind, so a test that expects "ask"
        // notices it.
        shown.push_back({icon == MessageIcon::None ? "ask" : "ask with an icon", title, text});
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void Show(const std::string& title, const std::string& text, MessageIcon icon) override {
        shown.push_back({icon == MessageIcon::Information   ? "info"
                         : icon == MessageIcon::Exclamation ? "warn"
                                                            : "other",
                         title, text});
    }
};

struct FakeFiles : UpdateFiles {
    std::map<std::string, std::string> files;
    bool FileExists(const std::string& path) override { return files.count(path) != 0; }
    std::optional<std::string> ReadAll(const std::string& path, int64_t maxBytes) override {
        auto it = files.find(path);
        // The limit is inclusive: with maxBytes 4, a file of 4 bytes is read and one of 5 gives
        // nullopt, the same result as a missing file.
        if (it == files.end() || static_cast<int64_t>(it->second.size()) > maxBytes) {
            return std::nullopt;
        }
        return it->second;
    }
    void Remove(const std::string& path) override { files.erase(path); }

    std::set<std::string> notPrivate;  // files another user could have written
    int privateReads = 0;
    PrivateRead ReadPrivate(const std::string& path, int64_t maxBytes) override {
        ++privateReads;
        // Checked before the file is looked up, so a path listed here is NotPrivate even when
        // files has no entry for it. Remove does not clear the mark.
        if (notPrivate.count(path)) return {PrivateRead::Status::NotPrivate, {}};
        auto bytes = ReadAll(path, maxBytes);
        // A missing file and one over the limit both end here, with a default PrivateRead.
        if (!bytes) return {};
        return {PrivateRead::Status::Ok, *bytes};
    }
};

// Accepts exactly one (data, signature, key) triple: enough to tell a right signature
// from a wrong key or an altered file without real cryptography.
struct FakeVerifier : SignatureVerifier {
    std::string goodData;
    std::vector<uint8_t> goodSignature;
    std::vector<uint8_t> goodKey;
    int calls = 0;
    bool VerifyDetached(const std::string& data, const std::vector<uint8_t>& signature,
                        const std::vector<uint8_t>& publicKey) override {
        ++calls;
        return data == goodData && signature == goodSignature && publicKey == goodKey;
    }
    std::string missingLibrary;
    std::string MissingLibrary() override { return missingLibrary; }
};

// Starts nothing. The program and folder are recorded even when succeeds is false, so a failed
// start can still be inspected.
struct FakeLauncher : UpdaterLauncher {
    bool succeeds = true;
    std::vector<std::string> started;  // the programs' bytes
    std::vector<std::string> folders;
    bool StartVerifiedUpdater(const std::string& program,
                              const std::string& workingFolder) override {
        started.push_back(program);
        folders.push_back(workingFolder);
        return succeeds;
    }
};

}  // namespace brisolo::testing_update
