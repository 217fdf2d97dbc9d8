#include "deck/deck_summary.h"

#include <gtest/gtest.h>

#include "deck/display_modes.h"
#include "support/deck_fakes.h"

namespace brisolo {
namespace {

using fakes::FakeDeckView;

// A deck of n cards with the chosen kinds, keys 000001.. in list order.
std::vector<std::string> Cards(int n, bool questions, bool answers, bool combined) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) {
        char key[16];
        // Six digits with leading zeros keep the keys in number order when sorted as text; the
        // buffer has room for any int.
        std::snprintf(key, sizeof key, "%06d", i);
        if (questions) out.push_back(std::string(key) + "__Frage.jpg");
        if (answers) out.push_back(std::string(key) + "_Antwort.jpg");
        if (combined) out.push_back(std::string(key) + "_Beidseitig.jpg");
    }
    // The rows count on a card's question coming first. Plain byte order would not give that,
    // since 'A' sorts before '_' and "_Antwort" would precede "__Frage".
    SortFileNames(out);
    return out;
}

struct SummaryRow {
    const char* name;
    std::vector<std::string> pictures;
    std::string status;
    std::vector<bool> enabled;  // the seven modes the program started with
    int ticked;
    bool allKinds;
    PreviewBox firstBox;
    std::string status2;
};

class SummaryRows : public ::testing::TestWithParam<SummaryRow> {};

TEST_P(SummaryRows, StatusOptionsPreselectionAndFirstPicture) {
    const SummaryRow& row = GetParam();
    Deck deck;
    deck.folder = "/x/Diatemp";
    deck.lastFileName = "Tiere.dia";
    deck.pictures = row.pictures;
    FakeDeckView view;
    view.ticked = 5;  // a leftover choice that must give way

    UpdateDeckSummary(deck, view);

    EXPECT_EQ(view.status, row.status);
    EXPECT_EQ(std::vector<bool>(view.modeEnabled.begin(),
                                view.modeEnabled.begin() + std::ssize(row.enabled)),
              row.enabled);
    // Every mode, including any added since, is offered exactly when the deck has each kind
    // its row asks for.
    const KindCounts counts = CountKinds(row.pictures);
    for (const DisplayModeInfo& info : kDisplayModeTable) {
        bool hasAll = true;
        for (PictureKind k : kPictureKinds)
            hasAll &= !info.offeredWith.Has(k) || CountOf(counts, k) > 0;
        EXPECT_EQ(view.modeEnabled[static_cast<size_t>(info.mode)], hasAll) << info.caption;
    }
    EXPECT_EQ(view.ticked, row.ticked);
    EXPECT_EQ(deck.allKinds, row.allKinds);
    EXPECT_TRUE(view.startEnabled);
    EXPECT_EQ(deck.lastIndex, static_cast<int32_t>(row.pictures.size()) - 1);
    EXPECT_EQ(deck.currentIndex, 0);
    EXPECT_EQ(view.box(row.firstBox).shows, "/x/Diatemp/" + row.pictures[0]);
    EXPECT_TRUE(view.box(row.firstBox).visible);
    EXPECT_EQ(view.status2, row.status2);
}

