#include <gtest/gtest.h>

#include "deck/deck_texts.h"
#include "deck/show_start.h"
#include "show/show_rules.h"
#include "support/fake_stage.h"

namespace brisolo::testing {
namespace {

// The size comes from the first box and the result goes into both. For 1024 by 768 the margins are
// (1280 - 1024) / 2 = 128 and (1024 - 768) / 2 = 128 pixels, or 1920 twips. For 1920 by 1200 they
// turn negative: -320 and -88 pixels, or -4800 and -1320 twips.
TEST(CenterPictureArea, CentresBothBoxesOnTheScreen) {
    struct Case {
        int w, h;
        Box expected;
    };
    const Case cases[] = {
        {1024, 768, {1920, 1920, 15360, 11520}},
        {1920, 1200, {-4800, -1320, 28800, 18000}},  // larger: centre stays visible
    };
    for (const Case& c : cases) {
        Box p1{0, 0, c.w * 15.0, c.h * 15.0};
        // Unrelated numbers, so this box must take over both position and size.
        Box p2{100, 200, 300, 400};
        CenterPictureArea(p1, p2, 1280 * 15.0, 1024 * 15.0);
        EXPECT_EQ(p2, c.expected);
        EXPECT_EQ(p1, c.expected);
    }
}

TEST(SlidePlacement, LaterPicturesKeepTheFirstPicturesCornerInModeThree) {
    ShowRig rig;
    rig.stage.folder = {"000001__Frage.jpg", "000001_Antwort.jpg"};
    rig.stage.sizes = {{"000001__Frage.jpg", {800, 600}}, {"000001_Antwort.jpg", {640, 480}}};
    rig.seq.Open(rig.Opening(3));
    const Box question{(1280 - 800) / 2 * 15.0, (1024 - 600) / 2 * 15.0, 800 * 15.0, 600 * 15.0};
    EXPECT_EQ(rig.seq.picture2(), question);
    EXPECT_EQ(rig.stage.placements.back(), question);
    rig.seq.Tick();
    // Only the size changes. Centring the 640 by 480 answer by itself would have put its corner at
    // 320, 272 pixels instead of 240, 212.
    EXPECT_EQ(rig.seq.picture2(), (Box{question.left, question.top, 640 * 15.0, 480 * 15.0}));
}

TEST(SlidePlacement, AnswerThenQuestionCentresEveryAnswer) {
    ShowRig rig;
    rig.stage.folder = {"000001_Antwort.jpg", "000001__Frage.jpg", "000002_Antwort.jpg"};
    // The first answer has no entry here; the left edge expected for it below, 600 pixels, follows
    // from a width of 80.
    rig.stage.sizes = {{"000001__Frage.jpg", {400, 300}}, {"000002_Antwort.jpg", {640, 480}}};
    rig.seq.Open(rig.Opening(4));
    rig.seq.Tick();  // the question keeps the answer's corner
    EXPECT_EQ(rig.seq.picture2().left, (1280 - 80) / 2 * 15.0);
    rig.seq.Tick();
    // A new card starts here, so its answer is centred afresh: (1280 - 640) / 2 = 320 and (1024 -
    // 480) / 2 = 272.
    EXPECT_EQ(rig.seq.picture2(), (Box{320 * 15.0, 272 * 15.0, 640 * 15.0, 480 * 15.0}));
}

TEST(SlidePlacement, QuestionThenCombinedWithReveals) {
    ShowRig rig;
    rig.app.transitionsEnabled = true;
    rig.app.transitionKind = static_cast<int16_t>(TransitionKind::Circle);
    rig.stage.folder = {"000001__Frage.jpg", "000001_Beidseitig.jpg", "000002__Frage.jpg"};
    rig.stage.sizes = {{"000001__Frage.jpg", {640, 480}},
                       {"000001_Beidseitig.jpg", {1280, 480}},
                       {"000002__Frage.jpg", {320, 240}}};
    rig.seq.Open(rig.Opening(5));
    const Box centred{320 * 15.0, 272 * 15.0, 640 * 15.0, 480 * 15.0};
    EXPECT_EQ(rig.seq.picture2(), centred);
    EXPECT_TRUE(rig.reveal.calls.empty());  // the first picture is in place at once

    rig.seq.Tick();  // the combined picture slides left from the question's corner
    ASSERT_EQ(rig.reveal.calls.size(), 1u);
    const RevealCall combined = rig.reveal.calls[0];
    EXPECT_TRUE(combined.outward);
    EXPECT_EQ(std::make_pair(combined.leftStep, combined.widthStep), std::make_pair(40, 0));
    EXPECT_EQ(std::make_pair(combined.width, combined.height), std::make_pair(1280, 480));
    // It slides until it stands centred and no further: 40 twips for each of its
    // 480 / 4 + 1 steps would take it 40 twips past the screen's left edge.
    EXPECT_EQ(rig.seq.picture2(), (Box{0.0, centred.top, 1280 * 15.0, 480 * 15.0}));

    rig.seq.Tick();  // the next question is centred again
    ASSERT_EQ(rig.reveal.calls.size(), 2u);
    // The chosen "Kreis" is not used: the growing rectangle narrows the box and shows the
    // size of the picture on screen, the combined one.
    const RevealCall question = rig.reveal.calls[1];
    EXPECT_TRUE(question.outward);
    EXPECT_EQ(std::make_pair(question.leftStep, question.widthStep), std::make_pair(-40, 80));
    EXPECT_EQ(std::make_pair(question.width, question.height), std::make_pair(1280, 480));
    EXPECT_EQ(std::make_pair(question.budgetMs, question.limitMs), std::make_pair(1000, 2000));
    EXPECT_EQ(rig.seq.picture2(), (Box{480 * 15.0, 392 * 15.0, 320 * 15.0, 240 * 15.0}));
}

// The shipped decks' combined pictures are as large as their questions: sliding them left
// by half a question's width would leave a third of them off the screen for a whole step.
TEST(SlidePlacement, CombinedPictureOfTheQuestionsSizeStaysInItsPlace) {
    ShowRig rig;
    rig.app.transitionsEnabled = true;
    rig.stage.folder = {"000001__Frage.jpg", "000001_Beidseitig.jpg"};
    rig.stage.sizes = {{"000001__Frage.jpg", {800, 600}}, {"000001_Beidseitig.jpg", {800, 600}}};
    rig.seq.Open(rig.Opening(5));
    const Box centred{240 * 15.0, 212 * 15.0, 800 * 15.0, 600 * 15.0};
    EXPECT_EQ(rig.seq.picture2(), centred);
    rig.seq.Tick();
    ASSERT_EQ(rig.reveal.calls.size(), 1u);
    EXPECT_EQ(rig.seq.picture2(), centred);
}

TEST(SlidePlacement, CombinedWithoutRevealsStartsAtTheQuestionsLeftEdge) {
    ShowRig rig;
    rig.stage.folder = {"000001_Antwort.jpg", "000001_Beidseitig.jpg"};
    rig.stage.sizes = {{"000001_Antwort.jpg", {640, 480}}, {"000001_Beidseitig.jpg", {1280, 480}}};
    // Mode 6 shows the answer and then the combined picture. With no reveal to slide it, the
    // combined picture keeps the answer's corner at 320 pixels, unlike the slide to 0 in the mode
    // 5 test with reveals.
    rig.seq.Open(rig.Opening(6));
    rig.seq.Tick();
    EXPECT_EQ(rig.seq.picture2(), (Box{320 * 15.0, 272 * 15.0, 1280 * 15.0, 480 * 15.0}));
    EXPECT_TRUE(rig.reveal.calls.empty());
    EXPECT_TRUE(rig.sound.played.empty());  // combined pictures have no sound
}

TEST(SlidePlacement, NarrowingStopsAtZeroWidth) {
    // A 4:3 picture narrows by 80 twips for each of its 193 steps: more than its width.
    ShowRig rig;
    rig.app.transitionsEnabled = true;
    rig.stage.screenWidthPx = 1024;
    rig.stage.screenHeightPx = 768;
    rig.stage.folder = {"000001__Frage.jpg", "000001_Beidseitig.jpg"};
    rig.stage.sizes = {{"000001__Frage.jpg", {1024, 768}}, {"000001_Beidseitig.jpg", {1024, 768}}};
    rig.seq.Open(rig.Opening(5));
    rig.seq.Tick();  // the combined picture
    rig.stage.placements.clear();
    rig.seq.Tick();  // the question again, revealed
    ASSERT_EQ(rig.reveal.calls.size(), 2u);
    double smallest = 1e9;
    for (const Box& b : rig.stage.placements) smallest = std::min(smallest, b.width);
    EXPECT_EQ(smallest, 0.0);
    EXPECT_TRUE(rig.dialog.shown.empty());
    EXPECT_EQ(rig.seq.picture2(), (Box{0, 0, 15360, 11520}));  // centred again afterwards
}

TEST(SlidePlacement, FailingDirectRevealIsReportedAndIgnoreGoesOn) {
    for (ErrorAnswer answer : {ErrorAnswer::Ignore, ErrorAnswer::Abort}) {
        ShowRig rig;
        rig.app.transitionsEnabled = true;
        rig.stage.folder = {"000001__Frage.jpg", "000001_Beidseitig.jpg"};
        rig.seq.Open(rig.Opening(5));
        rig.seq.Tick();  // the combined picture
        rig.reveal.throwFromOutward = errnum::kInvalidValue;
        rig.dialog.answers = {answer};
        rig.seq.Tick();  // the question again
        EXPECT_EQ(rig.dialog.shown.at(0), "Fehler in Form backform2 Nummer: 380");
        // Ignore goes on with centring and the display; Abort leaves the step at once.
        EXPECT_EQ(rig.seq.run().listPosition, answer == ErrorAnswer::Ignore ? 1 : 0);
    }
}

// Extensions match in either case but must be whole, so ".WAV" counts and ".wave" does not. The
// kind in a picture's name is case-sensitive, and "Beid" is enough for a combined picture.
TEST(ShowRules, SoundsPicturesAndIntervals) {
    EXPECT_TRUE(DetectDeckSounds({"a.jpg", "000001__Frage.WAV"}));
    EXPECT_TRUE(DetectDeckSounds({"000002_Antwort.mp3"}));
    EXPECT_FALSE(DetectDeckSounds({"000001__Frage.jpg", "x.wave", "ma"}));
    EXPECT_TRUE(IsShowPicture("000001__Frage.JPG", PictureKind::Question));
    EXPECT_FALSE(IsShowPicture("000001__Frage.wav", PictureKind::Question));
    EXPECT_FALSE(IsShowPicture("000001__frage.jpg", PictureKind::Question));
    EXPECT_TRUE(IsShowPicture("000001_Beid.jpg", PictureKind::Combined));
    EXPECT_EQ(IntervalMsFromSeconds(65.535), std::optional<int32_t>(65535));
    // 65535.6 ms rounds to 65536, one above the largest accepted interval.
    EXPECT_EQ(IntervalMsFromSeconds(65.5356), std::nullopt);
    // Halves go to the even neighbour: 0.5 ms becomes 0, and 1.5 ms below becomes 2.
    EXPECT_EQ(IntervalMsFromSeconds(0.0005), std::optional<int32_t>(0));
    EXPECT_EQ(IntervalMsFromSeconds(0.0015), std::optional<int32_t>(2));
}

TEST(ShowStartRefusal, ChecksInOrder) {
    const std::vector<std::string> noAnswers = {"000001__Frage.jpg", "000001_Beidseitig.jpg"};
    const std::vector<std::string> all = {"000001__Frage.jpg", "000001_Antwort.jpg",
                                          "000001_Beid.jpg"};
    auto ticked = [](std::initializer_list<int> modes) {
        std::array<bool, kDisplayModeCount> t{};
        for (int m : modes) t[static_cast<size_t>(m)] = true;
        return t;
    };
    std::array<bool, kDisplayModeCount> everyMode;
    everyMode.fill(true);
    struct Case {
        bool folder;
        std::vector<std::string> pictures;
        std::array<bool, kDisplayModeCount> modes;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {false, all, ticked({0}), deck_texts::kNoDeckLoaded},
        {true, {}, ticked({0}), deck_texts::kNoDeckLoaded},
        {true, noAnswers, ticked({3}), deck_texts::kNoAnswerPictures},
        {true, noAnswers, ticked({5}), std::nullopt},
        {true, {"000001_Antwort.jpg"}, ticked({5}), deck_texts::kNoQuestionPictures},
        {true, {"000001_Antwort.jpg"}, ticked({2, 6}), deck_texts::kNoCombinedPictures},
        {true, {"000001_Antwort.jpg"}, ticked({}), std::nullopt},  // nothing ticked: no check
        {true, all, everyMode, std::nullopt},
        {true,
         {"000001_frage.jpg", "000001_Antwort.jpg"},
         ticked({4}),
         deck_texts::kNoQuestionPictures},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShowStartRefusal(c.folder, c.pictures, c.modes), c.refusal);
    }
    EXPECT_EQ(TickedTransition({false, false, false, true, false, false}), 3);
    std::array<bool, kTransitionCount> everyEffect;
    everyEffect.fill(true);
    EXPECT_EQ(TickedTransition(everyEffect), kTransitionCount - 1);
    EXPECT_EQ(TickedTransition({}), std::nullopt);
}

// Each mode alone is refused for a deck that lacks any one kind it draws, and passes when
// the deck lacks only a kind it does not draw.
TEST(ShowStartRefusal, EachModeAsksForTheKindsItDraws) {
    const char* const pictureOf[] = {"000001__Frage.jpg", "000001_Antwort.jpg",
                                     "000001_Beidseitig.jpg"};
    const char* const refusalFor[] = {deck_texts::kNoQuestionPictures,
                                      deck_texts::kNoAnswerPictures,
                                      deck_texts::kNoCombinedPictures};
    for (const DisplayModeInfo& info : kDisplayModeTable) {
        std::array<bool, kDisplayModeCount> ticked{};
        ticked[static_cast<size_t>(info.mode)] = true;
        for (size_t lacking = 0; lacking < kPictureKinds.size(); ++lacking) {
            std::vector<std::string> pictures;
            for (size_t k = 0; k < kPictureKinds.size(); ++k)
                if (k != lacking) pictures.push_back(pictureOf[k]);
            const auto expected = info.Needs().Has(kPictureKinds[lacking])
                                      ? std::optional<std::string>(refusalFor[lacking])
                                      : std::nullopt;
            EXPECT_EQ(ShowStartRefusal(true, pictures, ticked), expected)
                << info.caption << " without kind " << lacking;
        }
    }
}

}  // namespace
}  // namespace brisolo::testing
