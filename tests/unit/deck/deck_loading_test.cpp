#include "deck/deck_loading.h"

#include <gtest/gtest.h>

#include "base/settings_keys.h"
#include "deck/card_browser.h"
#include "support/base_fakes.h"
#include "support/deck_fakes.h"

namespace brisolo {
namespace {

using namespace fakes;

constexpr const char* kExtract = "/home/u/.local/share/Brisolo/Diatemp";
constexpr const char* kShared = "/usr/share/brisolo/Dias";

struct Rig {
    MemorySettingsStore settings;
    ScriptedChooser chooser;
    FakeFileSystem fs;
    FakeZip zip{fs};
    FakeLister lister{fs};
    RecordingMessages messages;
    FakeDeckView view;
    DeckLoadEnv env{settings,
                    chooser,
                    zip,
                    fs,
                    lister,
                    messages,
                    view,
                    kShared,
                    std::string(kShared) + "/Graffiti.dia",
                    kExtract,
                    true,
                    {},
                    [this] { messagesWhenReadEnded.push_back(messages.shown.size()); }};
    std::vector<size_t> messagesWhenReadEnded;  // one entry a load that read an archive
    Deck deck;
    bool firstRun = false;

    Rig() {
        fs.AddFolder("/home/u/.local/share/Brisolo");
        deck.folder = kExtract;
    }
    bool Load() { return LoadDeck(deck, firstRun, env); }
    void Choose(const std::string& path, std::vector<std::string> members) {
        chooser.answers.push_back(path);
        zip.members = std::move(members);
    }
};

TEST(SplitArchivePath, FolderEndsInSlashAndFileNameIsTheRest) {
    // The cut comes right after the last slash, which stays with the folder: "/Tiere.dia" gives
    // "/" and "Tiere.dia", and a bare name gives an empty folder. The path with "/a/b" twice
    // checks that the folder runs up to the last slash and not to an earlier repeat.
    struct Case {
        const char* path;
        const char* folder;
        const char* file;
    } cases[] = {
        {"/home/u/Sets/Tiere.dia", "/home/u/Sets/", "Tiere.dia"},
        {"/Tiere.dia", "/", "Tiere.dia"},
        {"/a/b/a/b/x.dia", "/a/b/a/b/", "x.dia"},
        {"Tiere.dia", "", "Tiere.dia"},
        {"/media/Stick 1/Sätze/Vögel.dia", "/media/Stick 1/Sätze/", "Vögel.dia"},
    };
    for (const Case& c : cases) {
        const ArchivePathParts parts = SplitArchivePath(c.path);
        EXPECT_EQ(parts.dialogFolder, c.folder) << c.path;
        EXPECT_EQ(parts.lastFileName, c.file) << c.path;
    }
}

TEST(LoadDeck, ChosenPathIsStoredAndTheNextDialogStartsInItsFolder) {
    Rig r;
    r.Choose("/home/u/Sets/Tiere.dia", {"000001__Frage.jpg", "000001_Antwort.jpg"});
    r.Load();
    // No folder is stored yet, so the first dialog falls back to the shared one.
    EXPECT_EQ(r.chooser.startedIn.at(0), kShared);
    EXPECT_EQ(r.settings.Read(keys::kEinstellung, keys::kPfad, "?"), "/home/u/Sets/");
    EXPECT_EQ(r.settings.Read(keys::kEinstellung, keys::kLetzteDatei, "?"), "Tiere.dia");
    EXPECT_EQ(r.deck.lastFileName, "Tiere.dia");
    EXPECT_EQ(r.zip.extractedFrom, std::vector<std::string>{"/home/u/Sets/Tiere.dia"});
    EXPECT_EQ(r.deck.pictures,
              (std::vector<std::string>{"000001__Frage.jpg", "000001_Antwort.jpg"}));
    EXPECT_EQ(r.view.status, " Diaserie Tiere.dia enthält 1 Fragen, 1 Antworten");
    // The first status counts by kind, one question and one answer; this one counts pictures,
    // hence "1 von 2" for a single card.
    EXPECT_EQ(r.view.status2, " Frage wird gezeigt: 1 von 2");

    // Only the start folder of this second dialog matters here, so an empty archive will do.
    r.Choose("/home/u/Sets/Vögel.dia", {});
    r.Load();
    EXPECT_EQ(r.chooser.startedIn.at(1), "/home/u/Sets/");
}

// A one-picture deck, loaded, and what a load that changes nothing must leave as it is.
struct LoadedRig : Rig {
    LoadedRig() {
        Choose("/s/Tiere.dia", {"000001__Frage.jpg"});
        Load();
        // Taken after the first load, so ExpectDeckKept() compares with a loaded deck and not with
        // a fresh Rig.
        statusBefore = view.status;
        writesBefore = settings.writes();
    }
    void ExpectDeckKept() {
        EXPECT_EQ(deck.pictures, std::vector<std::string>{"000001__Frage.jpg"});
        EXPECT_TRUE(fs.Has(std::string(kExtract) + "/000001__Frage.jpg"));
        EXPECT_EQ(view.status, statusBefore);
        EXPECT_EQ(settings.writes(), writesBefore);
        // The one extraction is the constructor's; a second would mean that the load under test
        // got as far as the archive.
        EXPECT_EQ(zip.extractedFrom.size(), 1u);
    }
    std::string statusBefore;
    decltype(settings.writes()) writesBefore;
};

TEST(LoadDeck, CancelledDialogLeavesTheDeckAsItWas) {
    LoadedRig r;
    r.chooser.answers.push_back(std::nullopt);
    r.Load();
    // The path is empty after a cancel although the deck stays loaded, so an empty archivePath
    // does not mean an empty deck.
    EXPECT_EQ(r.deck.archivePath, "");
    r.ExpectDeckKept();
}

TEST(LoadDeck, FirstRunTakesTheDefaultSetWithoutADialog) {
    Rig r;
    r.firstRun = true;
    r.fs.AddFile(std::string(kShared) + "/Graffiti.dia");
    r.zip.members = {"000001_Beidseitig.jpg"};
    EXPECT_TRUE(r.Load());
    EXPECT_FALSE(r.firstRun);
    EXPECT_TRUE(r.chooser.startedIn.empty());
    EXPECT_EQ(r.zip.extractedFrom.at(0), std::string(kShared) + "/Graffiti.dia");
    EXPECT_EQ(r.deck.lastFileName, "Graffiti.dia");
}

TEST(LoadDeck, FirstRunWithoutTheDefaultSetLoadsNothing) {
    Rig r;
    r.firstRun = true;
    r.fs.AddFolder(kExtract);
    r.fs.AddFile(std::string(kExtract) + "/000001__Frage.jpg");
    EXPECT_FALSE(r.Load());
    EXPECT_FALSE(r.firstRun);
    EXPECT_TRUE(r.chooser.startedIn.empty());
    EXPECT_TRUE(r.zip.extractedFrom.empty());
    EXPECT_TRUE(r.fs.Has(std::string(kExtract) + "/000001__Frage.jpg"));
    EXPECT_FALSE(r.settings.Has(keys::kEinstellung, keys::kLetzteDatei));
}

// Everything that lies beside the extraction folder, in its parent.
std::vector<std::string> Beside(FakeFileSystem& fs) {
    std::vector<std::string> names;
    // value() needs the parent folder to exist, which Rig's constructor sees to.
    const auto entries = fs.ListEntries("/home/u/.local/share/Brisolo");
    for (const auto& e : entries.value()) names.push_back(e.name);
    return names;
}

// Fills ZipResult by position, so the parameters must keep the order of its fields. needed and
// available are bytes: 52'400'000 appears in the message as 52,4 MB.
ZipResult Result(ZipVerdict verdict, std::string name = "", uint64_t needed = 0,
                 uint64_t available = 0, std::string reason = "") {
    return {verdict, std::move(name), needed, available, std::move(reason)};
}

TEST(LoadDeck, EveryRefusalKeepsTheOldDeckAndSaysWhy) {
    struct Case {
        ZipResult result;
        bool failSwap;
        const char* text;
    } cases[] = {
        {Result(ZipVerdict::Broken), false, "Ungültiges Zip-File!"},
        {Result(ZipVerdict::Unreadable), false, "Ungültiges Zip-File!"},
        {Result(ZipVerdict::Unsafe, "../x.jpg"), false, "Ungültiges Zip-File!"},
        {Result(ZipVerdict::TooLarge), false, "Ungültiges Zip-File!"},
        {Result(ZipVerdict::NoSpace, "", 52'400'000, 3'100'000), false,
         "Nicht genug freier Speicherplatz für die Diaserie: Sie braucht 52,4 MB, frei sind nur "
         "3,1 MB."},
        {Result(ZipVerdict::NoSpace, "", 2'460'000, 3'100'000), false,
         "Nicht genug freier Speicherplatz für die Diaserie: Ihre Dateien belegen mehr als die "
         "3,1 MB, die frei waren (ihre Daten allein: 2,5 MB)."},
        {[] {
             ZipResult r = Result(ZipVerdict::NoSpace, "", 65'000, 204'400'000);
             r.noFilesLeft = true;
             return r;
         }(),
         false,
         "Die Diaserie hat zu viele Dateien für das Laufwerk: Es nimmt keine weiteren Dateien auf, "
         "obwohl noch 204,4 MB frei sind."},
        {Result(ZipVerdict::NameClash, "bilder"), false,
         "Die Diaserie lässt sich nicht entpacken: Der Name „bilder“ kommt mehrfach vor oder ist "
         "zugleich Datei und Ordner."},
        {Result(ZipVerdict::NameTooLong, "a\x1b[2Jb"), false,
         "Die Diaserie lässt sich nicht entpacken: Der Name „a\\x1B[2Jb“ ist für das Dateisystem "
         "zu lang."},
        {Result(ZipVerdict::NoLibrary, "libarchive.so.13"), false,
         "Die Diaserie lässt sich nicht öffnen: Die Programmbibliothek „libarchive.so.13“ fehlt "
         "oder lässt sich nicht laden."},
        {Result(ZipVerdict::WriteFailed, "", 0, 0, "Input/output error"), false,
         "Die Diaserie konnte nicht gespeichert werden: Input/output error."},
        {Result(ZipVerdict::Ok), true,
         "Die Diaserie konnte nicht gespeichert werden: Die neue Diaserie lässt sich nicht an "
         "ihren Platz bringen."},
    };
    const std::string x = kExtract;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Rig r;
        r.Choose("/s/Tiere.dia", {"000001__Frage.jpg", "000002__Frage.jpg"});
        r.Load();
        ShowNextPicture(r.deck, r.view);
        const auto before = r.view;
        const auto writes = r.settings.writes();
        const auto files = r.fs.entries;

        r.Choose("/t/Kaputt.dia", {"000009__Frage.jpg", "000009_Antwort.jpg"});
        r.zip.result = c.result;
        r.fs.failSwap = c.failSwap;
        EXPECT_FALSE(r.Load());
        ASSERT_EQ(r.messages.shown.size(), 1u);
        EXPECT_EQ(r.messages.shown[0].text, c.text);
        // The progress display was told to go before the message came.
        EXPECT_EQ(r.messagesWhenReadEnded, (std::vector<size_t>{0, 0}));
        EXPECT_EQ(r.messages.shown[0].title, "Brisolo");
        EXPECT_EQ(r.messages.shown[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(r.deck.pictures,
                  (std::vector<std::string>{"000001__Frage.jpg", "000002__Frage.jpg"}));
        EXPECT_EQ(r.deck.lastFileName, "Tiere.dia");
        EXPECT_EQ(r.view.status, before.status);
        EXPECT_EQ(r.view.status2, before.status2);
        EXPECT_EQ(r.view.box(PreviewBox::Question).shows, before.box(PreviewBox::Question).shows);
        EXPECT_EQ(r.view.startEnabled, before.startEnabled);
        // Only the refused archive's folder was stored, for the next dialog to start in.
        EXPECT_EQ(r.settings.writes(), writes + 1);
        EXPECT_EQ(r.settings.Read(keys::kEinstellung, keys::kLetzteDatei, "?"), "Tiere.dia");
        EXPECT_EQ(r.settings.Read(keys::kEinstellung, keys::kPfad, "?"), "/t/");
        // The old files, and nothing of the new archive nor of its staging folder.
        EXPECT_EQ(r.fs.entries, files);
        EXPECT_EQ(Beside(r.fs), std::vector<std::string>{"Diatemp"});
        r.chooser.answers.push_back(std::nullopt);
        r.Load();
        EXPECT_EQ(r.chooser.startedIn.back(), "/t/");
    }
}

TEST(LoadDeck, EmptyArchiveYieldsAnEmptyDeckWithAClearPreview) {
    Rig r;
    r.Choose("/s/Tiere.dia", {"000001__Frage.jpg", "000002__Frage.jpg"});
    r.Load();
    // Puts the second picture on show, so the preview has something to clear when the empty deck
    // arrives.
    ShowNextPicture(r.deck, r.view);
    ASSERT_EQ(r.deck.currentIndex, 1);

    r.Choose("/s/Leer.dia", {});
    r.Load();
    EXPECT_TRUE(r.messages.shown.empty());
    EXPECT_TRUE(r.deck.pictures.empty());
    EXPECT_EQ(r.view.status, "keine Voxtrel-Dias geladen");
    EXPECT_FALSE(r.view.startEnabled);
    // An empty archive is a successful load and not a refusal: no message comes, the old pictures
    // go and its name is stored.
    EXPECT_EQ(r.settings.Read(keys::kEinstellung, keys::kLetzteDatei, "?"), "Leer.dia");
    EXPECT_FALSE(r.view.box(PreviewBox::Question).visible);
    EXPECT_EQ(r.view.box(PreviewBox::Combined).shows, "placeholder");
    EXPECT_EQ(r.view.status2, "");
    // Stepping in the empty deck reaches nothing.
    ShowPreviousPicture(r.deck, r.view);
    ShowNextPicture(r.deck, r.view);
    ShowLastPicture(r.deck, r.view);
    EXPECT_EQ(r.view.status2, "");
}

TEST(LoadGivenDeck, LoadsLikeTheDialogsChoiceWithoutOpeningIt) {
    Rig r;
    // LoadGivenDeck reports a file it cannot find, so the archive has to exist here; the dialog
    // tests need no such file.
    r.fs.AddFile("/home/u/Sets/Tiere.dia");
    r.zip.members = {"000001__Frage.jpg", "000001_Antwort.jpg"};
    LoadGivenDeck(r.deck, "/home/u/Sets/Tiere.dia", r.env);
    EXPECT_TRUE(r.chooser.startedIn.empty());
    EXPECT_EQ(r.zip.extractedFrom, std::vector<std::string>{"/home/u/Sets/Tiere.dia"});
    EXPECT_EQ(r.settings.Read(keys::kEinstellung, keys::kPfad, "?"), "/home/u/Sets/");
    EXPECT_EQ(r.settings.Read(keys::kEinstellung, keys::kLetzteDatei, "?"), "Tiere.dia");
    EXPECT_EQ(r.view.status, " Diaserie Tiere.dia enthält 1 Fragen, 1 Antworten");
    EXPECT_TRUE(r.messages.shown.empty());

    // The open dialog then starts in the given deck's folder.
    r.Choose("/home/u/Sets/Vögel.dia", {});
    r.Load();
    EXPECT_EQ(r.chooser.startedIn.at(0), "/home/u/Sets/");
}

TEST(LoadGivenDeck, MissingFileSaysSoAndChangesNothing) {
    LoadedRig r;
    LoadGivenDeck(r.deck, "/s/Fehlt.dia", r.env);
    ASSERT_EQ(r.messages.shown.size(), 1u);
    EXPECT_EQ(r.messages.shown[0].title, "Brisolo");
    EXPECT_EQ(r.messages.shown[0].text, "Die Datei wurde nicht gefunden:\n/s/Fehlt.dia");
    // The missing file is noticed before anything is extracted or stored, so both counts still
    // stand where the constructor's load left them.
    r.ExpectDeckKept();
}

TEST(LoadDeck, SoundsEnableTheSoundOptionsAndOpenTheNoticeOncePerLoad) {
    // Any sound among the members enables the options, and the ending may be in capitals, as in
    // ".MP3". noticeEnabled holds back only the notice: the second row gets its sound options but
    // no notice.
    struct Case {
        std::vector<std::string> members;
        bool noticeEnabled;
        bool soundOptions;
        int notices;
    } cases[] = {
        {{"000001__Frage.jpg", "000001__Frage.wav"}, true, true, 1},
        {{"000001__Frage.jpg", "000001_Antwort.MP3"}, false, true, 0},
        {{"000001__Frage.jpg"}, true, false, 0},
    };
    for (const Case& c : cases) {
        Rig r;
        r.env.noticeEnabled = c.noticeEnabled;
        // Starts out as the opposite of what is expected, so the check passes only if the load
        // sets the value itself.
        r.view.soundOptionsEnabled = !c.soundOptions;
        r.Choose("/s/T.dia", c.members);
        r.Load();
        EXPECT_EQ(r.view.soundOptionsEnabled, c.soundOptions);
        EXPECT_EQ(r.deck.deckHasSounds, c.soundOptions);
        EXPECT_EQ(r.view.notices, c.notices);
    }
}

TEST(LoadDeck, NewDeckReplacesTheOldOneWholeAndTheFolderIsMadeWhenMissing) {
    Rig r;
    const std::string x = kExtract;
    r.Choose("/s/Neu.dia", {"000001__Frage.jpg"});
    r.Load();  // the folder did not exist
    ASSERT_TRUE(r.fs.Has(x + "/000001__Frage.jpg"));
    // Leftovers of several sorts: a picture, a hidden file and a subfolder with a file. None
    // belongs to the next archive, so none may survive the load, and the stray picture must not
    // turn up in the deck.
    r.fs.AddFile(x + "/000007__Frage.jpg");
    r.fs.AddFile(x + "/.versteckt");
    r.fs.AddFolder(x + "/alt");
    r.fs.AddFile(x + "/alt/000008__Frage.jpg");
    r.Choose("/s/Neu.dia", {"000002__Frage.jpg"});
    r.Load();
    EXPECT_EQ(r.deck.pictures, std::vector<std::string>{"000002__Frage.jpg"});
    EXPECT_FALSE(r.fs.Has(x + "/.versteckt"));
    EXPECT_FALSE(r.fs.Has(x + "/alt/000008__Frage.jpg"));
    EXPECT_EQ(Beside(r.fs), std::vector<std::string>{"Diatemp"});
}

// Removing a large old deck takes seconds: the load hands it over and returns with the new
// deck in place, the old one still waiting under its staging name.
TEST(LoadDeck, OldDeckIsRemovedAfterTheLoadReturns) {
    Rig r;
    const std::string x = kExtract;
    r.fs.deferRemovals = true;
    r.Choose("/s/Alt.dia", {"000001__Frage.jpg"});
    r.Load();
    r.fs.FinishRemovals();
    r.Choose("/s/Neu.dia", {"000002__Frage.jpg"});
    r.Load();
    EXPECT_EQ(r.deck.pictures, std::vector<std::string>{"000002__Frage.jpg"});
    ASSERT_EQ(r.fs.removalsAsked.size(), 1u);
    const std::string old = r.fs.removalsAsked[0];
    EXPECT_EQ(old.rfind(StagingPrefix(x), 0), 0u) << old;
    EXPECT_TRUE(r.fs.Has(old + "/000001__Frage.jpg"));
    r.fs.FinishRemovals();
    EXPECT_EQ(Beside(r.fs), std::vector<std::string>{"Diatemp"});
}

TEST(LoadDeck, StagingFoldersLeftByAnInterruptedLoadGoBeforeTheNextOne) {
    Rig r;
    const std::string data = "/home/u/.local/share/Brisolo";
    // Both folders begin with ".Diatemp-", the prefix by which staging folders of "Diatemp" are
    // known, so the one ending in "-alt" goes too.
    r.fs.AddFolder(data + "/.Diatemp-abc123");
    r.fs.AddFile(data + "/.Diatemp-abc123/000001__Frage.jpg");
    r.fs.AddFolder(data + "/.Diatemp-abc123-alt");
    r.fs.AddFile(data + "/Diatemp.txt");  // not ours: stays
    r.Choose("/s/Neu.dia", {"000002__Frage.jpg"});
    r.Load();
    EXPECT_EQ(Beside(r.fs), (std::vector<std::string>{"Diatemp", "Diatemp.txt"}));
    // The prefix keeps the target's parent folder, so staging folders lie beside the target and
    // not inside it.
    EXPECT_EQ(StagingPrefix("/d/Diatemp"), "/d/.Diatemp-");
}

// Units step by 1000, with one rounded decimal after a comma. The unit is chosen before rounding:
// 999'960 is below a million and stays in KB, where 999,96 rounds up to "1000,0 KB" instead of
// turning into "1,0 MB".
TEST(ByteSizeText, SizesInGermanNotation) {
    EXPECT_EQ(ByteSizeText(0), "0 Bytes");
    EXPECT_EQ(ByteSizeText(999), "999 Bytes");
    EXPECT_EQ(ByteSizeText(1000), "1,0 KB");
    EXPECT_EQ(ByteSizeText(870'449), "870,4 KB");
    EXPECT_EQ(ByteSizeText(999'960), "1000,0 KB");
    EXPECT_EQ(ByteSizeText(12'350'000), "12,4 MB");
    EXPECT_EQ(ByteSizeText(3'000'000'000), "3,0 GB");
}

TEST(ClearFolder, LinkIsDeletedAsALinkAndItsTargetIsLeftAlone) {
    FakeFileSystem fs;
    fs.AddFolder("/x");
    fs.AddFolder("/home/u/Fotos");
    fs.AddFile("/home/u/Fotos/urlaub.jpg");
    // One link leads to a folder and one to a file; following either would delete pictures outside
    // the folder being cleared.
    fs.AddLink("/x/fotos", "/home/u/Fotos");
    fs.AddLink("/x/bild.jpg", "/home/u/Fotos/urlaub.jpg");
    EXPECT_TRUE(ClearFolder(fs, "/x"));
    EXPECT_FALSE(fs.Has("/x/fotos"));
    EXPECT_FALSE(fs.Has("/x/bild.jpg"));
    EXPECT_TRUE(fs.Has("/home/u/Fotos/urlaub.jpg"));
}

}  // namespace
}  // namespace brisolo
