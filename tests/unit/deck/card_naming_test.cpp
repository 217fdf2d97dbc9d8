/*
 * Checks the rules that turn bare file names into an ordered deck: how names sort, which card
 * parts they count as, and how a folder listing is split into pictures and sounds. Sorting keeps
 * the parts of one card together, and the six-character key tells which card a name belongs to.
 * Counting and the browser's kind test follow different rules, so the two are checked separately.
 */
#include "deck/card_naming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "deck/folder_listing.h"

namespace brisolo {
namespace {

// Returns the same names for whatever folder is asked, in the order given, so filtering and
// sorting must come from the listing functions.
class FakeLister : public FolderLister {
  public:
    explicit FakeLister(std::vector<std::string> names) : names_(std::move(names)) {}
    std::vector<std::string> ListFiles(const std::string&) override { return names_; }

  private:
    std::vector<std::string> names_;
};

TEST(Collation, CardPartsSortQuestionAnswerCombinedThenNextKey) {
    // The order follows from the characters: the second underscore of "__Frage" sorts before the
    // "A" of "_Antwort", which sorts before "B". Changing the marker spelling would change the
    // order within a card.
    std::vector<std::string> names = {"000002__Frage.jpg", "000001_Beidseitig.jpg",
                                      "000001_Antwort.jpg", "000001__Frage.jpg"};
    SortFileNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"000001__Frage.jpg", "000001_Antwort.jpg",
                                               "000001_Beidseitig.jpg", "000002__Frage.jpg"}));
}

TEST(Collation, PunctuationBeforeDigitsBeforeLettersIgnoringCase) {
    struct Case {
        const char* a;
        const char* b;
    };
    const Case lessPairs[] = {
        {"a_1", "a01"},           // punctuation before digit
        {"a.jpg", "a1.jpg"},      // '.' before digit
        {"a9", "aB"},             // digit before letter
        {"abc", "ABD"},           // letters compare without case
        {"Apfel", "birne"},       // upper-case letter is not sorted first
        {"ab", "abc"},            // prefix first
        {"x_Antwort", "x_beid"},  // 'A' < 'b' ignoring case
    };
    for (const auto& c : lessPairs) {
        EXPECT_TRUE(FileNameLess(c.a, c.b)) << c.a << " < " << c.b;
        // Testing the reverse as well catches a comparison that calls both names smaller, which
        // std::sort does not allow.
        EXPECT_FALSE(FileNameLess(c.b, c.a)) << c.b << " !< " << c.a;
    }
    EXPECT_FALSE(FileNameLess("same", "same"));
}

TEST(Collation, IsAStrictWeakOrderOnShuffledDecks) {
    std::vector<std::string> names;
    // The 30 keys with six endings each give 180 names. "__Frage.jpg" and "__Frage.JPG" differ
    // only in case, so the order needs a tie-break for each shuffle to end in the same list.
    for (int k = 1; k <= 30; ++k) {
        char key[8];
        std::snprintf(key, sizeof key, "%06d", k);
        for (const char* s : {"__Frage.jpg", "_Antwort.jpg", "_Beidseitig.jpg", "__Frage.wav",
                              "_Antwort.mp3", "__Frage.JPG"})
            names.push_back(std::string(key) + s);
    }
    auto expected = names;
    SortFileNames(expected);
    std::mt19937 rng(7);
    for (int round = 0; round < 5; ++round) {
        auto shuffled = names;
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        SortFileNames(shuffled);
        EXPECT_EQ(shuffled, expected);
    }
    // The "~" turns less-than into less-or-equal for keys: "000001" is below "000001~", so
    // neighbours may share a card, but "000002" is not, so keys may not step back.
    for (size_t i = 1; i < expected.size(); ++i)
        EXPECT_LT(CardKey(expected[i - 1]), CardKey(expected[i]) + "~");
}

TEST(Markers, KindsAreFoundAnywhereAndCaseSensitively) {
    struct Case {
        const char* name;
        int questions, answers, combined;
    };
    const Case cases[] = {
        {"000001__Frage.jpg", 1, 0, 0},
        {"000001_Antwort.jpg", 0, 1, 0},
        {"000001_Beidseitig.jpg", 0, 0, 1},
        {"000001_frage.jpg", 0, 0, 0},              // lower case is no marker
        {"Beid01__Frage.jpg", 1, 0, 1},             // key holding a marker counts twice
        {"000001_Antwort_zur_Frage.jpg", 1, 1, 0},  // two markers, two kinds
        {"000001__Frage.JPG", 1, 0, 0},             // upper-case extension still counts
    };
    for (const auto& c : cases) {
        // Counting a one-name list shows what that name adds. It can add to several kinds, so the
        // totals of a deck may exceed its number of files.
        const KindCounts k = CountKinds({c.name});
        EXPECT_EQ(k.questions, c.questions) << c.name;
        EXPECT_EQ(k.answers, c.answers) << c.name;
        EXPECT_EQ(k.combined, c.combined) << c.name;
    }
}

TEST(Markers, BrowserTestNeedsBeidseitigAndJpgEnding) {
    EXPECT_TRUE(IsPictureOfKind("000001__Frage.JPG", PictureKind::Question));
    EXPECT_FALSE(IsPictureOfKind("000001__Frage.wav", PictureKind::Question));
    EXPECT_TRUE(IsPictureOfKind("Beid01__Frage.jpg", PictureKind::Question));
    // Stricter than CountKinds, which takes "Beid" in the key as a combined marker; here the full
    // "Beidseitig" is required.
    EXPECT_FALSE(IsPictureOfKind("Beid01__Frage.jpg", PictureKind::Combined));
    EXPECT_TRUE(IsPictureOfKind("000001_Beidseitig.jpg", PictureKind::Combined));
    EXPECT_EQ(CardKey("000001__Frage.jpg"), "000001");
    // A name shorter than six characters is its own key.
    EXPECT_EQ(CardKey("ab"), "ab");
}

TEST(FolderListing, SplitsPicturesAndSoundsByExtensionIgnoringCase) {
    FakeLister lister({"000002__Frage.jpg", "readme.txt", "000001__Frage.WAV", "000001_Antwort.mp3",
                       "000001__Frage.JPG", "000001_Antwort.jpg", "notes.jpg.bak", "x.Mp3"});
    EXPECT_EQ(
        ListPictures(lister, "/d"),
        (std::vector<std::string>{"000001__Frage.JPG", "000001_Antwort.jpg", "000002__Frage.jpg"}));
    EXPECT_EQ(ListSounds(lister, "/d"),
              (std::vector<std::string>{"000001__Frage.WAV", "000001_Antwort.mp3", "x.Mp3"}));
    // The eight names are three pictures, three sounds and two that are neither; "notes.jpg.bak"
    // has ".jpg" only in the middle.
    EXPECT_EQ(ListAllFiles(lister, "/d").size(), 8u);
    FakeLister empty({});
    EXPECT_TRUE(ListPictures(empty, "/d").empty());
}

}  // namespace
}  // namespace brisolo
