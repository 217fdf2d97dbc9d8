#include "update/update_workflow.h"

#include <gtest/gtest.h>

#include "base/settings_keys.h"
#include "support/base_fakes.h"
#include "support/update_fakes.h"
#include "update/update_texts.h"

namespace brisolo {
namespace {

using namespace testing_update;

// 32 key bytes 0x01..0x20 as hex; the fake verifier accepts only these.
const std::string kKeyHex = "0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20";
// Has to stay the decoded form of kKeyHex: the settings get the text, the verifier gets these
// bytes.
std::vector<uint8_t> KeyBytes() {
    std::vector<uint8_t> k;
    for (int i = 1; i <= 32; ++i) k.push_back(static_cast<uint8_t>(i));
    return k;
}
const std::string kUpdater = "#!/bin/sh\necho update\n";
// 64 bytes is the raw signature length, so this goes through as raw bytes and needs no decoding
// from text.
const std::string kSignature(64, '\x5a');

class UpdateWorkflowTest : public ::testing::Test {
  protected:
    // Runs after flow has been built, as member initialisers come first, so the tests rely on the
    // workflow reading the settings later than in its constructor.
    UpdateWorkflowTest() {
        store.Write(keys::kEinstellung, keys::kUpdateHost, "127.0.0.1:8123");
        store.Write(keys::kEinstellung, keys::kUpdateKey, kKeyHex);
        verifier.goodData = kUpdater;
        verifier.goodSignature.assign(kSignature.begin(), kSignature.end());
        verifier.goodKey = KeyBytes();
    }

    // One attempt against a reachable server, answered with the given version file.
    void ServeVersionFile(const std::string& content) {
        probe.reply = 3;
        flow.mupdaten();
        // A fatal assertion here only leaves this helper, not the test that called it, so later
        // checks still run after a failure.
        ASSERT_FALSE(downloads.requests.empty());
        ASSERT_EQ(downloads.requests.back().saveFile, flow.paths().versionFile);
        // Comes after mupdaten(), which deletes a leftover version file before it asks for a new
        // one.
        files.files[flow.paths().versionFile] = content;
        // Runs the whole decision before it returns, the question included, so a test must queue
        // dialogs.answers beforehand.
        flow.DownloadComplete(static_cast<int32_t>(content.size()), flow.paths().versionFile);
    }

    // From the Yes answer on: one tick fetches the updater, then its signature.
    void ServeUpdater(const std::optional<std::string>& signature) {
        // Needs updateStage at 2; at 1 the same call would fetch the version file.
        probe.reply = 1;
        flow.mupdaten();
        ASSERT_EQ(downloads.requests.back().url, "http://127.0.0.1:8123/brisolo/brupd.exe");
        files.files[flow.paths().updaterFile] = kUpdater;
        flow.DownloadComplete(static_cast<int32_t>(kUpdater.size()), flow.paths().updaterFile);
        // The finished updater download asks for the signature by itself, without another probe or
        // tick.
        ASSERT_EQ(downloads.requests.back().url, "http://127.0.0.1:8123/brisolo/brupd.exe.sig");
        ASSERT_EQ(downloads.requests.back().saveFile, flow.paths().signatureFile);
        if (signature) {
            files.files[flow.paths().signatureFile] = *signature;
            flow.DownloadComplete(static_cast<int32_t>(signature->size()),
                                  flow.paths().signatureFile);
        } else {
            // A failed transfer reports twice, first the error and then a completion with size 0,
            // and the workflow must not react to both.
            flow.DownloadError(flow.paths().signatureFile);
            flow.DownloadComplete(0, flow.paths().signatureFile);
        }
    }

    // What the main window's load sequence does when the switch is "an".
    void StartAutomaticCheck() {
        state.updateStage = 1;
        timer.interval = kAutoCheckIntervalMs;
        timer.enabled = true;
    }

