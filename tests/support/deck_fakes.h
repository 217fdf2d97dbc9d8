#pragma once

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/message_port.h"
#include "deck/deck_ports.h"
#include "deck/deck_view.h"
#include "deck/display_modes.h"
#include "deck/folder_listing.h"

namespace brisolo::fakes {

// The main window's deck controls as plain fields.
class FakeDeckView final : public DeckView {
  public:
    struct Box {
        bool visible = false;
        std::string shows;  // a file path, "placeholder" or ""
    };
    std::string status = "Status: keine Bilder geladen";
    std::string status2 = "   Frage mit Antwort ausgewählt";
    bool startEnabled = true;
    std::array<bool, kDisplayModeCount> modeEnabled = [] {
        std::array<bool, kDisplayModeCount> all;
        all.fill(true);
        return all;
    }();
    int ticked = 3;
    bool soundOptionsEnabled = true;
    std::map<PreviewBox, Box> boxes{{PreviewBox::Question, {}},
                                    {PreviewBox::Answer, {}},
                                    {PreviewBox::Combined, {true, "placeholder"}}};
    std::set<std::string> undecodable;  // paths whose pictures do not decode
    int notices = 0;

    void SetStatus(const std::string& t) override { status = t; }
    void SetStatus2(const std::string& t) override { status2 = t; }
    void SetStartEnabled(bool e) override { startEnabled = e; }
    // at() throws for a mode outside 0 to 6; a negative one becomes a huge index through the cast
    // and throws as well.
    void SetModeEnabled(int m, bool e) override { modeEnabled.at(static_cast<size_t>(m)) = e; }
    bool IsModeEnabled(int m) const override { return modeEnabled.at(static_cast<size_t>(m)); }
    void TickMode(int m) override { ticked = m; }
    int TickedMode() const override { return ticked; }
    void SetSoundOptionsEnabled(bool e) override { soundOptionsEnabled = e; }
    // A picture that does not decode leaves the box showing what it showed before.
    bool LoadPicture(PreviewBox b, const std::string& path) override {
        if (undecodable.count(path)) return false;
        boxes[b].shows = path;
        return true;
    }
    void ShowPlaceholder(PreviewBox b) override { boxes[b].shows = "placeholder"; }
    void SetBoxVisible(PreviewBox b, bool v) override { boxes[b].visible = v; }
    void ShowSoundNotice() override { ++notices; }

    const Box& box(PreviewBox b) const { return boxes.at(b); }
};

// A file tree in memory: full paths of files, folders and links (links name a target).
class FakeFileSystem final : public DeckFileSystem {
  public:
    // Keys are full paths without a trailing slash. Parents are not added along with a file, so a
    // test that lists a folder must add that folder too.
    std::map<std::string, EntryType> entries;
    std::map<std::string, std::string> linkTargets;
    // Compared with the path after links are resolved, so name the real file here, not its path
    // through a link.
    std::set<std::string> undeletable;

    void AddFile(const std::string& path) { entries[path] = EntryType::File; }
    void AddFolder(const std::string& path) { entries[path] = EntryType::Folder; }
    void AddLink(const std::string& path, const std::string& target) {
        entries[path] = EntryType::Link;
        linkTargets[path] = target;
    }
    bool Has(const std::string& path) const { return entries.count(path) != 0; }