// Questions and answers together preselect mode 3, with or without combinations; a single kind
// preselects its own mode, 0, 1 or 2. Answers and combinations each bring their leading comma into
// the status text, so a deck without questions reads "enthält , 7 Antworten".
INSTANTIATE_TEST_SUITE_P(
    Decks, SummaryRows,
    ::testing::Values(SummaryRow{"AllThreeKinds",
                                 Cards(100, true, true, true),
                                 " Diaserie Tiere.dia enthält 100 Fragen, 100 Antworten, "
                                 "100 Frage-Antwort-Kombinationen",
                                 {true, true, true, true, true, true, true},
                                 3,
                                 true,
                                 PreviewBox::Question,
                                 " Frage wird gezeigt: 1 von 300"},
                      SummaryRow{"QuestionsAndAnswersOnly",
                                 Cards(12, true, true, false),
                                 " Diaserie Tiere.dia enthält 12 Fragen, 12 Antworten",
                                 {true, true, false, true, true, false, false},
                                 3,
                                 false,
                                 PreviewBox::Question,
                                 " Frage wird gezeigt: 1 von 24"},
                      SummaryRow{"AnswersOnly",
                                 Cards(7, false, true, false),
                                 " Diaserie Tiere.dia enthält , 7 Antworten",
                                 {false, true, false, false, false, false, false},
                                 1,
                                 false,
                                 PreviewBox::Answer,
                                 "Antwort wird gezeigt: 1 von 7"},
                      SummaryRow{"QuestionsOnly",
                                 Cards(2, true, false, false),
                                 " Diaserie Tiere.dia enthält 2 Fragen",
                                 {true, false, false, false, false, false, false},
                                 0,
                                 false,
                                 PreviewBox::Question,
                                 " Frage wird gezeigt: 1 von 2"},
                      // Mode 2 is ticked although it stays disabled.
                      SummaryRow{"CombinedOnly",
                                 Cards(3, false, false, true),
                                 " Diaserie Tiere.dia enthält , 3 Frage-Antwort-Kombinationen",
                                 {false, false, false, false, false, false, false},
                                 2,
                                 false,
                                 PreviewBox::Combined,
                                 "Frage-Antwort wird gezeigt: 1 von 3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeckSummary, EmptyDeckDisablesStartAndKeepsEverythingElse) {
    Deck deck;
    deck.currentIndex = 4;
    deck.lastIndex = 9;
    deck.allKinds = true;
    FakeDeckView view;
    const std::array<bool, kDisplayModeCount> before{false, true};
    view.modeEnabled = before;
    view.ticked = 1;

    UpdateDeckSummary(deck, view);

    EXPECT_EQ(view.status, "keine Voxtrel-Dias geladen");
    EXPECT_FALSE(view.startEnabled);
    EXPECT_EQ(view.modeEnabled, before);
    EXPECT_EQ(view.ticked, 1);
    EXPECT_EQ(deck.currentIndex, 4);
    EXPECT_EQ(deck.lastIndex, 9);
    EXPECT_TRUE(deck.allKinds);
}

TEST(DeckSummary, AnswerNamedAfterItsQuestionCountsForBoth) {
    // Kinds are found by the markers in the name and do not exclude each other: this one file
    // holds both, counts once as a question and once as an answer, and so preselects mode 3 like a
    // full deck.
    const KindCounts c = CountKinds({"000001_Antwort_zur_Frage.jpg"});
    EXPECT_EQ(DeckStatusText("T.dia", c), " Diaserie T.dia enthält 1 Fragen, 1 Antworten");
    EXPECT_EQ(PreselectedMode(c), 3);
}

TEST(DeckSummary, PicturesWithoutMarkersDisableAndUntickEverything) {
    Deck deck;
    deck.lastFileName = "Bilder.dia";
    deck.pictures = {"bild1.jpg", "bild2.jpg"};
    FakeDeckView view;
    UpdateDeckSummary(deck, view);
    EXPECT_EQ(view.status, " Diaserie Bilder.dia enthält ");
    // -1 means that no mode is ticked. Start stays enabled all the same, since it depends on there
    // being pictures and not on their kinds.
    EXPECT_EQ(view.ticked, -1);
    for (bool e : view.modeEnabled) EXPECT_FALSE(e);
    EXPECT_TRUE(view.startEnabled);
}

// loaded lists box and full path in the order of loading, and the comparison is strict about that
// order and about extra entries.
struct FirstCardRow {
    const char* name;
    std::vector<std::string> pictures;
    std::vector<std::pair<PreviewBox, std::string>> loaded;
};

class FirstCardRows : public ::testing::TestWithParam<FirstCardRow> {};

TEST_P(FirstCardRows, NameThePicturesTheSummaryLoadsInItsOrder) {
    const FirstCardRow& row = GetParam();
    Deck deck;
    deck.folder = "/x/Diatemp";
    deck.pictures = row.pictures;
    // Asked before UpdateDeckSummary has run on this deck, so the answer cannot lean on what the
    // summary stores there, such as allKinds.
    EXPECT_EQ(FirstCardPictures(deck), row.loaded);

    // The summary itself loads the same files, the last one into each box.
    FakeDeckView view;
    UpdateDeckSummary(deck, view);
    for (const auto& [box, path] : row.loaded) EXPECT_EQ(view.box(box).shows, path);
}

// A combined picture is passed by only when the deck holds all three kinds; alone it is loaded
// like any other. A name without a marker belongs to no box, so that row expects an empty list,
// just as the empty deck does.
INSTANTIATE_TEST_SUITE_P(
    Decks, FirstCardRows,
    ::testing::Values(FirstCardRow{"Question",
                                   {"000001__Frage.jpg", "000001_Antwort.jpg"},
                                   {{PreviewBox::Question, "/x/Diatemp/000001__Frage.jpg"}}},
                      // An answer brings its question along.
                      FirstCardRow{"AnswerWithItsQuestion",
                                   {"000001_Antwort.jpg", "000001__Frage.jpg"},
                                   {{PreviewBox::Answer, "/x/Diatemp/000001_Antwort.jpg"},
                                    {PreviewBox::Question, "/x/Diatemp/000001__Frage.jpg"}}},
                      // Among all three kinds the first step passes a combined picture by.
                      FirstCardRow{
                          "CombinedPassedByAmongAllKinds",
                          {"000001_Beidseitig.jpg", "000001__Frage.jpg", "000001_Antwort.jpg"},
                          {{PreviewBox::Question, "/x/Diatemp/000001__Frage.jpg"}}},
                      FirstCardRow{"CombinedOnly",
                                   {"000001_Beidseitig.jpg", "000002_Beidseitig.jpg"},
                                   {{PreviewBox::Combined, "/x/Diatemp/000001_Beidseitig.jpg"}}},
                      FirstCardRow{"NoMarker", {"bild1.jpg"}, {}}, FirstCardRow{"Empty", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundOptions, FollowTheSoundListWhateverTheyWereBefore) {
    for (bool hasSounds : {true, false}) {
        Deck deck;
        if (hasSounds) deck.sounds = {"000001__Frage.wav"};
        FakeDeckView view;
        // Preset to the opposite, so both turning on and turning off must be done by the call.
        view.soundOptionsEnabled = !hasSounds;
        UpdateSoundOptions(deck, view);
        EXPECT_EQ(deck.deckHasSounds, hasSounds);
        EXPECT_EQ(view.soundOptionsEnabled, hasSounds);
    }
}

}  // namespace
}  // namespace brisolo