    AppState state;
    MemorySettingsStore store;
    FakeProbe probe;
    FakeDownloads downloads;
    FakeTimer timer;
    FakeDialogs dialogs;
    FakeFiles files;
    FakeVerifier verifier;
    FakeLauncher launcher;
    int closes = 0;
    int infoPages = 0;
    // Declared last because its initialiser uses the members above, and members are built in the
    // order of declaration. Tests change the fakes after this point and flow sees the changes.
    UpdateWorkflow flow{state,
                        store,
                        {probe, downloads, timer, dialogs, files, verifier, launcher,
                         [this] { ++closes; }, [this] { ++infoPages; }},
                        "/data"};
};

TEST_F(UpdateWorkflowTest, ReachableAttemptFetchesTheVersionFileWithTheTimerOff) {
    StartAutomaticCheck();
    // A stale version file from an earlier run must not be taken for this answer.
    files.files["/data/brisolo.ver"] = "9.9.9";
    probe.reply = 7;
    flow.mupdaten();
    EXPECT_EQ(probe.hosts, std::vector<std::string>{"127.0.0.1"});
    ASSERT_EQ(downloads.requests.size(), 1u);
    EXPECT_EQ(downloads.requests[0].url, "http://127.0.0.1:8123/brisolo/brisolo.ver");
    EXPECT_EQ(downloads.requests[0].saveFile, "/data/brisolo.ver");
    EXPECT_EQ(downloads.requests[0].maxBytes, kMaxVersionFileBytes);
    EXPECT_FALSE(files.FileExists("/data/brisolo.ver"));
    // StartAutomaticCheck() had switched the timer on, so this shows the attempt turning it off;
    // no tick can start another attempt while the download runs.
    EXPECT_FALSE(timer.enabled);
}

TEST_F(UpdateWorkflowTest, FirstLineDecidesWhetherToAsk) {
    struct Case {
        std::string content;
        bool asks;
    };
    // The text up to the first carriage return is compared with 2.0.0 character by character, and
    // any difference asks, an older number as well. So \r\n2.0.0 has an empty first line and asks,
    // while 2.0.0\r\nrest is cut to 2.0.0 and does not.
    const Case cases[] = {
        {"2.0.0", false},        {"2.0.0\r\nrest", false}, {"2.0.0\rrest", false},
        {"2.0.1", true},         {"1.9.9", true},          {"\r\n2.0.0", true},
        {"2.0.0 ", true},        {"2.0.0\n", true},  // a lone line feed belongs to the line
        {"2.0.0\nnext\r", true}, {"V2.0.0", true},
    };
    for (const Case& c : cases) {
        // State, dialogs, timer and downloads are new for each case, so shown holds only this
        // case's messages; the store, probe and files come from the fixture.
        AppState s;
        s.updateStage = 1;
        FakeDialogs d;
        FakeTimer t;
        t.enabled = true;
        FakeDownloads dl;
        UpdateWorkflow w(s, store, {probe, dl, t, d, files, verifier, launcher, {}, {}}, "/data");
        probe.reply = 2;
        w.mupdaten();
        files.files["/data/brisolo.ver"] = c.content;
        w.DownloadComplete(static_cast<int32_t>(c.content.size()), "/data/brisolo.ver");
        const bool asked = d.shown.size() == 1 && d.shown[0].kind == "ask";
        EXPECT_EQ(asked, c.asks) << "content: " << c.content;
        EXPECT_EQ(d.shown.size(), c.asks ? 1u : 0u) << "automatic check stays silent";
        EXPECT_FALSE(files.FileExists("/data/brisolo.ver")) << "version file is deleted";
        EXPECT_FALSE(t.enabled);
    }
}

TEST_F(UpdateWorkflowTest, QuestionHasItsExactWords) {
    state.updateStage = 1;
    ServeVersionFile("2.0.1\r\n");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "neues Update vorhanden");
    // The comparison is exact to the character, the lone carriage return that breaks the line
    // included.
    EXPECT_EQ(dialogs.shown[0].text,
              "Eine neuer Version steht zum Download bereit.\rWollen Sie die aktuelle Version "
              "herunterladen und installieren?");
}

TEST_F(UpdateWorkflowTest, ManualCheckOfTheSameVersionReportsOnce) {
    probe.reply = 5;
    flow.CheckNow();
    EXPECT_TRUE(state.userRequestedCheck);
    // CheckNow() lifts the stage from 0, so a manual check works with the automatic one switched
    // off.
    EXPECT_EQ(state.updateStage, 1);
    files.files[flow.paths().versionFile] = "2.0.0\r\n";
    flow.DownloadComplete(7, flow.paths().versionFile);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "info");
    EXPECT_EQ(dialogs.shown[0].title, "Hinweis");
    EXPECT_EQ(dialogs.shown[0].text, "Es ist keine neuere Version von Brisolo verfügbar");
    EXPECT_FALSE(state.userRequestedCheck);

