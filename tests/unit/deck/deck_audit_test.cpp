/*
 * Feeds lists of deck entries to AuditDeck and checks the cards it assembles, the counts it takes,
 * the findings it reports and the files it calls usable. The entries are plain names and types, so
 * no folder is needed. A finding carries the name of a file, the key of a card, or an empty name
 * for the deck as a whole, and the tests look findings up by that name. Severity and usability are
 * separate results: a file can be an error and still be usable.
 */
#include "deck/deck_audit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace brisolo {
namespace {

// Makes ordinary file entries only; tests that need a folder or a link write the DeckEntry
// themselves.
std::vector<DeckEntry> Files(std::initializer_list<const char*> names) {
    std::vector<DeckEntry> entries;
    for (const char* n : names) entries.push_back({n, DeckEntry::Type::File});
    return entries;
}

// Gives the first finding with this name, or null. The pointer leads into audit.findings, so the
// audit must outlive it and stay unchanged while it is used.
const Finding* Find(const DeckAudit& audit, std::string_view name) {
    for (const Finding& f : audit.findings)
        if (f.name == name) return &f;
    return nullptr;
}

TEST(DeckAudit, CompleteCardsWithSoundsHaveNoFindings) {
    const DeckAudit audit =
        AuditDeck(Files({"000002_Beidseitig.jpg", "000001_Antwort.jpg", "000001__Frage.jpg",
                         "000001_Beidseitig.jpg", "000002_Antwort.jpg", "000002__Frage.jpg",
                         "000001__Frage.wav", "000002_Antwort.mp3"}));
    // The streamed front() is evaluated only when the check fails, and then the list is not empty.
    EXPECT_TRUE(audit.findings.empty()) << audit.findings.front().name;
    ASSERT_EQ(audit.cards.size(), 2u);
    // The input was shuffled on purpose; cards come out ordered by key, and each sound is filed
    // under the side its marker names.
    EXPECT_EQ(audit.cards[0].key, "000001");
    EXPECT_EQ(audit.cards[0].question, "000001__Frage.jpg");
    EXPECT_EQ(audit.cards[0].answer, "000001_Antwort.jpg");
    EXPECT_EQ(audit.cards[0].combined, "000001_Beidseitig.jpg");
    EXPECT_EQ(audit.cards[0].questionSounds, std::vector<std::string>{"000001__Frage.wav"});
    EXPECT_EQ(audit.cards[1].answerSounds, std::vector<std::string>{"000002_Antwort.mp3"});
    EXPECT_EQ(audit.counts.questions, 2);
    EXPECT_EQ(audit.counts.combined, 2);
    EXPECT_EQ(audit.Usable().front(), "000001__Frage.jpg");
    // Six pictures and two sounds: sounds are part of what can be packed.
    EXPECT_EQ(audit.Usable().size(), 8u);
}

// Each name is judged next to one good card, so the finding is the name's own.
TEST(DeckAudit, NamesTheProgramWouldMiscountOrNotFind) {
    struct Case {
        DeckEntry entry;
        Severity severity;
        bool usable;  // still among the files a pack would take
    };
    using T = DeckEntry::Type;
    // Severity does not decide usability. "000002__Frage.JPG" is an error but stays usable, while
    // "liesmich.txt" is only a warning and is left out. Entries in subfolders, names starting with
    // a dot, paths leading out of the deck and links are left out too.
    const Case cases[] = {
        {{"000002__Frage.JPG", T::File}, Severity::Error, true},   // counted, never found
        {{"000002_frage.jpg", T::File}, Severity::Error, true},    // no marker at all
        {{"Beid02__Frage.jpg", T::File}, Severity::Error, true},   // key makes it "combined"
        {{"Frage2_Antwort.jpg", T::File}, Severity::Error, true},  // key makes it a question
        {{"2__Frage.jpg", T::File}, Severity::Warning, true},      // key is not six chars
        {{"000002_Antwortbild.jpg", T::File}, Severity::Warning, true},
        {{"000001__Frage.WAV", T::File}, Severity::Error, true},
        {{"000001_Frage.wav", T::File}, Severity::Error, true},     // one underscore
        {{"000009__Frage.wav", T::File}, Severity::Warning, true},  // no card with that key
        {{"bilder/000002__Frage.jpg", T::File}, Severity::Warning, false},
        {{".000002__Frage.jpg", T::File}, Severity::Warning, false},
        {{"liesmich.txt", T::File}, Severity::Warning, false},
        {{"../000002__Frage.jpg", T::File}, Severity::Error, false},
        {{"/tmp/000002__Frage.jpg", T::File}, Severity::Error, false},
        {{"000002__Frage.jpg", T::Other}, Severity::Error, false},  // a link
    };
    for (const Case& c : cases) {
        // A fresh list for each case keeps one entry's findings from showing up in the next.
        std::vector<DeckEntry> entries = Files({"000001__Frage.jpg", "000001_Antwort.jpg"});
        entries.push_back(c.entry);
        const DeckAudit audit = AuditDeck(entries);
        const Finding* f = Find(audit, c.entry.path);
        ASSERT_NE(f, nullptr) << c.entry.path;
        EXPECT_EQ(f->severity, c.severity) << c.entry.path << ": " << f->text;
        // HasErrors covers the whole audit, so a warning case also checks that nothing else the
        // entry brings about, such as a card without its partner, is an error.
        EXPECT_EQ(audit.HasErrors(), c.severity == Severity::Error) << c.entry.path;
        const auto usable = audit.Usable();
        // Counting instead of searching also catches a name listed twice.
        EXPECT_EQ(std::count(usable.begin(), usable.end(), c.entry.path), c.usable ? 1 : 0)
            << c.entry.path;
    }
}

TEST(DeckAudit, MisnamedPicturesStillCountAsTheProgramCountsThem) {
    const DeckAudit audit = AuditDeck(
        Files({"000001__Frage.JPG", "000001_Antwort_zur_Frage.jpg", "Beid01__Frage.jpg"}));
    // All three names contain "Frage". "000001_Antwort_zur_Frage.jpg" also counts as an answer and
    // "Beid01__Frage.jpg" as combined, so three files add up to five.
    EXPECT_EQ(audit.counts.questions, 3);
    EXPECT_EQ(audit.counts.answers, 1);
    EXPECT_EQ(audit.counts.combined, 1);
    // None of them is a findable part of a card.
    EXPECT_TRUE(audit.cards.empty());
}

TEST(DeckAudit, MissingPartnersAreReportedOnlyForKindsTheDeckUses) {
    const DeckAudit audit = AuditDeck(Files(
        {"000001__Frage.jpg", "000001_Antwort.jpg", "000002__Frage.jpg", "000003_Antwort.jpg"}));
    ASSERT_EQ(audit.cards.size(), 3u);
    // A missing partner is reported under the card's key, since the file it concerns does not
    // exist; the text names the file that was expected.
    const Finding* second = Find(audit, "000002");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->severity, Severity::Warning);
    EXPECT_NE(second->text.find("000002_Antwort.jpg"), std::string::npos);
    const Finding* third = Find(audit, "000003");
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third->text.find("000003__Frage.jpg"), std::string::npos);
    // No card has a combined picture: that is the deck's choice, reported once as a note.
    for (const Finding& f : audit.findings)
        EXPECT_EQ(f.text.find("Beidseitig.jpg"), std::string::npos) << f.text;
    // The empty name stands for the deck as a whole.
    const Finding* deck = Find(audit, "");
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(deck->severity, Severity::Note);
    EXPECT_FALSE(audit.HasErrors());
}

