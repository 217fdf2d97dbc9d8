#include "deck/deck_audit.h"

#include <algorithm>
#include <array>
#include <map>

#include "deck/deck_texts.h"
#include "deck/display_modes.h"
#include "deck/member_path.h"

namespace brisolo {

using deck_texts::Quoted;

namespace {

// Folds A to Z and leaves other bytes alone, so multi-byte UTF-8 characters survive and "Ä" and
// "ä" stay different. The result serves as a comparison key; findings show the name as it was
// written.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

struct PartRule {
    PictureKind kind;
    std::string_view suffix;
    const char* word;  // as the author reads it
};
constexpr std::array<PartRule, 3> kPictureParts = {{
    {PictureKind::Question, kQuestionSuffix, deck_texts::kQuestionPicture},
    {PictureKind::Answer, kAnswerSuffix, deck_texts::kAnswerPicture},
    {PictureKind::Combined, kCombinedSuffix, deck_texts::kCombinedPicture},
}};

// The kinds a name is counted for, by the same three independent marker tests as the counts.
struct Counted {
    // More than one may be true, as the marker tests do not exclude each other.
    bool question, answer, combined;
    bool Any() const { return question || answer || combined; }
    int Number() const { return int(question) + int(answer) + int(combined); }
    bool Is(PictureKind k) const {
        return k == PictureKind::Question ? question : k == PictureKind::Answer ? answer : combined;
    }
};
Counted CountedAs(std::string_view name) {
    return {HasMarker(name, kQuestionMarker), HasMarker(name, kAnswerMarker),
            HasMarker(name, kCombinedShortMarker)};
}

const char* MarkerFor(PictureKind k) {
    return k == PictureKind::Question ? "Frage" : k == PictureKind::Answer ? "Antwort" : "Beid";
}
const char* KindName(PictureKind k) {
    return k == PictureKind::Question ? deck_texts::kQuestionKind
           : k == PictureKind::Answer ? deck_texts::kAnswerKind
                                      : deck_texts::kCombinedKind;
}

// The stem when name is exactly a six-character key, the suffix and a lower-case ending.
bool IsPartName(std::string_view stem, std::string_view suffix) {
    // The size test comes first because substr throws when its start lies past the end of a short
    // stem. With the suffix "_Antwort", the stem "000123_Antwort" has 6 + 8 = 14 characters and
    // matches, while "0123_Antwort" has 12 and does not.
    return stem.size() == kCardKeyLength + suffix.size() && stem.substr(kCardKeyLength) == suffix;
}

// The captions of the modes the main window switches off when a deck lacks a kind.
std::string ModesOffWithout(PictureKind kind) {
    std::string out;
    for (const DisplayModeInfo& info : kDisplayModeTable) {
        if (!info.offeredWith.Has(kind)) continue;
        if (!out.empty()) out += ", ";
        out += Quoted(info.caption);
    }
    return out;
}

// Orders the card map like the file names, so walking the map gives the cards in that order. Keys
// that FileNameLess ranks as equal share one card.
struct KeyLess {
    bool operator()(const std::string& a, const std::string& b) const { return FileNameLess(a, b); }
};

}  // namespace

bool DeckAudit::HasErrors() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.severity == Severity::Error; });
}

// Two sorted lists joined end to end are not sorted as a whole, hence the new sort. Names that got
// an Error in a later pass are still included, since those passes add findings without taking
// names off the lists.
std::vector<std::string> DeckAudit::Usable() const {
    std::vector<std::string> all = pictures;
    all.insert(all.end(), sounds.begin(), sounds.end());
    SortFileNames(all);
    return all;
}

