#include "deck/deck_loading.h"

#include "deck/deck_summary.h"
#include "base/settings_keys.h"

namespace brisolo {

namespace {

std::string ReplaceAll(const std::string& text, const std::string& what, const std::string& with) {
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
            if (!ClearFolder(files, path)) return false;
        } else if (!files.DeleteFile(path)) {
            return false;
        }
    }
    return true;
}

void Zip_Unzip(Deck& deck, DeckLoadEnv& env) {
    const ZipVerdict verdict =
        env.zip.ExtractChecked(deck.archivePath, env.extractionFolder, env.progress);
    // A folder that would not take the files is no fault of the archive; the load then
    // simply yields what the folder holds.
    if (verdict != ZipVerdict::Ok && verdict != ZipVerdict::WriteFailed)
        env.messages.Show(kApplicationTitle, kInvalidArchiveText, MessageIcon::Exclamation);
}

void LoadDeck(Deck& deck, bool& firstRun, DeckLoadEnv& env) {
    deck.dialogFolder = env.settings.Read(keys::kEinstellung, keys::kPfad, env.sharedDecks);

    if (firstRun) {
        firstRun = false;
        if (env.files.FileExists(env.defaultDeck)) deck.archivePath = env.defaultDeck;
    } else {
        const auto chosen = env.chooser.ChooseArchive(deck.dialogFolder);
        if (!chosen) {
            deck.archivePath.clear();
            return;
        }
        deck.archivePath = *chosen;
    }
    if (deck.archivePath.empty()) return;

    const ArchivePathParts parts = SplitArchivePath(deck.archivePath);
    deck.dialogFolder = parts.dialogFolder;
    deck.lastFileName = parts.lastFileName;
    env.settings.Write(keys::kEinstellung, keys::kPfad, deck.dialogFolder);
    env.settings.Write(keys::kEinstellung, keys::kLetzteDatei, deck.lastFileName);

    if (!env.files.PathExists(env.extractionFolder) && !env.files.MakeFolder(env.extractionFolder))
        return;
    if (!ClearFolder(env.files, env.extractionFolder)) return;

    deck.folder = env.extractionFolder;
    deck.pictures = ListPictures(env.lister, deck.folder);
    deck.sounds = ListSounds(env.lister, deck.folder);

    Zip_Unzip(deck, env);

    deck.pictures = ListPictures(env.lister, deck.folder);
    deck.sounds = ListSounds(env.lister, deck.folder);

    UpdateDeckSummary(deck, env.view);
    if (deck.pictures.empty()) ClearPreview(deck, env.view);
    UpdateSoundOptions(deck, env.view);

    if (deck.deckHasSounds && env.noticeEnabled) env.view.ShowSoundNotice();
}

void LoadGivenDeck(Deck& deck, const std::string& archivePath, DeckLoadEnv& env) {
    if (!env.files.PathExists(archivePath)) {
        env.messages.Show(kApplicationTitle, kDeckNotFoundText + archivePath,
                          MessageIcon::Exclamation);
        return;
    }
    GivenArchive chooser(archivePath);
    DeckLoadEnv given{env.settings,    chooser,        env.zip,          env.files,
                      env.lister,      env.messages,   env.view,         env.sharedDecks,
                      env.defaultDeck, env.extractionFolder, env.noticeEnabled, env.progress};
    bool notFirstRun = false;
    LoadDeck(deck, notFirstRun, given);
}

}  // namespace brisolo