    bool FileExists(const std::string& p) override {
        auto it = entries.find(p);
        return it != entries.end() && it->second == EntryType::File;
    }
    bool PathExists(const std::string& p) override { return Has(p); }
    bool MakeFolder(const std::string& p) override {
        AddFolder(p);
        return true;
    }
    std::optional<std::vector<FolderEntry>> ListEntries(const std::string& folder) override {
        // Listing through a link lists what it points at, as a real folder listing does.
        std::string real = folder;
        if (auto it = linkTargets.find(folder); it != linkTargets.end()) real = it->second;
        if (!Has(real) || entries.at(real) != EntryType::Folder) return std::nullopt;
        std::vector<FolderEntry> out;
        const std::string prefix = real + "/";
        for (const auto& [path, type] : entries) {
            if (path.compare(0, prefix.size(), prefix) != 0) continue;
            const std::string rest = path.substr(prefix.size());
            if (rest.find('/') == std::string::npos) out.push_back({rest, type});
        }
        return out;
    }
    bool DeleteFile(const std::string& p) override {
        std::string real = p;
        // A path through a link reaches the link's target.
        for (const auto& [link, target] : linkTargets)
            if (p.compare(0, link.size() + 1, link + "/") == 0)
                real = target + p.substr(link.size());
        if (undeletable.count(real) || !Has(real) || entries.at(real) == EntryType::Folder)
            return false;
        entries.erase(real);
        linkTargets.erase(real);
        return true;
    }
    bool failSwap = false;
    int uniqueFolders = 0;
    std::optional<std::string> MakeUniqueFolder(const std::string& prefix) override {
        const std::string path = prefix + std::to_string(++uniqueFolders);
        AddFolder(path);
        return path;
    }
    // Removals asked for; with deferRemovals they wait for FinishRemovals(), as on a worker.
    std::vector<std::string> removalsAsked;
    bool deferRemovals = false;
    bool RemoveTreeLater(const std::string& path) override {
        removalsAsked.push_back(path);
        if (!deferRemovals) FinishRemovals();
        return true;
    }
    void FinishRemovals() {
        for (const std::string& path : removalsAsked)
            for (auto it = entries.begin(); it != entries.end();)
                it = it->first == path || it->first.compare(0, path.size() + 1, path + "/") == 0
                         ? entries.erase(it)
                         : std::next(it);
        removalsAsked.clear();
    }
    bool SwapFolders(const std::string& from, const std::string& to) override {
        if (failSwap || !Has(from) || !Has(to)) return false;
        std::map<std::string, EntryType> swapped;
        for (const auto& [path, type] : entries) {
            std::string p = path;
            if (p == from || p.compare(0, from.size() + 1, from + "/") == 0)
                p = to + p.substr(from.size());
            else if (p == to || p.compare(0, to.size() + 1, to + "/") == 0)
                p = from + p.substr(to.size());
            swapped[p] = type;
        }
        entries = std::move(swapped);
        return true;
    }
};

// The file lists over the fake tree: ordinary files directly in the folder, no hidden ones.
class FakeLister final : public FolderLister {
  public:
    explicit FakeLister(FakeFileSystem& fs) : fs_(fs) {}
    // Names come in byte order, as the tree's map keeps them. A folder that cannot be listed gives
    // an empty list, and links are left out even when they point at files.
    std::vector<std::string> ListFiles(const std::string& folder) override {
        std::vector<std::string> out;
        if (auto entries = fs_.ListEntries(folder))
            for (const auto& e : *entries)
                if (e.type == EntryType::File && e.name[0] != '.') out.push_back(e.name);
        return out;
    }

  private:
    FakeFileSystem& fs_;
};

// An archive reader that "extracts" a fixed list of names into the fake tree; with a
// refusing result it leaves a few of them behind, as a real one stopped halfway would.
class FakeZip final : public ZipArchive {
  public:
    explicit FakeZip(FakeFileSystem& fs) : fs_(fs) {}
    // Both the check and the extraction return this one result, whatever archive they are given.
    ZipResult result;
    std::vector<std::string> members;
    std::vector<std::string> extractedFrom;

    ZipResult CheckZipFile(const std::string&) override { return result; }
    ZipResult ExtractChecked(const std::string& archive, const std::string& target,
                             const ZipProgress& progress) override {
        // Recorded before the verdict is looked at, so refused attempts are counted too.
        extractedFrom.push_back(archive);
        // Half is rounded down: of five members a refused extraction leaves two, and of a single
        // member none.
        const size_t count = result.verdict == ZipVerdict::Ok ? members.size() : members.size() / 2;
        // The target folder itself is not added; it must already be in the tree for the files to
        // be listed.
        for (size_t i = 0; i < count; ++i) fs_.AddFile(target + "/" + members[i]);
        if (progress) progress(1, 1);
        return result;
    }

  private:
    FakeFileSystem& fs_;
};

// Hands out queued archive paths in turn and notes each starting folder, even when no answer is
// left. An empty optional in the queue stands for a cancelled choice between two others.
class ScriptedChooser final : public ArchiveChooser {
  public:
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> startedIn;
    std::optional<std::string> ChooseArchive(const std::string& start) override {
        startedIn.push_back(start);
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

// A colour dialog that gives its answers in turn; nothing (cancelled) once they run out.
class ScriptedColour final : public ColourChooser {
  public:
    std::deque<std::optional<int32_t>> answers;
    bool fails = false;  // the dialog throws instead of answering
    std::vector<int32_t> offered;
    std::optional<int32_t> ChooseColour(int32_t current) override {
        offered.push_back(current);
        if (fails) throw std::runtime_error("no dialog");
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

}  // namespace brisolo::fakes
