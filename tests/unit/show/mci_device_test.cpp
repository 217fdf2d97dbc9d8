/*
 * Sends MCI command strings to MciCommandDevice and checks the answer codes and the calls that
 * reach the music stream behind it. FakeStream stands in for the decoder and logs each call in
 * order, so the tests can compare whole call sequences. An alias exists from a successful open
 * until its close, and play, stop and close depend on it. The device holds a reference to the
 * stream, which is why the stream is declared first and outlives it.
 */
#include "show/mci_device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace brisolo {
namespace {

// Records what the device asks of the stream; files named in `undecodable` fail to load.
class FakeStream : public MusicStream {
  public:
    std::vector<std::string> calls;
    std::vector<std::string> undecodable;
    int next = 0;
    // The request is logged before the outcome is decided, so failed loads appear in calls too. 0
    // means failure; successes are numbered from 1, which lets a test tell the first opened file
    // from the second.
    int Load(const std::string& path) override {
        calls.push_back("load " + path);
        for (const auto& bad : undecodable)
            if (bad == path) return 0;
        return ++next;
    }
    bool PlayFromStart(int track) override {
        calls.push_back("play " + std::to_string(track));
        return true;
    }
    void Stop(int track) override { calls.push_back("stop " + std::to_string(track)); }
    void Free(int track) override { calls.push_back("free " + std::to_string(track)); }
};

using Calls = std::vector<std::string>;

// Paths are not quoted in most commands, so blanks and even the words "type" and "alias" may
// belong to the path. In the third row the path ends before the last " type MPEGVideo", not at the
// first "type", and its double blank must survive.
TEST(MciCommandDevice, OpenTakesEveryPathWhole) {
    struct Case {
        std::string command;
        std::string loaded;  // the path the stream is asked for
        std::string alias;
    };
    const std::vector<Case> cases = {
        {"open /d/Diatemp/000001__Frage.mp3 type MPEGVideo alias MyAlias",
         "/d/Diatemp/000001__Frage.mp3", "MyAlias"},
        {"open /home/anna maria/Brisolo/Diatemp/000001__Frage.mp3 type MPEGVideo alias MyAlias",
         "/home/anna maria/Brisolo/Diatemp/000001__Frage.mp3", "MyAlias"},
        {"open /x/the type alias /a b  c.mp3 type MPEGVideo alias A",
         "/x/the type alias /a b  c.mp3", "A"},
        {"open \"/q/with blank.mp3\" alias Q type mpegvideo", "/q/with blank.mp3", "Q"},
        {"OPEN /u.mp3 TYPE MPEGVIDEO ALIAS up", "/u.mp3", "up"},
        {"open /n.mp3 alias N", "/n.mp3", "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        FakeStream stream;
        MciCommandDevice device(stream);
        EXPECT_EQ(device.Send(c.command), 0);
        EXPECT_EQ(stream.calls, Calls{"load " + c.loaded});
        EXPECT_TRUE(device.IsOpen(c.alias));
    }
}

TEST(MciCommandDevice, AnswersNonZeroToWhatItCannotDo) {
    struct Case {
        // Brings the device into the state the row needs, such as an alias that is open, or one
        // opened and closed again.
        std::vector<std::string> before;  // sent first, each must succeed
        std::string command;
        int expected;
    };
    const std::string open = "open /a.mp3 type MPEGVideo alias A";
    const std::vector<Case> cases = {
        {{}, "", mcierr::kMissingCommand},
        {{}, "   ", mcierr::kMissingCommand},
        {{}, "pause A", mcierr::kUnrecognizedCommand},
        {{}, "play A from 0", mcierr::kUnknownAlias},
        {{}, "stop MyAlias", mcierr::kUnknownAlias},
        {{}, "close MyAlias", mcierr::kUnknownAlias},
        {{open}, "play B from 0", mcierr::kUnknownAlias},
        {{open, "close A"}, "stop A", mcierr::kUnknownAlias},
        {{open}, open, mcierr::kAliasInUse},
        {{open}, "open /b.mp3 type MPEGVideo alias a", mcierr::kAliasInUse},
        {{}, "open /a.mp3 type MPEGVideo", mcierr::kBadParameter},
        {{}, "open /a.mp3 type MPEGVideo alias", mcierr::kBadParameter},
        {{}, "open type MPEGVideo alias A", mcierr::kBadParameter},
        {{}, "open /a.mp3 type waveaudio alias A", mcierr::kUnsupportedType},
        {{}, "open /broken.mp3 type MPEGVideo alias A", mcierr::kCannotOpen},
        {{open}, "play A from 500", mcierr::kBadParameter},
        {{open}, "play A to 0", mcierr::kBadParameter},
        {{open}, "stop A now", mcierr::kBadParameter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        FakeStream stream;
        stream.undecodable = {"/broken.mp3"};
        MciCommandDevice device(stream);
        // A failed preparation stops the test here, since the expected code would then mean
        // something else.
        for (const auto& b : c.before) ASSERT_EQ(device.Send(b), 0) << b;
        EXPECT_EQ(device.Send(c.command), c.expected);
    }
}

// Track numbers show which file a call is aimed at: /a.mp3 is track 1 and /b.mp3 track 2, although
// both use the same alias.
TEST(MciCommandDevice, PlayStopCloseDriveTheStream) {
    FakeStream stream;
    {
        MciCommandDevice device(stream);
        ASSERT_EQ(device.Send("open /a.mp3 type MPEGVideo alias MyAlias"), 0);
        EXPECT_EQ(device.Send("play MyAlias from 0"), 0);
        EXPECT_EQ(device.Send("play myalias"), 0);  // device names ignore case
        EXPECT_EQ(device.Send("stop MyAlias"), 0);
        EXPECT_EQ(device.Send("stop MyAlias"), 0);  // stopping twice is no failure
        EXPECT_EQ(device.Send("close MyAlias"), 0);
        EXPECT_FALSE(device.IsOpen("MyAlias"));
        ASSERT_EQ(device.Send("open /b.mp3 type MPEGVideo alias MyAlias"), 0);
        EXPECT_EQ(device.Send("play MyAlias from 0"), 0);
        // Leaving it open: the device releases it when it goes away.
    }
    // Closing frees the track without another stop, and so does the destructor for track 2, even
    // though that one was still playing. The inner block ends the device's life before this
    // comparison; otherwise "free 2" would not be in the list yet.
    EXPECT_EQ(stream.calls, (Calls{"load /a.mp3", "play 1", "play 1", "stop 1", "stop 1", "free 1",
                                   "load /b.mp3", "play 2", "free 2"}));
}

// A refused open must not leave the alias behind, so the play that follows reports an unknown
// alias.
TEST(MciCommandDevice, NullStreamMakesEveryOpenFailQuietly) {
    NullMusicStream stream;
    MciCommandDevice device(stream);
    EXPECT_EQ(device.Send("open /a.mp3 type MPEGVideo alias MyAlias"), mcierr::kCannotOpen);
    EXPECT_EQ(device.Send("play MyAlias from 0"), mcierr::kUnknownAlias);
    EXPECT_FALSE(device.IsOpen("MyAlias"));
}

// Both the folder and the file name contain a blank, and the path must still come back unchanged.
// A missing file and an empty path both give an empty string.
TEST(MciCommandDevice, ShortPathIsThePathItselfWhenItExists) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "kurz pfad";
    std::filesystem::create_directories(dir);
    const std::string there = (dir / "000001 _Antwort.mp3").string();
    { std::ofstream(there) << "x"; }
    NullMusicStream stream;
    MciCommandDevice device(stream);
    EXPECT_EQ(device.ShortPath(there), there);
    EXPECT_EQ(device.ShortPath((dir / "000002_Antwort.mp3").string()), "");
    EXPECT_EQ(device.ShortPath(""), "");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace brisolo
