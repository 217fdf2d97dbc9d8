#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "deck/deck_loading.h"
#include "deck/folder_listing.h"
#include "platform/file_system.h"
#include "support/zip_fixtures.h"

namespace brisolo {
namespace {

namespace fs = std::filesystem;
using zipfixtures::ReadBytes;
using zipfixtures::Tree;
using zipfixtures::WriteBytes;

TEST(ClearFolderOnDisk, EmptiesEveryFolderButNeverFollowsALinkOut) {
    // mkdtemp writes the final name over the XXXXXX, so the template must be a writable array.
    char tmpl[] = "/tmp/brisolo-clear-XXXXXX";
    const std::string root = ::mkdtemp(tmpl);
    const std::string x = root + "/Diatemp", outside = root + "/Fotos";
    fs::create_directories(x + "/alt/tiefer");
    fs::create_directories(outside);
    WriteBytes(outside + "/urlaub.jpg", "urlaub");
    WriteBytes(x + "/000001__Frage.jpg", "q");
    WriteBytes(x + "/.versteckt", "h");
    WriteBytes(x + "/alt/000002__Frage.jpg", "q");
    WriteBytes(x + "/alt/tiefer/note.txt", "n");
    // Three kinds of link: to a folder outside, to a file outside and to nothing. All must go,
    // while the real folders stay behind empty.
    fs::create_directory_symlink(outside, x + "/fotos");
    fs::create_symlink(outside + "/urlaub.jpg", x + "/alt/bild.jpg");
    fs::create_symlink(root + "/nirgends", x + "/kaputt");

    PosixFileSystem files;
    EXPECT_TRUE(ClearFolder(files, x));
    EXPECT_EQ(Tree(x), (std::vector<std::string>{"alt", "alt/tiefer"}));
    EXPECT_EQ(ReadBytes(outside + "/urlaub.jpg"), "urlaub");
    fs::remove_all(root);
}

TEST(ClearFolderOnDisk, MissingFolderIsAFailure) {
    PosixFileSystem files;
    EXPECT_FALSE(ClearFolder(files, "/nonexistent/brisolo/Diatemp"));
}

TEST(PosixFileSystem, ListsOrdinaryVisibleFilesOnlyInTheDeckOrder) {
    char tmpl[] = "/tmp/brisolo-list-XXXXXX";
    const std::string x = ::mkdtemp(tmpl);
    for (const char* name : {"000002__Frage.jpg", "000001_Antwort.jpg", "000001__Frage.JPG",
                             ".000003__Frage.jpg", "000001__Frage.wav", "notiz.txt"})
        WriteBytes(x + "/" + name, "x");
    // A folder and a link with proper picture names must both be left out of the list.
    fs::create_directories(x + "/000004__Frage.jpg");
    fs::create_symlink(x + "/notiz.txt", x + "/000005__Frage.jpg");
    PosixFileSystem lister;
    // The question comes before its answer, although in plain byte order '_' (0x5F) sorts after
    // 'A' (0x41).
    EXPECT_EQ(
        ListPictures(lister, x),
        (std::vector<std::string>{"000001__Frage.JPG", "000001_Antwort.jpg", "000002__Frage.jpg"}));
    EXPECT_EQ(ListSounds(lister, x), std::vector<std::string>{"000001__Frage.wav"});
    EXPECT_TRUE(lister.ListFiles(x + "/fehlt").empty());
    fs::remove_all(x);
}

TEST(DeckFoldersOnDisk, SwapExchangesWholeFoldersAndRemoveTreeStaysInside) {
    char tmpl[] = "/tmp/brisolo-swap-XXXXXX";
    const std::string root = ::mkdtemp(tmpl);
    const std::string x = root + "/Diatemp";
    fs::create_directories(x + "/alt");
    WriteBytes(x + "/000001__Frage.jpg", "alt");
    WriteBytes(x + "/alt/note.txt", "n");
    const std::string outside = root + "/draussen";
    fs::create_directories(outside);
    WriteBytes(outside + "/bleibt.jpg", "bleibt");

    PosixFileSystem files;
    const auto staging = files.MakeUniqueFolder(root + "/.Diatemp-");
    ASSERT_TRUE(staging);
    // rfind from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(staging->rfind(root + "/.Diatemp-", 0), 0u);
    EXPECT_TRUE(Tree(*staging).empty());
    WriteBytes(*staging + "/000002__Frage.jpg", "neu");
    fs::create_symlink(outside, *staging + "/link");

    // Afterwards the staging path holds the old deck, subfolders included, and the link has moved
    // across still a link.
    ASSERT_TRUE(files.SwapFolders(*staging, x));
    EXPECT_EQ(ReadBytes(x + "/000002__Frage.jpg"), "neu");
    EXPECT_TRUE(fs::is_symlink(x + "/link"));
    EXPECT_FALSE(fs::exists(x + "/000001__Frage.jpg"));
    EXPECT_EQ(Tree(*staging),
              (std::vector<std::string>{"000001__Frage.jpg", "alt", "alt/note.txt"}));

    EXPECT_TRUE(files.RemoveTree(*staging));
    // x now holds the link to the outside folder, whose file must survive this.
    EXPECT_TRUE(files.RemoveTree(x));
    EXPECT_FALSE(fs::exists(x));
    EXPECT_FALSE(fs::exists(*staging));
    EXPECT_EQ(ReadBytes(outside + "/bleibt.jpg"), "bleibt");
    EXPECT_TRUE(files.RemoveTree(x)) << "a tree that is gone already is removed";
    EXPECT_FALSE(files.SwapFolders(root + "/fehlt", outside));
    fs::remove_all(root);
}

// Each PosixFileSystem stands for one running copy of the program. A staging folder another
// copy has made, before or after its swap, stays until that copy lets it go; one that no
// running copy holds (left by a crash) goes, without a link out of it being followed.
TEST(DeckFoldersOnDisk, StagingFoldersGoOnlyWhenNoRunningCopyOwnsThem) {
    char tmpl[] = "/tmp/brisolo-owned-XXXXXX";
    const std::string root = ::mkdtemp(tmpl);
    const std::string x = root + "/Diatemp", outside = root + "/draussen";
    fs::create_directories(x);
    fs::create_directories(outside);
    WriteBytes(outside + "/bleibt.jpg", "bleibt");
    fs::create_directories(root + "/.Diatemp-absturz/tief");
    WriteBytes(root + "/.Diatemp-absturz/tief/000001__Frage.jpg", "alt");
    fs::create_directory_symlink(outside, root + "/.Diatemp-absturz/link");

    PosixFileSystem first, second;
    const auto staging = first.MakeUniqueFolder(StagingPrefix(x));
    ASSERT_TRUE(staging);
    WriteBytes(*staging + "/000002__Frage.jpg", "neu");

    EXPECT_FALSE(RemoveStaleStaging(second, x)) << "the first copy's folder was taken";
    second.WaitForRemovals();
    EXPECT_EQ(ReadBytes(*staging + "/000002__Frage.jpg"), "neu");
    EXPECT_FALSE(fs::exists(root + "/.Diatemp-absturz"));
    EXPECT_EQ(ReadBytes(outside + "/bleibt.jpg"), "bleibt");

    ASSERT_TRUE(first.SwapFolders(*staging, x));
    EXPECT_FALSE(RemoveStaleStaging(second, x)) << "the first copy's old deck was taken";
    second.WaitForRemovals();
    EXPECT_TRUE(fs::exists(*staging));

    EXPECT_TRUE(first.RemoveTreeLater(*staging));
    first.WaitForRemovals();
    EXPECT_FALSE(fs::exists(*staging));
    EXPECT_EQ(ReadBytes(x + "/000002__Frage.jpg"), "neu");
    EXPECT_TRUE(RemoveStaleStaging(second, x));
    fs::remove_all(root);
}

}  // namespace
}  // namespace brisolo