TEST(DeckAudit, CardsFollowTheListOrderAndBothSoundKindsAreFlagged) {
    const DeckAudit audit =
        AuditDeck(Files({"b00001__Frage.jpg", "A00001__Frage.jpg", "000010__Frage.jpg",
                         "000002__Frage.jpg", "000002__Frage.wav", "000002__Frage.mp3"}));
    std::vector<std::string> keys;
    for (const auto& c : audit.cards) keys.push_back(c.key);
    // Digits come before letters and case is ignored, the same order as for file names.
    EXPECT_EQ(keys, (std::vector<std::string>{"000002", "000010", "A00001", "b00001"}));
    EXPECT_EQ(audit.cards[0].questionSounds.size(), 2u);
    // Both sounds stay with the card, and the finding is attached to the mp3 file.
    const Finding* both = Find(audit, "000002__Frage.mp3");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->severity, Severity::Warning);
}

TEST(DeckAudit, EmptyDeckAndFolderEntries) {
    DeckAudit audit = AuditDeck({});
    ASSERT_TRUE(audit.HasErrors());
    // An empty deck has no file or key to blame, so its error carries the empty name.
    EXPECT_EQ(audit.findings.front().name, "");

    // A folder entry on its own is harmless; what lies in it is not part of the deck.
    audit = AuditDeck(
        {{"000001__Frage.jpg", DeckEntry::Type::File}, {"extra/", DeckEntry::Type::Folder}});
    // The lone question has neither answer nor combined picture, but as no card uses those kinds
    // this may give notes at most.
    for (const Finding& f : audit.findings) EXPECT_EQ(f.severity, Severity::Note) << f.text;
}

TEST(DeckAudit, NamesDifferingOnlyInCaseAreFlagged) {
    const DeckAudit audit =
        AuditDeck(Files({"000001__Frage.jpg", "000001__frage.jpg", "000001_Antwort.jpg"}));
    // The lower-case name also lacks a valid marker, so it can have more than one finding. Find
    // would return only the first, hence the search through all of them for the warning.
    bool sawTwin = false;
    for (const Finding& f : audit.findings)
        sawTwin |= f.name == "000001__frage.jpg" && f.severity == Severity::Warning;
    EXPECT_TRUE(sawTwin);
}

}  // namespace
}  // namespace brisolo
