/*
 * Checks that a card's sounds reach the wave player and the MCI device as the right commands in
 * the right order, and that failures end in the error report. Most tests use a Rig, whose
 * recording doubles write into one shared log that is compared as a whole, so an extra, absent or
 * misplaced command fails. An mp3 goes through stop, close, open and play under a single alias,
 * while a wav is one call to the wave player. Two tests also run CardSounds on MciCommandDevice,
 * one of them with a real file on disk.
 */
#include "show/sound.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "show/mci_device.h"
#include "support/base_fakes.h"

namespace brisolo {
namespace {

// One log for both devices, so tests see the order in which waves and commands happen.
using Log = std::vector<std::string>;

// Notes the call before it throws, so a failing wave still appears in the log. It keeps only a
// reference, so the log must outlive it.
class RecordingWaves : public WavePlayer {
  public:
    explicit RecordingWaves(Log& log) : log_(log) {}
    std::map<std::string, int> throwFor;  // path -> error number the player fails with
    void PlayAsync(const std::string& path) override {
        log_.push_back("wave " + path);
        if (auto it = throwFor.find(path); it != throwFor.end()) throw PlatformError{it->second};
    }

  private:
    Log& log_;
};

// Stands in for the MCI device and chooses its reaction by the full command text, so a key in
// answer or throwFor must match the sent command letter for letter. A refusal is a returned number
// from answer; a failure is an exception from throwFor, which takes precedence.
class RecordingMci : public MciDevice {
  public:
    explicit RecordingMci(Log& log) : log_(log) {}
    std::set<std::string> existing;       // paths that have a short form
    std::map<std::string, int> answer;    // command -> result; 0 for the others
    std::map<std::string, int> throwFor;  // command -> error number the device fails with
    int Send(const std::string& command) override {
        // Logged before a possible throw, so expected logs include the command that failed.
        log_.push_back(command);
        if (auto it = throwFor.find(command); it != throwFor.end()) throw PlatformError{it->second};
        auto it = answer.find(command);
        return it == answer.end() ? 0 : it->second;
    }
    std::string ShortPath(const std::string& path) override {
        // An empty result stands for a file that is not there; the disk is not consulted.
        return existing.count(path) ? path : "";
    }

  private:
    Log& log_;
};

// Members are initialised in declaration order and are built from those above them, so log must
// stay ahead of the two recorders, and dialog ahead of report. Do not copy a Rig: the copied
// recorders would still write into the first one's log.
struct Rig {
    Log log;
    RecordingWaves waves{log};
    RecordingMci mci{log};
    ScriptedErrorDialog dialog;
    // The form name, this text and the error number are joined without a separator, which gives
    // messages such as "Fehler in Form backform5 Nummer: 53".
    ErrorReport report{dialog, "backform", "5 Nummer: "};
    CardSounds sounds{waves, mci};