namespace {

using Cards = std::map<std::string, CardParts, KeyLess>;

// Collects one pass's findings into the audit.
struct Findings {
    // Held by reference, so the audit must outlive this helper.
    DeckAudit& audit;
    void Add(Severity s, std::string_view name, std::string text) {
        audit.findings.push_back({s, std::string(name), std::move(text)});
    }
};

// The names directly at the deck's top, sorted; everything else is reported.
std::vector<std::string> TopLevelNames(const std::vector<DeckEntry>& entries, Findings& add) {
    std::vector<std::string> top;
    for (const DeckEntry& e : entries) {
        std::string path = e.path;
        if (e.type == DeckEntry::Type::Folder && !path.empty() && path.back() == '/')
            path.pop_back();
        if (!MemberPathParts(path)) {
            add.Add(Severity::Error, e.path, deck_texts::kUnsafePath);
            continue;
        }
        if (e.type == DeckEntry::Type::Other) {
            add.Add(Severity::Error, path, deck_texts::kNotPlainFile);
            continue;
        }
        if (e.type == DeckEntry::Type::Folder) continue;
        if (path.find('/') != std::string::npos) {
            add.Add(Severity::Warning, path, deck_texts::kInSubfolder);
            continue;
        }
        if (path.front() == '.') {
            add.Add(Severity::Warning, path, deck_texts::kHiddenFile);
            continue;
        }
        top.push_back(path);
    }
    SortFileNames(top);
    return top;
}

// The picture and sound lists as the program lists them, and names it would not tell apart.
void ListPicturesAndSounds(const std::vector<std::string>& top, DeckAudit& audit, Findings& add) {
    std::map<std::string, std::string> seenLower;
    for (const std::string& name : top) {
        auto [it, fresh] = seenLower.emplace(Lower(name), name);
        if (!fresh) add.Add(Severity::Warning, name, deck_texts::DiffersOnlyInCase(it->second));
        if (MatchesPictureListing(name))
            audit.pictures.push_back(name);
        else if (MatchesSoundListing(name))
            audit.sounds.push_back(name);
        else
            add.Add(Severity::Warning, name, deck_texts::kNeitherPictureNorSound);
    }
    audit.counts = CountKinds(audit.pictures);
}

// Each picture the program finds as a part of its card, by key.
Cards PictureParts(const DeckAudit& audit, Findings& add) {
    Cards cards;
    for (const std::string& name : audit.pictures) {
        const std::string key = CardKey(name);
        const std::string_view stem = std::string_view(name).substr(0, name.size() - 4);
        const bool lowerEnding = name.ends_with(".jpg");
        if (!lowerEnding) add.Add(Severity::Error, name, deck_texts::PictureEndingCase());

        const Counted counted = CountedAs(name);
        if (!counted.Any()) {
            add.Add(Severity::Error, name, deck_texts::NoMarker());
            continue;
        }

        const PartRule* part = nullptr;
        for (const PartRule& rule : kPictureParts)
            if (IsPartName(stem, rule.suffix)) part = &rule;
        if (part == nullptr) {
            add.Add(Severity::Warning, name, deck_texts::kOffSchema);
            if (counted.Number() > 1)
                add.Add(Severity::Warning, name, deck_texts::kCountedForSeveral);
            continue;
        }

        bool miscounted = false;
        for (const PartRule& other : kPictureParts) {
            if (other.kind == part->kind || !counted.Is(other.kind)) continue;
            miscounted = true;
            add.Add(Severity::Error, name,
                    deck_texts::AlsoCountedAs(KindName(other.kind), key, MarkerFor(other.kind)));
        }
        if (!lowerEnding || miscounted) continue;

        CardParts& card = cards[key];
        card.key = key;
        std::string& slot = part->kind == PictureKind::Question ? card.question
                            : part->kind == PictureKind::Answer ? card.answer
                                                                : card.combined;
        slot = name;
    }
    return cards;
}

// Each sound to the card and side it is played for.
void AttachSounds(const DeckAudit& audit, Cards& cards, Findings& add) {
    for (const std::string& name : audit.sounds) {
        const std::string key = CardKey(name);
        const std::string_view stem = std::string_view(name).substr(0, name.size() - 4);
        const std::string_view ending = std::string_view(name).substr(name.size() - 4);
        if (ending != ".wav" && ending != ".mp3") {
            add.Add(Severity::Error, name, deck_texts::SoundEndingCase());
            continue;
        }
        const bool forQuestion = IsPartName(stem, kQuestionSuffix);
        const bool forAnswer = IsPartName(stem, kAnswerSuffix);
        if (!forQuestion && !forAnswer) {
            add.Add(Severity::Error, name, deck_texts::kSoundNeverPlayed);
            continue;
        }
        auto card = cards.find(key);
        if (card == cards.end()) {
            add.Add(Severity::Warning, name, deck_texts::SoundWithoutPicture(key));
            continue;
        }
        (forQuestion ? card->second.questionSounds : card->second.answerSounds).push_back(name);
    }
}

// Gaps in single cards, in the order the show presents them, into the audit's card list.
void CheckCards(Cards& cards, DeckAudit& audit, Findings& add) {
    bool deckHas[3] = {false, false, false};
    for (const auto& [key, card] : cards) {
        deckHas[0] |= !card.question.empty();
        deckHas[1] |= !card.answer.empty();
        deckHas[2] |= !card.combined.empty();
    }
    for (auto& [key, card] : cards) {
        const std::string* have[3] = {&card.question, &card.answer, &card.combined};
        for (size_t i = 0; i < kPictureParts.size(); ++i) {
            // A part no card has is a choice of the deck, not a gap in one card.
            if (!deckHas[i] || !have[i]->empty()) continue;
            add.Add(Severity::Warning, key,
                    deck_texts::CardLacks(kPictureParts[i].word,
                                          key + std::string(kPictureParts[i].suffix) + ".jpg"));
        }
        for (auto* sounds : {&card.questionSounds, &card.answerSounds})
            if (sounds->size() > 1)
                add.Add(Severity::Warning, (*sounds)[0], deck_texts::kBothSoundForms);
        audit.cards.push_back(std::move(card));
    }
}

// What the whole deck's kinds mean for the main window's display modes.
void NoteDeckKinds(const DeckAudit& audit, Findings& add) {
    if (audit.pictures.empty()) {
        add.Add(Severity::Error, "", deck_texts::NoPictures());
        return;
    }
    if (audit.counts.questions == 0)
        add.Add(Severity::Note, "",
                deck_texts::OffWithoutQuestions(ModesOffWithout(PictureKind::Question)));
    if (audit.counts.answers == 0)
        add.Add(Severity::Note, "",
                deck_texts::OffWithoutAnswers(ModesOffWithout(PictureKind::Answer)));
    if (audit.counts.combined == 0)
        add.Add(Severity::Note, "",
                deck_texts::OffWithoutCombined(ModesOffWithout(PictureKind::Combined)));
}

}  // namespace

DeckAudit AuditDeck(const std::vector<DeckEntry>& entries) {
    DeckAudit audit;
    Findings add{audit};
    // TopLevelNames runs to its end before ListPicturesAndSounds starts, so its findings stand
    // first in the list.
    ListPicturesAndSounds(TopLevelNames(entries, add), audit, add);
    Cards cards = PictureParts(audit, add);
    AttachSounds(audit, cards, add);
    CheckCards(cards, audit, add);
    NoteDeckKinds(audit, add);
    return audit;
}

}  // namespace brisolo
