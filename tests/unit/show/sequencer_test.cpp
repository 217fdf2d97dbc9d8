#include <gtest/gtest.h>

#include "support/fake_stage.h"

namespace brisolo::testing {
namespace {

// The indices matter to the tests below: question pictures are at 0 and 4, answers at 2 and 5,
// combined pictures at 3 and 7. The .wav and .mp3 entries take up positions too, and the picture
// search has to pass over them.
const std::vector<std::string> kExampleList = {
    "000001__Frage.jpg", "000001__Frage.wav",  "000001_Antwort.jpg", "000001_Beidseitig.jpg",
    "000002__Frage.jpg", "000002_Antwort.jpg", "000002_Antwort.mp3", "000002_Beidseitig.jpg"};

struct Row {
    const char* shown;
    const char* sound;  // "" for none played
    // One more than the index of the picture last found by searching, so it is where the next
    // search begins: the question at index 4 leaves 5. Showing a partner does not move it.
    int32_t positionAfter;
    bool pendingAfter;
    const char* partnerAfter;
};

// Runs the opening and then one tick per further row, checking the state after each.
void ExpectRows(ShowRig& rig, int mode, const std::vector<Row>& rows) {
    rig.stage.folder = kExampleList;
    rig.seq.Open(rig.Opening(mode));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        if (i > 0) {
            // Cleared before the tick so that the size check below counts this step's sounds
            // alone.
            rig.sound.played.clear();
            rig.seq.Tick();
        }
        const Row& r = rows[i];
        EXPECT_EQ(rig.stage.picture2Name, r.shown);
        if (*r.sound) {
            ASSERT_EQ(rig.sound.played.size(), 1u);
            EXPECT_EQ(rig.sound.played[0], r.sound);
        } else {
            EXPECT_TRUE(rig.sound.played.empty());
        }
        EXPECT_EQ(rig.seq.run().listPosition, r.positionAfter);
        EXPECT_EQ(rig.seq.run().secondStepPending, r.pendingAfter);
        // Once the second step is done the partner name has no meaning, so rows without a pending
        // partner do not check it.
        if (r.pendingAfter) {
            EXPECT_EQ(rig.seq.run().partnerPictureName, r.partnerAfter);
        }
    }
}

TEST(ShowNextStep, WorkedExampleQuestionThenAnswer) {
    // The sound port sees every stem the sequencer wants played; which file exists is its
    // business, so "none in the list" still shows up here as a request.
    ShowRig rig;
    // The last row shows the wrap: from position 5 the search passes the entries at 5, 6 and 7,
    // none of them a question picture, and finds index 0 again.
    ExpectRows(rig, 3,
               {{"000001__Frage.jpg", "000001__Frage", 1, true, "000001_Antwort.jpg"},
                {"000001_Antwort.jpg", "000001_Antwort", 1, false, ""},
                {"000002__Frage.jpg", "000002__Frage", 5, true, "000002_Antwort.jpg"},
                {"000002_Antwort.jpg", "000002_Antwort", 5, false, ""},
                {"000001__Frage.jpg", "000001__Frage", 1, true, "000001_Antwort.jpg"}});
    // The first picture goes into both boxes; later ones only through Picture1.
    EXPECT_EQ(rig.stage.loads[0], "1:000001__Frage.jpg");
    EXPECT_EQ(rig.stage.loads[1], "2:000001__Frage.jpg");
    EXPECT_EQ(rig.stage.loads[2], "1:000001_Antwort.jpg");
    EXPECT_TRUE(rig.seq.run().showHasSounds);
    EXPECT_EQ(rig.sound.stops, 4);  // one per tick, none at the opening
}

TEST(ShowNextStep, CombinedOnlyAndAnswerThenQuestionOnTheSameList) {
    {
        ShowRig rig;
        // Combined pictures have no partner, so each tick searches anew: index 3 leaves position
        // 4, index 7 leaves 8, and 8 is the end of the list, so the third row starts over.
        ExpectRows(rig, 2,
                   {{"000001_Beidseitig.jpg", "", 4, false, ""},
                    {"000002_Beidseitig.jpg", "", 8, false, ""},
                    {"000001_Beidseitig.jpg", "", 4, false, ""}});
    }
    {
        ShowRig rig;
        // The search now looks for answers, and the question is the partner. The answer at index 2
        // leaves position 3, which stays while its question is shown although that question stands
        // at index 0.
        ExpectRows(rig, 4,
                   {{"000001_Antwort.jpg", "000001_Antwort", 3, true, "000001__Frage.jpg"},
                    {"000001__Frage.jpg", "000001__Frage", 3, false, ""},
                    {"000002_Antwort.jpg", "000002_Antwort", 6, true, "000002__Frage.jpg"}});
    }
}

TEST(ShowNextStep, RandomStartIndexDecidesTheCard) {
    // u = (i + 0.5) / 8 draws start index i of the eight-entry list.
    const char* expected[8] = {"000001__Frage.jpg", "000002__Frage.jpg", "000002__Frage.jpg",
                               "000002__Frage.jpg", "000002__Frage.jpg", "000001__Frage.jpg",
                               "000001__Frage.jpg", "000001__Frage.jpg"};
    // The drawn index is where the search starts, not the card itself. For start 5, u = 5.5 / 8 =
    // 0.6875 gives index 5; entries 5 to 7 are no question pictures, so the search wraps to index
    // 0. Starts 1 to 4 all run into index 4.
    for (int start = 0; start < 8; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        ShowRig rig;
        rig.stage.folder = kExampleList;
        rig.random.values = {(start + 0.5) / 8};
        ShowOpening o = rig.Opening(0);
        o.randomOrder = true;
        rig.seq.Open(o);
        EXPECT_EQ(rig.stage.picture2Name, expected[start]);
        EXPECT_EQ(rig.random.seeds, 1);
        EXPECT_EQ(rig.random.seed, 123456789u);
    }
}

TEST(ShowNextStep, RandomTwoStepModeDrawsOnlyForTheFirstPicture) {
    ShowRig rig;
    rig.stage.folder = kExampleList;
    // 0.6 * 8 = 4.8 and 0.1 * 8 = 0.8, both rounded down.
    rig.random.values = {0.6, 0.1};  // index 4, then index 0
    ShowOpening o = rig.Opening(3);
    o.randomOrder = true;
    rig.seq.Open(o);
    EXPECT_EQ(rig.stage.picture2Name, "000002__Frage.jpg");
    rig.seq.Tick();
    EXPECT_EQ(rig.stage.picture2Name, "000002_Antwort.jpg");
    // The partner step must leave the second number unused. Had it drawn one, the answer could
    // belong to another card.
    EXPECT_EQ(rig.random.values.size(), 1u);
    rig.seq.Tick();
    EXPECT_EQ(rig.stage.picture2Name, "000001__Frage.jpg");
}

TEST(ShowNextStep, MissingPartnerKeepsTheQuestionOnScreen) {
    // Exact names: an answer stored as ".JPG" is no partner for "000001_Antwort.jpg",
    // although the search itself takes an upper-case question picture.
    for (const char* answer : {"", "000001_Antwort.JPG"}) {
        SCOPED_TRACE(answer);
        ShowRig rig;
        rig.stage.folder = {"000001__Frage.JPG"};
        if (*answer) rig.stage.folder.push_back(answer);
        rig.seq.Open(rig.Opening(3));
        ASSERT_EQ(rig.stage.picture2Name, "000001__Frage.JPG");
        const size_t loadsAfterOpening = rig.stage.loads.size();
        // The partner stays pending, so each tick tries the same name again and none moves on to
        // another card.
        for (int tick = 0; tick < 3; ++tick) rig.seq.Tick();
        EXPECT_EQ(rig.stage.picture2Name, "000001__Frage.JPG");
        EXPECT_EQ(rig.stage.loads.size(), loadsAfterOpening);
        EXPECT_TRUE(rig.seq.run().secondStepPending);
        EXPECT_EQ(rig.seq.run().partnerPictureName, "000001_Antwort.jpg");
    }
}

// With one entry the position after each step is 1, already the end of the list, so each search
// has to wrap to index 0 and load the same picture again.
TEST(ShowNextStep, SingleQuestionWrapsEveryStep) {
    ShowRig rig;
    rig.stage.folder = {"000001__Frage.jpg"};
    rig.seq.Open(rig.Opening(0));
    for (int tick = 0; tick < 3; ++tick) {
        rig.seq.Tick();
        EXPECT_EQ(rig.stage.loads.back(), "1:000001__Frage.jpg");
        EXPECT_EQ(rig.seq.run().listPosition, 1);
    }
    // Without sound files in the folder the sequencer neither asks for a sound nor stops one,
    // unlike the example list, where each tick brings a stop.
    EXPECT_TRUE(rig.sound.played.empty());  // no sound file in the list
    EXPECT_EQ(rig.sound.stops, 0);
}

TEST(ShowNextStep, TheStageHearsWhatEachStepWillLoad) {
    // The example list and a question whose answer is missing, in every mode and order.
    std::vector<std::string> list = kExampleList;
    list.push_back("000003__Frage.jpg");
    // The fourth draw lands on the question without its answer.
    const std::vector<double> draws = {0.3,  0.6, 0.1,  0.95, 0.5,  0.2,  0.7,  0.0,  0.45, 0.8,
                                       0.15, 0.9, 0.35, 0.55, 0.05, 0.65, 0.25, 0.75, 0.4,  0.99};
    for (const bool random : {false, true})
        for (int mode = 0; mode < kDisplayModeCount; ++mode) {
            SCOPED_TRACE("mode " + std::to_string(mode) + (random ? " random" : " in order"));
            ShowRig rig;
            rig.stage.folder = list;
            rig.random.values.assign(draws.begin(), draws.end());
            ShowOpening o = rig.Opening(mode);
            o.randomOrder = random;
            rig.seq.Open(o);
            int heard = 0;
            for (int tick = 0; tick < 12; ++tick) {
                SCOPED_TRACE("tick " + std::to_string(tick));
                ASSERT_LE(rig.stage.expected.size(), size_t(tick + 1));
                const bool announced = rig.stage.expected.size() == size_t(tick + 1);
                const std::string expected = announced ? rig.stage.expected.back() : "";
                rig.stage.expected.resize(size_t(tick + 1));
                const size_t before = rig.stage.loads.size();
                rig.seq.Tick();
                const bool loaded = rig.stage.loads.size() > before;
                EXPECT_EQ(loaded, announced);
                if (loaded && announced) {
                    EXPECT_EQ(rig.stage.loads[before], "1:" + expected);
                    ++heard;
                }
            }
            EXPECT_GT(heard, 0);
        }
}

// An empty folder is settled before any search, hence no yield. Ending must happen once: the later
// tick may not call it again.
TEST(ShowNextStep, EmptyListEndsTheShow) {
    ShowRig rig;
    rig.seq.Open(rig.Opening(0));
    EXPECT_EQ(rig.stage.endShowCalls, 1);
    EXPECT_TRUE(rig.stage.loads.empty());
    EXPECT_EQ(rig.stage.yields, 0);
    rig.seq.Tick();  // a tick after the end does nothing more
    EXPECT_EQ(rig.stage.endShowCalls, 1);
}

// Yielding lets waiting events run while a long list is searched. The end of the show therefore
// has to be looked at again after each yield, before anything is loaded.
TEST(ShowNextStep, YieldsBeforeEveryTestAndStopsWhenTheShowEnds) {
    ShowRig rig;
    rig.stage.folder = kExampleList;
    rig.seq.Open(rig.Opening(1));  // the first answer is at index 2: three tests
    EXPECT_EQ(rig.stage.yields, 3);

    ShowRig ended;
    ended.stage.folder = kExampleList;
    ended.stage.onYield = [&](int n) {
        if (n == 2) ended.stage.ended = true;  // Esc handled during the search
    };
    ended.seq.Open(ended.Opening(1));
    EXPECT_TRUE(ended.stage.loads.empty());
    // The search stops at the second yield instead of going on to the answer at the third test.
    EXPECT_EQ(ended.stage.yields, 2);
}

TEST(ShowNextStep, FullPassWithoutTheWantedKindLeavesTheScreen) {
    ShowRig rig;
    rig.stage.folder = kExampleList;
    rig.seq.Open(rig.Opening(0));
    // The folder loses its questions under the running show.
    rig.stage.files = {"000001_Antwort.jpg", "000001__Frage.wav", "000002_Beidseitig.jpg"};
    // Starting at 1 in a list of three, the search tests indices 1, 2 and 0 and gives up after one
    // full round. The question sound in the list does not count as a question picture.
    rig.seq.run().listPosition = 1;
    const int yieldsBefore = rig.stage.yields;
    const size_t loadsBefore = rig.stage.loads.size();
    rig.seq.Tick();
    EXPECT_EQ(rig.stage.yields - yieldsBefore, 3);
    EXPECT_EQ(rig.stage.loads.size(), loadsBefore);
    EXPECT_EQ(rig.stage.picture2Name, "000001__Frage.jpg");
    // Finding nothing is not the same as an empty list: the show goes on with the old picture.
    EXPECT_EQ(rig.stage.endShowCalls, 0);
}

TEST(ShowNextStep, TickDueDuringAStepRunsAfterIt) {
    ShowRig rig;
    rig.stage.folder = kExampleList;
    rig.seq.Open(rig.Opening(0));
    int depth = 0, maxDepth = 0, nested = 0;
    // Installed after Open, so it sees the searches of the ticks only. If the inner Tick started
    // its own search at once, that search would yield inside this callback and depth would reach
    // 2.
    rig.stage.onYield = [&](int) {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        // Only the first yield sends a tick; otherwise each deferred step would ask for another
        // one without end.
        if (nested++ == 0) rig.seq.Tick();  // the timer fires inside the search
        --depth;
    };
    rig.seq.Tick();
    EXPECT_EQ(maxDepth, 1);
    // Both ticks ran, one after the other: card 2, then card 1 again.
    EXPECT_EQ(rig.stage.loads.back(), "1:000001__Frage.jpg");
    EXPECT_EQ(rig.stage.loads[rig.stage.loads.size() - 2], "1:000002__Frage.jpg");
}

TEST(ShowNextStep, TickDueDuringTheOpeningStepRunsAfterIt) {
    ShowRig rig;
    rig.stage.folder = kExampleList;
    bool inStep = false, nested = false;
    rig.stage.onYield = [&](int n) {
        // A yield that arrives while the inner Tick has not yet returned means that its step ran
        // inside the opening's step.
        if (inStep) nested = true;
        if (n == 1) {
            inStep = true;
            rig.seq.Tick();
            inStep = false;
        }
    };
    rig.seq.Open(rig.Opening(0));
    EXPECT_FALSE(nested);
    // The opening showed card 1; the deferred tick then showed card 2.
    EXPECT_EQ(rig.stage.loads,
              (std::vector<std::string>{"1:000001__Frage.jpg", "2:000001__Frage.jpg",
                                        "1:000002__Frage.jpg"}));
    // The deferred tick must count as a later step. As a first slide it would have loaded the
    // picture into both boxes, and the list above would have a fourth entry.
    EXPECT_FALSE(rig.seq.run().firstSlide);
}

TEST(ShowNextStep, TheFirstStepRevealsNothingAndLeavesThePictureWhereItsStepWould) {
    for (int mode = 0; mode < kDisplayModeCount; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        // The same opening without reveals says where the first step leaves the picture.
        ShowRig plain;
        plain.stage.folder = kExampleList;
        plain.app.transitionsEnabled = false;
        plain.seq.Open(plain.Opening(mode));

        ShowRig rig;
        rig.stage.folder = kExampleList;
        rig.app.transitionsEnabled = true;
        rig.seq.Open(rig.Opening(mode));
        EXPECT_TRUE(rig.reveal.calls.empty());
        EXPECT_EQ(rig.stage.picture2Name, plain.stage.picture2Name);
        ASSERT_FALSE(rig.stage.placements.empty());
        const Box& last = rig.stage.placements.back();
        const Box& expected = plain.stage.placements.back();
        EXPECT_EQ(last.left, expected.left);
        EXPECT_EQ(last.top, expected.top);
        EXPECT_EQ(last.width, expected.width);
        EXPECT_EQ(last.height, expected.height);
        EXPECT_EQ(rig.sound.played, plain.sound.played);
        EXPECT_EQ(rig.seq.run().listPosition, plain.seq.run().listPosition);

        // Every later step reveals as before.
        rig.seq.Tick();
        rig.seq.Tick();
        EXPECT_EQ(rig.reveal.calls.size(), 2u);
    }
}

// Shows how far a step has got when its picture cannot be loaded. The partner is already noted at
// that point, so it stays pending whatever the answer is.
TEST(ShowNextStep, FailedLoadAnswers) {
    struct Case {
        ErrorAnswer answer;
        bool goesOn;
    };
    for (Case c : {Case{ErrorAnswer::Retry, true}, Case{ErrorAnswer::Ignore, true},
                   Case{ErrorAnswer::Abort, false}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        ShowRig rig;
        rig.stage.folder = kExampleList;
        rig.app.transitionsEnabled = true;
        rig.seq.Open(rig.Opening(3));
        rig.seq.Tick();  // 000001_Antwort.jpg on screen
        // The failure is set only now, after card 1 has been shown completely, so there is a
        // previous picture for the step to fall back on.
        rig.stage.failingLoads["000002__Frage.jpg"] = errnum::kBadPicture;
        rig.dialog.answers = {c.answer};
        // The opening and the first tick have left entries of their own; without clearing, the
        // counts below would include them.
        rig.reveal.calls.clear();
        rig.sound.played.clear();
        rig.seq.Tick();
        ASSERT_EQ(rig.dialog.shown.size(), 1u);
        EXPECT_EQ(rig.dialog.shown[0], "Fehler in Form backform2 Nummer: 481");
        EXPECT_TRUE(rig.seq.run().secondStepPending);
        EXPECT_EQ(rig.seq.run().partnerPictureName, "000002_Antwort.jpg");
        if (c.goesOn) {
            // The previous picture is revealed and shown again; the step runs to its end.
            EXPECT_EQ(rig.reveal.calls.size(), 1u);
            EXPECT_EQ(rig.stage.picture2Name, "000001_Antwort.jpg");
            EXPECT_EQ(rig.sound.played, std::vector<std::string>{"000002__Frage"});
            EXPECT_EQ(rig.seq.run().listPosition, 5);
        } else {
            EXPECT_TRUE(rig.reveal.calls.empty());
            EXPECT_TRUE(rig.sound.played.empty());
            // The search has stopped at index 4, but an aborted step does not move past it. When
            // the step runs to its end the position is 5.
            EXPECT_EQ(rig.seq.run().listPosition, 4);
        }
        // Either way the next tick goes on with the card's partner.
        rig.seq.Tick();
        EXPECT_EQ(rig.stage.picture2Name, "000002_Antwort.jpg");
    }
}

// The error text names the place by the kind of step: a failed answer, question or combined
// picture as partner each has its own form name, and 53 comes from kFileNotFound.
TEST(ShowNextStep, FailedPartnerLoadUsesItsOwnLocation) {
    struct Case {
        int mode;
        const char* partner;
        const char* text;
    };
    for (Case c : {Case{3, "000001_Antwort.jpg", "Fehler in Form backform4 Nummer: 53"},
                   Case{4, "000001__Frage.jpg", "Fehler in Form backform5 Nummer: 53"},
                   Case{5, "000001_Beidseitig.jpg", "Fehler in Form backform3 Nummer: 53"}}) {
        SCOPED_TRACE(c.mode);
        ShowRig rig;
        rig.stage.folder = kExampleList;
        rig.seq.Open(rig.Opening(c.mode));
        rig.stage.failingLoads[c.partner] = errnum::kFileNotFound;
        rig.dialog.answers = {ErrorAnswer::Abort};
        rig.seq.Tick();
        ASSERT_EQ(rig.dialog.shown.size(), 1u);
        EXPECT_EQ(rig.dialog.shown[0], c.text);
        // Abort leaves the partner done with: the next tick searches the next card.
        EXPECT_FALSE(rig.seq.run().secondStepPending);
        rig.seq.Tick();
        // Skips the "1:" of the box and compares the six digits of the card number.
        EXPECT_EQ(rig.stage.loads.back().substr(2, 6), "000002");
    }
}

TEST(ShowNextStep, SoundsFollowOptionsAndUseTheirOwnReport) {
    ShowRig rig;
    rig.stage.folder = {"000001_Antwort.jpg", "000001__Frage.jpg", "000001__Frage.wav",
                        "000002__Frage.jpg"};
    // In mode 4 the answer comes first, so the opening is the step that the switched-off answer
    // sound has to silence; the question sound in the second step is still allowed.
    ShowOpening o = rig.Opening(4);
    o.answerSoundEnabled = false;
    rig.seq.Open(o);
    EXPECT_TRUE(rig.sound.played.empty());  // answer sounds off
    rig.seq.Tick();
    // The question shown as the second step is card 000001's, found by the partner's key.
    ASSERT_EQ(rig.sound.played, std::vector<std::string>{"000001__Frage"});
    // The report text belonging to the sound names the same place as a failed question picture in
    // this mode.
    EXPECT_EQ(rig.sound.reportTexts[0], "Fehler in Form backform5 Nummer: 53");
}

// Reveals need at least 3000 ms, measured after rounding: 2.9996 s becomes 3000 and keeps them,
// 2.9994 s becomes 2999 and turns them off. Without a number, or with one out of range, a message
// appears and the show goes on at 10000 ms.
TEST(ShowOpening, IntervalAndReveals) {
    struct Case {
        std::optional<double> seconds;
        int32_t interval;
        bool revealsAfter;
        const char* message;  // "" when none
    };
    const Case cases[] = {
        {0.1, 100, false, ""},
        {3, 3000, true, ""},
        {2.9996, 3000, true, ""},
        {2.9994, 2999, false, ""},
        {60, 60000, true, ""},
        {0.0025, 2, false, ""},  // 2.5 ms: halves to the even neighbour
        {std::nullopt, 10000, true, "Fehler in Form backform1 Nummer: 13"},
        {70, 10000, true, "Fehler in Form backform1 Nummer: 380"},
        {-1, 10000, true, "Fehler in Form backform1 Nummer: 380"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds ? std::to_string(*c.seconds) : "no number");
        ShowRig rig;
        rig.stage.folder = kExampleList;
        // Switched on beforehand, so that a false afterwards can only come from the opening.
        rig.app.transitionsEnabled = true;
        ShowOpening o = rig.Opening(0);
        o.intervalSeconds = c.seconds;
        o.backgroundColor = 0x123456;
        rig.seq.Open(o);
        EXPECT_EQ(rig.seq.timerIntervalMs(), c.interval);
        EXPECT_EQ(rig.app.transitionsEnabled, c.revealsAfter);
        EXPECT_EQ(rig.stage.background, 0x123456u);
        EXPECT_TRUE(rig.stage.timerEnabled);
        EXPECT_EQ(rig.stage.picture2Name, "000001__Frage.jpg");
        // The interval set on the stage's timer is compared only when no message appeared; with a
        // message, timerIntervalMs() alone is checked.
        if (*c.message) {
            ASSERT_EQ(rig.dialog.shown.size(), 1u);
            EXPECT_EQ(rig.dialog.shown[0], c.message);
        } else {
            EXPECT_TRUE(rig.dialog.shown.empty());
            EXPECT_EQ(rig.stage.timerInterval, c.interval);
        }
    }
}

TEST(ShowOpening, AbortOnABadIntervalShowsOnlyTheBackground) {
    ShowRig rig;
    rig.stage.folder = kExampleList;
    // Abort is the one answer that keeps the show from starting: the timer stays off and no
    // picture is loaded, whereas the message rows above go on with the default interval.
    rig.dialog.answers = {ErrorAnswer::Abort};
    ShowOpening o = rig.Opening(0);
    o.intervalSeconds.reset();
    rig.seq.Open(o);
    EXPECT_FALSE(rig.stage.timerEnabled);
    EXPECT_TRUE(rig.stage.loads.empty());
}

TEST(ShowOpening, ModeSoundsAndAFreshState) {
    ShowRig rig;
    rig.stage.folder = {"000001__Frage.WAV", "000001__Frage.jpg"};
    ShowOpening o;  // no display mode ticked: questions only
    o.intervalSeconds = 10;
    // With buttons 4 and 6 both set, the display mode comes out as that of button 4.
    o.modeButtons[4] = o.modeButtons[6] = true;
    rig.seq.Open(o);
    EXPECT_EQ(rig.seq.options().displayMode, DisplayMode::AnswerThenQuestion);
    // The only sound file ends in .WAV, so the test for sounds has to ignore case.
    EXPECT_TRUE(rig.seq.run().showHasSounds);

    // Leftovers as from an earlier show. If Open kept them, the pending flag would send the first
    // step to a partner instead of a search, and 7 lies beyond the two entries of the folder.
    rig.seq.run().listPosition = 7;
    rig.seq.run().secondStepPending = true;
    ShowOpening none;
    none.intervalSeconds = 10;
    rig.seq.Open(none);
    EXPECT_EQ(rig.seq.options().displayMode, DisplayMode::QuestionOnly);
    EXPECT_EQ(rig.stage.picture2Name, "000001__Frage.jpg");
    // The picture is at index 1, after the sound file, so a search from the start of the list ends
    // at 2.
    EXPECT_EQ(rig.seq.run().listPosition, 2);
    EXPECT_FALSE(rig.seq.run().secondStepPending);
}

}  // namespace
}  // namespace brisolo::testing