    void Exists(std::initializer_list<std::string> names) {
        // Uses the same folder that Play passes on, so the names here and in the file list refer
        // to the same paths.
        for (const auto& n : names) mci.existing.insert("/d/Diatemp/" + n);
    }
    void Play(const std::string& stem, const std::vector<std::string>& files) {
        sounds.PlayCardSound(stem, files, "/d/Diatemp", report);
    }
};

TEST(PlayCardSound, TwoMp3CardsInARowCloseTheFirstBeforeOpeningTheSecond) {
    Rig rig;
    const std::vector<std::string> files = {"000001__Frage.jpg", "000001__Frage.mp3",
                                            "000002__Frage.jpg", "000002__Frage.mp3"};
    rig.Exists({"000001__Frage.mp3", "000002__Frage.mp3"});
    rig.Play("000001__Frage", files);
    rig.Play("000002__Frage", files);
    // Stop and close come first even for the first card, when nothing is open yet. Both cards
    // share one alias, so it has to be released before the next open. The jpg entries leave no
    // trace.
    EXPECT_EQ(rig.log, (Log{
                           "stop MyAlias",
                           "close MyAlias",
                           "open /d/Diatemp/000001__Frage.mp3 type MPEGVideo alias MyAlias",
                           "play MyAlias from 0",
                           "stop MyAlias",
                           "close MyAlias",
                           "open /d/Diatemp/000002__Frage.mp3 type MPEGVideo alias MyAlias",
                           "play MyAlias from 0",
                       }));
    EXPECT_TRUE(rig.dialog.shown.empty());
}

TEST(PlayCardSound, WhatTheListHoldsDecidesWhatPlays) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> existing;
        Log expected;
    };
    const std::string open = "open /d/Diatemp/000007_Antwort.mp3 type MPEGVideo alias MyAlias";
    // A listed name counts only if it equals the stem plus ".mp3" or ".wav" exactly; a prefix, a
    // suffix or other letter case rules it out. For the vanished mp3, stop and close are still
    // expected, because the old sound is ended before the path is looked up.
    const std::vector<Case> cases = {
        {"upper-case extensions are other names",
         {"000007_Antwort.MP3", "000007_Antwort.Wav", "000007_Antwort.jpg"},
         {"000007_Antwort.MP3", "000007_Antwort.Wav"},
         {}},
        {"both kinds play, in list order",
         {"000007_Antwort.jpg", "000007_Antwort.mp3", "000007_Antwort.wav"},
         {"000007_Antwort.mp3", "000007_Antwort.wav"},
         {"stop MyAlias", "close MyAlias", open, "play MyAlias from 0",
          "wave /d/Diatemp/000007_Antwort.wav"}},
        {"another card's sounds and longer names do not count",
         {"000007_Antwort.mp3.bak", "000007__Frage.wav", "000008_Antwort.mp3",
          "x000007_Antwort.wav"},
         {"000008_Antwort.mp3"},
         {}},
        {"a listed mp3 that has gone away is closed but not opened",
         {"000007_Antwort.mp3"},
         {},
         {"stop MyAlias", "close MyAlias"}},
        {"an empty list plays nothing", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Rig for every case, so that each log starts empty.
        Rig rig;
        for (const auto& e : c.existing) rig.Exists({e});
        rig.Play("000007_Antwort", c.files);
        EXPECT_EQ(rig.log, c.expected);
    }
}

// The path is looked up first, then open, then play, and each step runs only if the one before it
// succeeded. An open result of 3 therefore leaves a log without a play command, whereas a play
// result of 7 comes after both were sent.
TEST(MciPlay, SendsOpenThenPlayAndSucceedsOnlyWhenBothDo) {
    const std::string file = "/d/Diatemp/000001__Frage.mp3";
    const std::string open = "open " + file + " type MPEGVideo alias A";
    struct Case {
        bool exists;
        int openResult;
        int playResult;
        bool expected;
        Log commands;
    };
    const std::vector<Case> cases = {
        {true, 0, 0, true, {open, "play A from 0"}},
        {true, 0, 7, false, {open, "play A from 0"}},
        {true, 3, 0, false, {open}},
        {false, 0, 0, false, {}},  // no short form: not a single command
    };
    for (const Case& c : cases) {
        Rig rig;
        if (c.exists) rig.mci.existing.insert(file);
        rig.mci.answer[open] = c.openResult;
        rig.mci.answer["play A from 0"] = c.playResult;
        EXPECT_EQ(rig.sounds.MciPlay(file, "A"), c.expected);
        EXPECT_EQ(rig.log, c.commands);
    }
}

TEST(MciStop, SendsStopAndCloseEvenWhenTheAliasIsNotOpen) {
    Log log;
    RecordingWaves waves(log);
    RecordingMci recording(log);
    CardSounds sounds(waves, recording);
    // Both commands are refused, yet close must follow stop: MciStop does not let the first result
    // decide about the second command.
    recording.answer = {{"stop MyAlias", 3}, {"close MyAlias", 3}};
    sounds.MciStop("MyAlias");
    EXPECT_EQ(log, (Log{"stop MyAlias", "close MyAlias"}));

    // The same against our own device: nothing is open, so both answer "unknown alias".
    NullMusicStream stream;
    MciCommandDevice device(stream);
    CardSounds real(waves, device);
    real.MciStop("MyAlias");
    // Sent directly to see the number, since MciStop above gives nothing back.
    EXPECT_EQ(device.Send("stop MyAlias"), mcierr::kUnknownAlias);
    EXPECT_FALSE(device.IsOpen("MyAlias"));
}

// Covers an exception at each stage of PlayCardSound. An exception skips the rest of the helper it
// happens in: a failed stop also loses the close, and a failed open loses the play. Ignore and
// Retry both carry on with the next stage, and Abort ends the whole call. Error 484 carries on
// without showing a dialog.
TEST(PlayCardSound, FailuresGoToTheReportWithDigitFive) {
    const std::vector<std::string> files = {"000003__Frage.mp3", "000003__Frage.wav"};
    const std::string wave = "wave /d/Diatemp/000003__Frage.wav";
    const std::string open = "open /d/Diatemp/000003__Frage.mp3 type MPEGVideo alias MyAlias";
    const std::string play = "play MyAlias from 0";
    struct Case {
        const char* what;
        std::string failAt;  // the command (or wave) that throws
        int number;
        ErrorAnswer answer;
        std::vector<std::string> shown;
        Log expected;
    };
    const std::vector<Case> cases = {
        {"ignore goes on with the statement after the failed MciPlay",
         open,
         53,
         ErrorAnswer::Ignore,
         {"Fehler in Form backform5 Nummer: 53"},
         {"stop MyAlias", "close MyAlias", open, wave}},
        {"retry goes on after the failed MciStop, not with it again",
         "stop MyAlias",
         6,
         ErrorAnswer::Retry,
         {"Fehler in Form backform5 Nummer: 6"},
         {"stop MyAlias", open, play, wave}},
        {"abort leaves at once",
         "stop MyAlias",
         53,
         ErrorAnswer::Abort,
         {"Fehler in Form backform5 Nummer: 53"},
         {"stop MyAlias"}},
        {"484 passes silently",
         "stop MyAlias",
         484,
         ErrorAnswer::Abort,
         {},
         {"stop MyAlias", open, play, wave}},
        {"a failing wave is reported too",
         wave,
         380,
         ErrorAnswer::Abort,
         {"Fehler in Form backform5 Nummer: 380"},
         {"stop MyAlias", "close MyAlias", open, play, wave}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.Exists({"000003__Frage.mp3", "000003__Frage.wav"});
        // The 484 case is scripted with Abort on purpose: if the dialog were consulted, the log
        // would end after the stop.
        rig.dialog.answers = {c.answer};
        // The text is registered with both doubles and only the fitting one reacts, since the
        // device is never sent a "wave" command.
        rig.mci.throwFor[c.failAt] = c.number;
        // Cuts off five characters to turn "wave <path>" into the bare path the player looks up.
        // For an MCI command the remainder, such as "MyAlias", matches no wave path and has no
        // effect. failAt must have at least five characters, or substr throws.
        rig.waves.throwFor[c.failAt.substr(std::string("wave ").size())] = c.number;
        rig.Play("000003__Frage", files);
        EXPECT_EQ(rig.dialog.shown, c.shown);
        EXPECT_EQ(rig.log, c.expected);
    }
}

// Our own device under the card sounds: a folder with blanks still reaches the stream whole.
class FakeStream : public MusicStream {
  public:
    std::vector<std::string> calls;
    // Track numbers start at 1 and are not reused after Free, so the call list shows which load a
    // play, stop or free belongs to.
    int next = 0;
    int Load(const std::string& path) override {
        calls.push_back("load " + path);
        return ++next;
    }
    bool PlayFromStart(int track) override {
        calls.push_back("play " + std::to_string(track));
        return true;
    }
    void Stop(int track) override { calls.push_back("stop " + std::to_string(track)); }
    void Free(int track) override { calls.push_back("free " + std::to_string(track)); }
};

// The open command carries the path without quotes, so a device that took it only up to the first
// blank would lose everything after "mein". The expected calls therefore compare the full path.
TEST(PlayCardSound, APathWithBlanksPlaysThroughOurDevice) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "mein Ordner" / "Dia temp";
    std::filesystem::create_directories(dir);
    const auto mp3 = dir / "000001__Frage.mp3";
    { std::ofstream(mp3) << "x"; }
    FakeStream stream;
    MciCommandDevice device(stream);
    Log log;
    RecordingWaves waves(log);
    ScriptedErrorDialog dialog;
    ErrorReport report(dialog, "backform", "5 Nummer: ");
    CardSounds sounds(waves, device);
    sounds.PlayCardSound("000001__Frage", {"000001__Frage.mp3"}, dir.string(), report);
    // Playing the same file again must stop and free track 1 before it is loaded as track 2.
    sounds.PlayCardSound("000001__Frage", {"000001__Frage.mp3"}, dir.string(), report);
    sounds.MciStop(kSoundAlias);
    // The very first stop and close find nothing open and so do not reach the stream; the last
    // "stop 2" and "free 2" come from the explicit MciStop.
    EXPECT_EQ(stream.calls,
              (std::vector<std::string>{"load " + mp3.string(), "play 1", "stop 1", "free 1",
                                        "load " + mp3.string(), "play 2", "stop 2", "free 2"}));
    EXPECT_FALSE(device.IsOpen(kSoundAlias));
    EXPECT_TRUE(dialog.shown.empty());
    // Removes "mein Ordner" along with "Dia temp", as create_directories may have made both.
    std::filesystem::remove_all(dir.parent_path());
}

}  // namespace
}  // namespace brisolo
