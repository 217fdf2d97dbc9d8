#include "deck/deck_loading.h"

#include "base/settings_keys.h"
#include "deck/deck_summary.h"
#include "deck/deck_texts.h"
#include "deck/printable_name.h"

namespace brisolo {

namespace {

std::string ReplaceAll(const std::string& text, const std::string& what, const std::string& with) {
    // find matches an empty string at once, so without this test the position would never move on
    // and the loop would not end.
    if (what.empty()) return text;
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
        out.append(text, from, at - from);
        out += with;
        from = at + what.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

// An empty deck has no pictures to preview: the boxes and the position line must not go on
// showing files that were just deleted.
void ClearPreview(Deck& deck, DeckView& view) {
    // -1 is also what a new Deck starts with and stands for no picture.
    deck.currentIndex = -1;
    deck.lastIndex = -1;
    deck.allKinds = false;
    view.SetBoxVisible(PreviewBox::Question, false);
    view.SetBoxVisible(PreviewBox::Answer, false);
    view.ShowPlaceholder(PreviewBox::Combined);
    view.SetStatus2("");
}

// The open dialog's part in a load, taken by a path that is already known.
class GivenArchive final : public ArchiveChooser {
  public:
    explicit GivenArchive(std::string path) : path_(std::move(path)) {}
    // The start folder is unused, and the answer is never a cancel.
    std::optional<std::string> ChooseArchive(const std::string&) override { return path_; }

  private:
    std::string path_;
};

}  // namespace

ArchivePathParts SplitArchivePath(const std::string& archivePath) {
    ArchivePathParts parts;
    const size_t lastSlash = archivePath.rfind('/');
    // All parts but the last, each followed by "/", is everything up to the last "/".
    if (lastSlash != std::string::npos) parts.dialogFolder = archivePath.substr(0, lastSlash + 1);
    // The folder ends in "/" and the rest holds no "/", so it is found just once, at the start:
    // "/decks/Bio.zip" gives "/decks/" and "Bio.zip". Without a "/" the folder is empty and
    // ReplaceAll returns the whole path as the name.
    parts.lastFileName = ReplaceAll(archivePath, parts.dialogFolder, "");
    return parts;
}

bool ClearFolder(DeckFileSystem& files, const std::string& folder) {
    const auto entries = files.ListEntries(folder);
    if (!entries) return false;
    for (const FolderEntry& entry : *entries) {
        if (entry.name == "." || entry.name == "..") continue;
        const std::string path = folder + "/" + entry.name;
        if (entry.type == EntryType::Folder) {
            // A failure below ends the whole walk; what was deleted until then stays deleted.
            if (!ClearFolder(files, path)) return false;
        } else if (!files.DeleteFile(path)) {
            return false;
        }
    }
    return true;
}

std::string StagingPrefix(const std::string& extractionFolder) {
    const size_t slash = extractionFolder.rfind('/');
    // Without a "/" the name starts at 0, so "Diatemp" gives ".Diatemp-".
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    return extractionFolder.substr(0, nameAt) + "." + extractionFolder.substr(nameAt) + "-";
}

bool RemoveStaleStaging(DeckFileSystem& files, const std::string& extractionFolder) {
    const std::string prefix = StagingPrefix(extractionFolder);
    const size_t slash = prefix.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : prefix.substr(0, slash);
    const std::string namePrefix = prefix.substr(slash == std::string::npos ? 0 : slash + 1);
    const auto entries = files.ListEntries(parent.empty() ? "/" : parent);
    if (!entries) return false;
    bool clean = true;
    for (const FolderEntry& e : *entries) {
        if (e.name.compare(0, namePrefix.size(), namePrefix) != 0) continue;
        const std::string path = parent + "/" + e.name;
        const bool removed =
            e.type == EntryType::Folder ? files.RemoveTreeLater(path) : files.DeleteFile(path);
        clean = clean && removed;
    }
    return clean;
}

std::string ByteSizeText(uint64_t bytes) {
    if (bytes < 1000) return deck_texts::ByteUnitBytes(std::to_string(bytes));
    // One decimal, rounded half up, with the German decimal comma.
    const auto oneDecimal = [](uint64_t value, uint64_t unit) {
        const uint64_t tenths = (value * 10 + unit / 2) / unit;
        return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
    };
    if (bytes < 1000ull * 1000) return deck_texts::ByteUnitKb(oneDecimal(bytes, 1000));
    if (bytes < 1000ull * 1000 * 1000)
        return deck_texts::ByteUnitMb(oneDecimal(bytes, 1000ull * 1000));
    return deck_texts::ByteUnitGb(oneDecimal(bytes, 1000ull * 1000 * 1000));
}

std::string LoadFailureText(const ZipResult& result) {
    // Long enough to recognise a member, short enough for a message box.
    const std::string name = deck_texts::Quoted(PrintableName(result.name, 120));
    switch (result.verdict) {
        case ZipVerdict::Ok:
            return "";
        case ZipVerdict::NoSpace:
            // A file system with a fixed number of files can be full with bytes to spare.
            if (result.noFilesLeft)
                return deck_texts::TooManyFilesForTheDrive(ByteSizeText(result.available));
            // Many small files take more room than their bytes: the disk can fill although
            // the sizes alone would fit.
            if (result.needed <= result.available)
                return deck_texts::FilesTakeMoreThanFree(ByteSizeText(result.available),
                                                         ByteSizeText(result.needed));
            return deck_texts::NeedsMoreThanFree(ByteSizeText(result.needed),
                                                 ByteSizeText(result.available));
        case ZipVerdict::NameClash:
            return deck_texts::NameClash(name);
        case ZipVerdict::NameTooLong:
            return deck_texts::NameTooLong(name);
        case ZipVerdict::WriteFailed:
            return deck_texts::NotSaved(result.reason);
        case ZipVerdict::NoLibrary:
            // Every deck would fail alike: the user must learn that the installation lacks a
            // part, not that the archive is bad.
            return deck_texts::LibraryMissing(result.name);
        case ZipVerdict::Unreadable:
        case ZipVerdict::Broken:
        case ZipVerdict::Unsafe:
        case ZipVerdict::TooLarge:
            break;
    }
    return deck_texts::kInvalidArchive;
}

bool Zip_Unzip(Deck& deck, DeckLoadEnv& env) {
    const auto fail = [&](const ZipResult& result) {
        env.messages.Show(deck_texts::kApplicationTitle, LoadFailureText(result),
                          MessageIcon::Exclamation);
        return false;
    };
    // The extraction folder's parent is the data folder, which start-up makes.
    RemoveStaleStaging(env.files, env.extractionFolder);
    if (!env.files.PathExists(env.extractionFolder) && !env.files.MakeFolder(env.extractionFolder))
        return fail(
            {ZipVerdict::WriteFailed, "", 0, 0, deck_texts::FolderNotMade(env.extractionFolder)});
    const auto staging = env.files.MakeUniqueFolder(StagingPrefix(env.extractionFolder));
    if (!staging) return fail({ZipVerdict::WriteFailed, "", 0, 0, deck_texts::kNoStagingFolder});

    const ZipResult result = env.zip.ExtractChecked(deck.archivePath, *staging, env.progress);
    if (env.extractionEnded) env.extractionEnded();
    if (result.verdict != ZipVerdict::Ok) {
        env.files.RemoveTreeLater(*staging);
        return fail(result);
    }
    // One step swaps the decks, so a crash leaves either one whole; the old one is then
    // removed from its staging name while the window goes on, at the latest by the next start.
    if (!env.files.SwapFolders(*staging, env.extractionFolder)) {
        env.files.RemoveTreeLater(*staging);
        return fail({ZipVerdict::WriteFailed, "", 0, 0, deck_texts::kNotSwapped});
    }
    env.files.RemoveTreeLater(*staging);
    return true;
}

bool LoadDeck(Deck& deck, bool& firstRun, DeckLoadEnv& env) {
    const std::string storedFolder =
        env.settings.Read(keys::kEinstellung, keys::kPfad, env.sharedDecks);
    deck.dialogFolder = storedFolder;

    if (firstRun) {
        firstRun = false;
        if (env.files.FileExists(env.defaultDeck)) deck.archivePath = env.defaultDeck;
    } else {
        const auto chosen = env.chooser.ChooseArchive(deck.dialogFolder);
        if (!chosen) {
            deck.archivePath.clear();
            return false;
        }
        deck.archivePath = *chosen;
    }
    if (deck.archivePath.empty()) return false;

    // The next dialog starts where the user just looked, even when this archive is refused;
    // the name is the current deck's and changes only with it.
    const ArchivePathParts parts = SplitArchivePath(deck.archivePath);
    deck.dialogFolder = parts.dialogFolder;
    env.settings.Write(keys::kEinstellung, keys::kPfad, deck.dialogFolder);

    if (!Zip_Unzip(deck, env)) return false;

    deck.lastFileName = parts.lastFileName;
    env.settings.Write(keys::kEinstellung, keys::kLetzteDatei, deck.lastFileName);

    deck.folder = env.extractionFolder;
    deck.pictures = ListPictures(env.lister, deck.folder);
    deck.sounds = ListSounds(env.lister, deck.folder);

    UpdateDeckSummary(deck, env.view);
    if (deck.pictures.empty()) ClearPreview(deck, env.view);
    UpdateSoundOptions(deck, env.view);

    if (deck.deckHasSounds && env.noticeEnabled) env.view.ShowSoundNotice();
    return true;
}

void LoadGivenDeck(Deck& deck, const std::string& archivePath, DeckLoadEnv& env) {
    if (!env.files.PathExists(archivePath)) {
        env.messages.Show(deck_texts::kApplicationTitle, deck_texts::kDeckNotFound + archivePath,
                          MessageIcon::Exclamation);
        return;
    }
    GivenArchive chooser(archivePath);
    DeckLoadEnv given{env.settings,
                      chooser,
                      env.zip,
                      env.files,
                      env.lister,
                      env.messages,
                      env.view,
                      env.sharedDecks,
                      env.defaultDeck,
                      env.extractionFolder,
                      env.noticeEnabled,
                      env.progress,
                      env.extractionEnded};
    bool notFirstRun = false;
    LoadDeck(deck, notFirstRun, given);
}

}  // namespace brisolo