    // The flag is spent: a second answer of the same kind stays silent.
    files.files[flow.paths().versionFile] = "2.0.0";
    flow.DownloadComplete(5, flow.paths().versionFile);
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(UpdateWorkflowTest, MarkupIsIgnoredSilentlyAndNothingFollows) {
    state.userRequestedCheck = true;
    state.updateStage = 1;
    // The user did ask here and still gets no message: an error page is neither a version nor
    // proof that none is newer.
    ServeVersionFile("<html><body>Not Found</body></html>");
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(timer.enabled);
    EXPECT_FALSE(files.FileExists(flow.paths().versionFile));
    EXPECT_EQ(downloads.requests.size(), 1u);
}

TEST_F(UpdateWorkflowTest, MissingVersionFileAfterCompletionIsIgnored) {
    state.userRequestedCheck = true;
    state.updateStage = 1;
    // No file was put into the fake, so there is nothing to compare. The request flag stays set,
    // and a later outcome can still be reported.
    flow.DownloadComplete(0, flow.paths().versionFile);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(state.userRequestedCheck);
}

TEST_F(UpdateWorkflowTest, NoEndsTheRun) {
    StartAutomaticCheck();
    dialogs.answers = {false};
    ServeVersionFile("2.0.1");
    EXPECT_EQ(state.updateStage, 1);
    EXPECT_FALSE(timer.enabled);
    EXPECT_EQ(downloads.requests.size(), 1u);
    EXPECT_TRUE(launcher.started.empty());
}

TEST_F(UpdateWorkflowTest, YesFetchesVerifiesStartsAndCloses) {
    StartAutomaticCheck();
    probe.reply = 0;
    for (int i = 0; i < 4; ++i) flow.mupdaten();  // a few unanswered probes first
    dialogs.answers = {true};
    ServeVersionFile("2.1.0");
    EXPECT_EQ(state.updateStage, 2);
    // Four silent probes and the one that answered make five attempts. The count of 1 shows that
    // Yes starts it afresh, at 1 and not at 0, so the second stage has one attempt fewer before
    // the limit.
    EXPECT_EQ(flow.updateAttempts(), 1);
    // The timer had been switched off for the version download, and Yes turns it on again; its
    // next tick is what fetches the updater.
    EXPECT_TRUE(timer.enabled);
    EXPECT_EQ(timer.interval, 1000);

    ServeUpdater(kSignature);
    EXPECT_FALSE(timer.enabled);
    // The last request is the signature, so the one before it is the updater.
    EXPECT_EQ(downloads.requests[downloads.requests.size() - 2].maxBytes, kMaxUpdaterBytes);
    // The bytes that passed the check run, from the one read, in the data folder.
    EXPECT_EQ(launcher.started, std::vector<std::string>{kUpdater});
    EXPECT_EQ(launcher.folders, std::vector<std::string>{"/data"});
    EXPECT_EQ(files.privateReads, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(dialogs.shown.size(), 1u) << "only the question was shown";
}

TEST_F(UpdateWorkflowTest, AttemptGoesOnWhenTheProbeAnswers) {
    StartAutomaticCheck();
    // Makes the fake keep the echo open until Answer() is called, as a real probe would while
    // waiting.
    probe.holding = true;
    flow.mupdaten();
    EXPECT_TRUE(flow.probing());
    EXPECT_EQ(flow.updateAttempts(), 0);
    EXPECT_TRUE(timer.enabled);
    flow.mupdaten();  // a tick or the check button while the echo is out
    EXPECT_EQ(probe.hosts.size(), 1u) << "one echo at a time";

    probe.Answer(0);
    // An attempt counts when its probe is answered, not when it is sent, even if the answer is 0.
    EXPECT_EQ(flow.updateAttempts(), 1);
    EXPECT_TRUE(downloads.requests.empty());
    EXPECT_TRUE(timer.enabled);

    flow.mupdaten();
    probe.Answer(12);
    EXPECT_FALSE(flow.probing());
    EXPECT_EQ(flow.updateAttempts(), 2);
    ASSERT_EQ(downloads.requests.size(), 1u);
    EXPECT_EQ(downloads.requests[0].saveFile, flow.paths().versionFile);
    EXPECT_FALSE(timer.enabled);
}

TEST_F(UpdateWorkflowTest, WithoutAValidKeyYesDownloadsNothingAndOpensTheInfoPage) {
    // 0102 is proper hex but gives 2 bytes where 32 are needed, so it fails on length alone.
    for (const char* key : {"", "not a key", "0102"}) {
        SCOPED_TRACE(key);
        AppState s;
        s.updateStage = 1;
        s.userRequestedCheck = true;
        MemorySettingsStore st;
        st.Write(keys::kEinstellung, keys::kUpdateHost, "127.0.0.1:8123");
        st.Write(keys::kEinstellung, keys::kUpdateKey, key);
        FakeDialogs d;
        d.answers = {true};
        FakeDownloads dl;
        FakeTimer t;
        int opened = 0;
        UpdateWorkflow w(s, st, {probe, dl, t, d, files, verifier, launcher, {}, [&] { ++opened; }},
                         "/data");
        probe.reply = 3;
        w.mupdaten();
        files.files["/data/brisolo.ver"] = "2.0.1";
        w.DownloadComplete(5, "/data/brisolo.ver");
        ASSERT_EQ(d.shown.size(), 2u);
        EXPECT_EQ(d.shown[0].kind, "ask");
        EXPECT_EQ(d.shown[1].kind, "info");
        EXPECT_EQ(d.shown[1].title, update_texts::kManualUpdateTitle);
        EXPECT_EQ(d.shown[1].text, update_texts::kManualUpdateText);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(dl.requests.size(), 1u) << "only the version file was fetched";
        // The key is checked right after Yes, before stage 2 begins, so no updater is fetched that
        // could not be verified.
        EXPECT_EQ(s.updateStage, 1);
        EXPECT_FALSE(t.enabled);
        EXPECT_FALSE(s.userRequestedCheck);
    }
}

TEST_F(UpdateWorkflowTest, UpdaterThatIsNotTheUsersOwnIsRefused) {
    state.updateStage = 2;
    // The signature served below is good, so ownership alone causes the refusal.
    files.notPrivate.insert(flow.paths().updaterFile);
    ServeUpdater(kSignature);
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(files.FileExists(flow.paths().updaterFile));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, update_texts::kRefusedTitle);
    EXPECT_EQ(dialogs.shown[0].text, update_texts::kRefusedNotPrivate);
}

TEST_F(UpdateWorkflowTest, OnlyAnAuthenticUpdaterStarts) {
    struct Case {
        const char* name;
        std::optional<std::string> signature;
        std::string key;
        std::string updater;
        const char* message;  // nullptr: starts
    };
    std::string flipped = kSignature;
    // Turns 0x5a into 0x5b. The length stays 64, so the signature decodes and has to fail in the
    // verifier.
    flipped[10] ^= 1;
    std::string hexSignature;
    for (unsigned char ch : kSignature) {
        static const char* digits = "0123456789abcdef";
        hexSignature += digits[ch >> 4];
        hexSignature += digits[ch & 15];
    }
    // 64 digits make 32 bytes of 0xff, a well-formed key, so the case ends with the bad-signature
    // message and not with the no-key one.
    const std::string otherKey(64, 'f');
    const Case cases[] = {
        {"valid", kSignature, kKeyHex, kUpdater, nullptr},
        {"valid, signature as hex text", hexSignature + "\n", kKeyHex, kUpdater, nullptr},
        {"wrong key", kSignature, otherKey, kUpdater, update_texts::kRefusedBadSignature},
        {"altered file", kSignature, kKeyHex, kUpdater + "rm -rf ~\n",
         update_texts::kRefusedBadSignature},
        {"altered signature", flipped, kKeyHex, kUpdater, update_texts::kRefusedBadSignature},
        {"signature of the wrong size", kSignature.substr(1), kKeyHex, kUpdater,
         update_texts::kRefusedBadSignature},
        {"signature not fetched", std::nullopt, kKeyHex, kUpdater, update_texts::kNotFetched},
        {"no key set", kSignature, "", kUpdater, update_texts::kRefusedNoKey},
        {"unreadable key", kSignature, "not a key", kUpdater, update_texts::kRefusedNoKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState s;
        // Starting at 2 skips the question and with it the key check after Yes, so the cases
        // without a usable key reach the later check on the downloaded updater.
        s.updateStage = 2;
        s.userRequestedCheck = true;
        MemorySettingsStore st;
        st.Write(keys::kEinstellung, keys::kUpdateHost, "127.0.0.1:8123");
        st.Write(keys::kEinstellung, keys::kUpdateKey, c.key);
        FakeFiles f;
        FakeDialogs d;
        FakeLauncher l;
        FakeDownloads dl;
        int closed = 0;
        UpdateWorkflow w(s, st, {probe, dl, timer, d, f, verifier, l, [&] { ++closed; }, {}},
                         "/data");
        probe.reply = 1;
        w.mupdaten();
        f.files["/data/brupd.exe"] = c.updater;
        // The size passed is 1, not the file's length. The valid cases still start, so the bytes
        // are taken from the file and not cut to this number.
        w.DownloadComplete(1, "/data/brupd.exe");
        if (c.signature) {
            f.files["/data/brupd.exe.sig"] = *c.signature;
            w.DownloadComplete(1, "/data/brupd.exe.sig");
        } else {
            w.DownloadError("/data/brupd.exe.sig");
            w.DownloadComplete(0, "/data/brupd.exe.sig");
        }
        if (!c.message) {
            EXPECT_EQ(l.started.size(), 1u);
            EXPECT_EQ(closed, 1);
            EXPECT_TRUE(d.shown.empty());
            continue;
        }
        EXPECT_TRUE(l.started.empty());
        EXPECT_EQ(closed, 0);
        EXPECT_FALSE(f.FileExists("/data/brupd.exe")) << "a refused updater is deleted";
        EXPECT_FALSE(f.FileExists("/data/brupd.exe.sig"));
        ASSERT_EQ(d.shown.size(), 1u) << "one plain refusal, no second message";
        EXPECT_EQ(d.shown[0].kind, "warn");
        EXPECT_EQ(d.shown[0].title, update_texts::kRefusedTitle);
        EXPECT_EQ(d.shown[0].text, c.message);
    }
}

TEST_F(UpdateWorkflowTest, WithoutTheSignatureLibraryTheRefusalNamesIt) {
    state.updateStage = 2;
    verifier.missingLibrary = "libsodium.so.23";
    ServeUpdater(kSignature);
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_FALSE(files.FileExists("/data/brupd.exe"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text,
              "Die Echtheit des Update-Programms lässt sich nicht prüfen: Die Programmbibliothek "
              "„libsodium.so.23“ fehlt oder lässt sich nicht laden. Das Update-Programm wurde "
              "gelöscht und nicht gestartet.");
}

TEST_F(UpdateWorkflowTest, UpdaterThatDoesNotStartKeepsTheProgramOpen) {
    state.updateStage = 2;
    launcher.succeeds = false;
    ServeUpdater(kSignature);
    // The fake records the try although it fails, so 1 means that the start was attempted.
    EXPECT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(closes, 0);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, update_texts::kStartFailed);
}

TEST_F(UpdateWorkflowTest, FailedUpdaterTransferAfterYesIsToldAndFetchesNoSignature) {
    state.updateStage = 2;
    probe.reply = 1;
    flow.mupdaten();
    flow.DownloadError(flow.paths().updaterFile);
    flow.DownloadComplete(0, flow.paths().updaterFile);
    EXPECT_EQ(downloads.requests.size(), 1u);
    EXPECT_TRUE(launcher.started.empty());
    ASSERT_EQ(dialogs.shown.size(), 1u) << "the automatic check's Yes is not silent";
    EXPECT_EQ(dialogs.shown[0].kind, "warn");
    EXPECT_EQ(dialogs.shown[0].text, update_texts::kNotFetched);
    EXPECT_EQ(closes, 0);
}

TEST_F(UpdateWorkflowTest, ServerThatStopsAnsweringAfterYesIsTold) {
    StartAutomaticCheck();
    dialogs.answers = {true};
    ServeVersionFile("2.0.1");
    ASSERT_EQ(state.updateStage, 2);
    probe.reply = 0;
    // The answered version check left the count at 1. With a limit of 20 this loop makes attempts
    // 2 to 19, and the single call after it is the 20th, which gives up.
    for (int attempt = 2; attempt < kAttemptLimit; ++attempt) flow.mupdaten();
    EXPECT_TRUE(timer.enabled);
    EXPECT_EQ(dialogs.shown.size(), 1u);
    flow.mupdaten();
    EXPECT_FALSE(timer.enabled);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].text, update_texts::kNotFetched);
    EXPECT_EQ(downloads.requests.size(), 1u);
}

