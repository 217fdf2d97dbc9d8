#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "deck/deck_loading.h"
#include "deck/folder_listing.h"
#include "support/zip_fixtures.h"

namespace brisolo {
namespace {

namespace fs = std::filesystem;
using zipfixtures::ReadBytes;
using zipfixtures::Tree;
using zipfixtures::WriteBytes;

TEST(ClearFolderOnDisk, EmptiesEveryFolderButNeverFollowsALinkOut) {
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
    fs::create_directories(x + "/000004__Frage.jpg");
    fs::create_symlink(x + "/notiz.txt", x + "/000005__Frage.jpg");
    PosixFileSystem lister;
    EXPECT_EQ(
        ListPictures(lister, x),
        (std::vector<std::string>{"000001__Frage.JPG", "000001_Antwort.jpg", "000002__Frage.jpg"}));
    EXPECT_EQ(ListSounds(lister, x), std::vector<std::string>{"000001__Frage.wav"});
    EXPECT_TRUE(lister.ListFiles(x + "/fehlt").empty());
    fs::remove_all(x);
}

}  // namespace
}  // namespace brisolo
