/*
 * Drives the card browsing functions against a fake view and checks the index, the status text and
 * the three preview boxes after each move. A deck is built in memory, UpdateDeckSummary normally
 * prepares it and shows the first picture, and the step functions then move currentIndex and
 * redraw. Deck and view both carry state from one call to the next, so the order of calls within a
 * test matters. Tests that set the indexes by hand leave out UpdateDeckSummary to reach states it
 * would not produce.
 */
#include "deck/card_browser.h"

#include <gtest/gtest.h>

#include "deck/deck_summary.h"
#include "support/deck_fakes.h"

namespace brisolo {
namespace {

using fakes::FakeDeckView;

// Only the folder, file name and picture list are filled in; currentIndex, lastIndex and allKinds
// keep their defaults until UpdateDeckSummary runs or a test sets them. The pictures must already
// be in list order, since nothing here sorts them.
Deck MakeDeck(std::vector<std::string> pictures) {
    Deck deck;
    deck.folder = "/d";
    deck.lastFileName = "T.dia";
    deck.pictures = std::move(pictures);
    return deck;
}

// The view is given full paths, so "000001__Frage.jpg" is expected as "/d/000001__Frage.jpg".
std::string P(const std::string& name) { return "/d/" + name; }

enum class Cmd { Loaded, First, Previous, Next, Last };

// The state expected after one command. Steps build on each other: each starts from the deck and
// view the previous one left, so inserting or removing a step can change what later ones should
// expect.
struct Step {
    Cmd cmd;
    int32_t index;         // currentIndex afterwards
    std::string status2;   // status2 afterwards
    std::string question;  // what the question box shows ("" = don't care)
    bool questionVisible;
    bool answerVisible;
};

void Apply(Deck& deck, FakeDeckView& view, Cmd cmd) {
    switch (cmd) {
        case Cmd::Loaded:
            UpdateDeckSummary(deck, view);
            break;
        case Cmd::First:
            ShowFirstPicture(deck, view);
            break;
        case Cmd::Previous:
            ShowPreviousPicture(deck, view);
            break;
        case Cmd::Next:
            ShowNextPicture(deck, view);
            break;
        case Cmd::Last:
            ShowLastPicture(deck, view);
            break;
    }
}

TEST(CardBrowser, SixPictureDeckWalksQuestionAnswerAndNeverReachesCombined) {
    Deck deck = MakeDeck({"000001__Frage.jpg", "000001_Antwort.jpg", "000001_Beidseitig.jpg",
                          "000002__Frage.jpg", "000002_Antwort.jpg", "000002_Beidseitig.jpg"});
    FakeDeckView view;
    // Indexes 2 and 5 hold the combined pictures, which are stepped over because this deck has
    // separate questions and answers. Next therefore goes from 1 to 3, and Last stops at 4. The
    // status still counts places in the whole list: index 3 reads "4 von 6", and "6 von 6" never
    // appears.
    const Step walk[] = {
        {Cmd::Loaded, 0, " Frage wird gezeigt: 1 von 6", P("000001__Frage.jpg"), true, false},
        {Cmd::Next, 1, "Antwort wird gezeigt: 2 von 6", P("000001__Frage.jpg"), true, true},
        {Cmd::Next, 3, " Frage wird gezeigt: 4 von 6", P("000002__Frage.jpg"), true, false},
        {Cmd::Next, 4, "Antwort wird gezeigt: 5 von 6", P("000002__Frage.jpg"), true, true},
        {Cmd::Next, 4, "Antwort wird gezeigt: 5 von 6", P("000002__Frage.jpg"), true, true},
        {Cmd::Last, 4, "Antwort wird gezeigt: 5 von 6", P("000002__Frage.jpg"), true, true},
        {Cmd::Previous, 3, " Frage wird gezeigt: 4 von 6", P("000002__Frage.jpg"), true, false},
        {Cmd::Previous, 1, "Antwort wird gezeigt: 2 von 6", P("000001__Frage.jpg"), true, true},
        {Cmd::Previous, 0, " Frage wird gezeigt: 1 von 6", P("000001__Frage.jpg"), true, false},
        {Cmd::Previous, 0, " Frage wird gezeigt: 1 von 6", P("000001__Frage.jpg"), true, false},
        {Cmd::Last, 4, "Antwort wird gezeigt: 5 von 6", P("000002__Frage.jpg"), true, true},
        {Cmd::First, 0, " Frage wird gezeigt: 1 von 6", P("000001__Frage.jpg"), true, false},
    };
    int n = 0;
    for (const Step& s : walk) {
        // The step number tells which row failed, as several rows expect identical values.
        SCOPED_TRACE("step " + std::to_string(n++));
        Apply(deck, view, s.cmd);
        EXPECT_EQ(deck.currentIndex, s.index);
        EXPECT_EQ(view.status2, s.status2);
        EXPECT_EQ(view.box(PreviewBox::Question).shows, s.question);
        EXPECT_EQ(view.box(PreviewBox::Question).visible, s.questionVisible);
        EXPECT_EQ(view.box(PreviewBox::Answer).visible, s.answerVisible);
    }
    EXPECT_EQ(view.box(PreviewBox::Combined).shows, "placeholder");
    // The final First hides the answer box but does not clear it, so it still holds the answer
    // that Last showed just before.
    EXPECT_EQ(view.box(PreviewBox::Answer).shows, P("000002_Antwort.jpg"));
}

TEST(CardBrowser, CombinedOnlyDeckReachesEveryPictureInTheCombinedBox) {
    Deck deck =
        MakeDeck({"000001_Beidseitig.jpg", "000002_Beidseitig.jpg", "000003_Beidseitig.jpg"});
    FakeDeckView view;
    UpdateDeckSummary(deck, view);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(view.status2, "Frage-Antwort wird gezeigt: " + std::to_string(i) + " von 3");
        EXPECT_EQ(view.box(PreviewBox::Combined).shows,
                  P("00000" + std::to_string(i) + "_Beidseitig.jpg"));
        EXPECT_FALSE(view.box(PreviewBox::Question).visible);
        EXPECT_FALSE(view.box(PreviewBox::Answer).visible);
        // The third pass calls this on the last picture, where it must stay put: the index runs 0,
        // 1, 2, 2.
        ShowNextPicture(deck, view);
    }
    EXPECT_EQ(deck.currentIndex, 2);
}

TEST(CardBrowser, AnswerWithoutItsQuestionLeavesTheQuestionBoxAsItWas) {
    Deck deck = MakeDeck({"000001__Frage.jpg", "000002_Antwort.jpg"});
    FakeDeckView view;
    UpdateDeckSummary(deck, view);
    // Index 1 is an answer whose partner "000002__Frage.jpg" is not in the list. The answer is
    // shown anyway, next to the question of the card before.
    ShowNextPicture(deck, view);
    EXPECT_EQ(view.box(PreviewBox::Answer).shows, P("000002_Antwort.jpg"));
    EXPECT_TRUE(view.box(PreviewBox::Answer).visible);
    EXPECT_EQ(view.box(PreviewBox::Question).shows, P("000001__Frage.jpg"));
    EXPECT_TRUE(view.box(PreviewBox::Question).visible);
    EXPECT_EQ(view.status2, "Antwort wird gezeigt: 2 von 2");
}

TEST(CardBrowser, OnePictureDecksDoNothingAfterTheFirstDisplay) {
    for (const char* name : {"000001__Frage.jpg", "000001_Antwort.jpg", "000001_Beidseitig.jpg"}) {
        SCOPED_TRACE(name);
        Deck deck = MakeDeck({name});
        FakeDeckView view;
        UpdateDeckSummary(deck, view);
        ASSERT_EQ(deck.currentIndex, 0);
        const std::string shown = view.status2;
        // A marker text makes a redraw visible: if a command set the status again, even to the
        // same words as before, the marker would be gone.
        view.status2 = "untouched";
        for (Cmd c : {Cmd::Next, Cmd::Previous, Cmd::First, Cmd::Last}) Apply(deck, view, c);
        EXPECT_EQ(deck.currentIndex, 0);
        EXPECT_EQ(view.status2, "untouched");
        EXPECT_NE(shown.find("1 von 1"), std::string::npos);
    }
}

TEST(CardBrowser, PreviousStaysInTheListWhenTheFirstCardHasOnlyACombinedPicture) {
    Deck deck = MakeDeck({"000001_Beidseitig.jpg", "000002__Frage.jpg", "000002_Antwort.jpg"});
    FakeDeckView view;
    UpdateDeckSummary(deck, view);
    // One picture of each kind across the whole deck is enough for allKinds; no single card here
    // has all three.
    ASSERT_TRUE(deck.allKinds);
    ShowNextPicture(deck, view);
    ASSERT_EQ(deck.currentIndex, 1);
    // Stepping back would normally pass over a combined picture, but here nothing lies before
    // index 0, so the move ends on it instead of running off the front of the list.
    ShowPreviousPicture(deck, view);
    EXPECT_EQ(deck.currentIndex, 0);
    EXPECT_EQ(view.status2, "Frage-Antwort wird gezeigt: 1 von 3");
}

TEST(CardBrowser, StepsDoNothingWhenTheListShrankUnderTheIndex) {
    // An index left over from a bigger deck must not reach past the list.
    Deck deck = MakeDeck({"000001__Frage.jpg"});
    // With one picture only index 0 is valid. UpdateDeckSummary is left out so that these stale
    // values reach the step functions and ShowCurrentCard unchanged.
    deck.currentIndex = 3;
    deck.lastIndex = 8;
    FakeDeckView view;
    for (Cmd c : {Cmd::Next, Cmd::Last, Cmd::Previous}) Apply(deck, view, c);
    ShowCurrentCard(deck, view);
    EXPECT_EQ(view.status2, "   Frage mit Antwort ausgewählt");
}

TEST(CardBrowser, UndecodablePictureShowsThePlaceholderAndSaysSo) {
    Deck deck = MakeDeck({"000001__Frage.jpg", "000001_Antwort.jpg"});
    FakeDeckView view;
    view.undecodable = {P("000001_Antwort.jpg")};
    // An old path in the box tells a picture that was really replaced by the placeholder from one
    // that was just left standing.
    view.boxes[PreviewBox::Answer].shows = "/old/answer.jpg";
    UpdateDeckSummary(deck, view);
    ShowNextPicture(deck, view);
    EXPECT_EQ(view.box(PreviewBox::Answer).shows, "placeholder");
    EXPECT_TRUE(view.box(PreviewBox::Answer).visible);
    // The failure text takes the place of the usual status but still counts from one: index 1 of
    // two pictures is "2 von 2".
    EXPECT_EQ(view.status2, "Bild 2 von 2 ist nicht lesbar");
    EXPECT_EQ(view.box(PreviewBox::Question).shows, P("000001__Frage.jpg"));
}

TEST(CardBrowser, NameWithoutJpgEndingShowsNothing) {
    Deck deck = MakeDeck({"000001__Frage.jpeg"});
    // The indexes are valid here, so the ".jpeg" ending alone must keep the picture from being
    // shown, even though the name contains the question marker.
    deck.currentIndex = 0;
    deck.lastIndex = 0;
    FakeDeckView view;
    ShowCurrentCard(deck, view);
    EXPECT_EQ(view.box(PreviewBox::Question).shows, "");
    EXPECT_EQ(view.status2, "   Frage mit Antwort ausgewählt");
}

TEST(FindQuestionFor, ReplacesEveryAnswerSuffixAndComparesExactly) {
    const Deck deck =
        MakeDeck({"000001__Frage.jpg", "000002__Frage__Frage.jpg", "000003__Frage.JPG"});
    struct Case {
        const char* answer;
        const char* question;
    } cases[] = {
        {"000001_Antwort.jpg", "000001__Frage.jpg"},
        {"000002_Antwort_Antwort.jpg", "000002__Frage__Frage.jpg"},
        {"000003_Antwort.jpg", ""},  // the question has an upper-case extension
        {"000004_Antwort.jpg", ""},
        {"000001_antwort.jpg", ""},
    };
    // Each "_Antwort" becomes "__Frage" and the result must match a listed name exactly, so
    // "000002_Antwort_Antwort.jpg" gives "000002__Frage__Frage.jpg". An empty string means no
    // match; "_antwort" in lower case is not replaced and finds nothing.
    for (const Case& c : cases) EXPECT_EQ(FindQuestionFor(deck, c.answer), c.question) << c.answer;
}

}  // namespace
}  // namespace brisolo