TEST_F(UpdateWorkflowTest, TwentiethAttemptStopsTheTimerSilently) {
    StartAutomaticCheck();
    probe.reply = 0;
    for (int i = 1; i <= 19; ++i) {
        flow.mupdaten();
        ASSERT_TRUE(timer.enabled) << "attempt " << i;
    }
    probe.reply = 4;  // the 20th attempt does not use its probe result
    flow.mupdaten();
    EXPECT_FALSE(timer.enabled);
    EXPECT_EQ(probe.hosts.size(), 20u);
    EXPECT_TRUE(downloads.requests.empty());
    EXPECT_TRUE(dialogs.shown.empty());

    // Later attempts, from the update window, are not limited again.
    flow.CheckNow();
    // Reaching the limit does not reset the count. Attempt 21 uses the reply of 4 as usual, so the
    // limit acts on the 20th attempt alone.
    EXPECT_EQ(flow.updateAttempts(), 21);
    EXPECT_EQ(downloads.requests.size(), 1u);
}

TEST_F(UpdateWorkflowTest, ManualCheckWhileUnreachableSaysSoOnce) {
    // The automatic check is off: stage 0 and no timer, as the load sequence leaves them.
    probe.reply = 0;
    flow.CheckNow();
    EXPECT_EQ(probe.hosts.size(), 1u);
    EXPECT_TRUE(downloads.requests.empty());
    // A failed manual check starts no retries of its own.
    EXPECT_FALSE(timer.enabled);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "info");
    EXPECT_EQ(dialogs.shown[0].title, "Server nicht erreichbar");
    EXPECT_EQ(dialogs.shown[0].text, "Bitte versuchen Sie es später noch einmal");
    EXPECT_FALSE(state.userRequestedCheck);
}

TEST_F(UpdateWorkflowTest, TimerRetriesStaySilentAroundAManualCheck) {
    StartAutomaticCheck();
    probe.reply = 0;
    for (int i = 1; i <= 18; ++i) flow.mupdaten();
    EXPECT_TRUE(dialogs.shown.empty()) << "automatic attempts say nothing";
    flow.CheckNow();  // the 19th attempt, asked for by the user
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(timer.enabled) << "the automatic retries go on";

    // The 20th attempt ends the retries, yet a user who asked for it gets the answer.
    flow.CheckNow();
    EXPECT_FALSE(timer.enabled);
    EXPECT_EQ(dialogs.shown.size(), 2u);
    probe.reply = 9;
    flow.CheckNow();
    EXPECT_EQ(downloads.requests.size(), 1u);
    // The server answers now but its file has not come in, so there is nothing to tell yet.
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(UpdateWorkflowTest, DownloadErrorIsReportedOnlyToTheUserWhoAsked) {
    for (bool asked : {false, true}) {
        AppState s;
        s.updateStage = 1;
        s.userRequestedCheck = asked;
        FakeDialogs d;
        UpdateWorkflow w(s, store, {probe, downloads, timer, d, files, verifier, launcher, {}, {}},
                         "/data");
        // Error, completion and a second error stand for one failure. Whichever call reports first
        // clears the flag, and the rest find it cleared.
        w.DownloadError("/data/brisolo.ver");
        w.DownloadComplete(0, "/data/brisolo.ver");
        w.DownloadError("/data/brisolo.ver");
        if (!asked) {
            EXPECT_TRUE(d.shown.empty());
            continue;
        }
        ASSERT_EQ(d.shown.size(), 1u) << "reported once";
        EXPECT_EQ(d.shown[0].kind, "info");
        EXPECT_EQ(d.shown[0].title, "Server nicht erreichbar");
        EXPECT_EQ(d.shown[0].text, "Bitte versuchen Sie es später noch einmal");
        EXPECT_FALSE(s.userRequestedCheck);
    }
}

}  // namespace
}  // namespace brisolo
