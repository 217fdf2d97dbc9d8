#include "deck/deck_audit.h"

#include <algorithm>
#include <array>
#include <map>

#include "deck/display_modes.h"

namespace brisolo {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string Quoted(std::string_view s) { return "„" + std::string(s) + "“"; }

struct PartRule {
    PictureKind kind;
    std::string_view suffix;
    const char* word;  // as the author reads it
};
constexpr std::array<PartRule, 3> kPictureParts = {{
    {PictureKind::Question, kQuestionSuffix, "Fragebild"},
    {PictureKind::Answer, kAnswerSuffix, "Antwortbild"},
    {PictureKind::Combined, kCombinedSuffix, "Kombinationsbild"},
}};

// The kinds a name is counted for, by the same three independent marker tests as the counts.
struct Counted {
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
    return k == PictureKind::Question ? "Frage"
           : k == PictureKind::Answer ? "Antwort"
                                      : "Frage mit Antwort";
}

bool IsUnsafePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return true;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// The stem when name is exactly a six-character key, the suffix and a lower-case ending.
bool IsPartName(std::string_view stem, std::string_view suffix) {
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

struct KeyLess {
    bool operator()(const std::string& a, const std::string& b) const { return FileNameLess(a, b); }
};

}  // namespace

bool DeckAudit::HasErrors() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.severity == Severity::Error; });
}

std::vector<std::string> DeckAudit::Usable() const {
    std::vector<std::string> all = pictures;
    all.insert(all.end(), sounds.begin(), sounds.end());
    SortFileNames(all);
    return all;
}

DeckAudit AuditDeck(const std::vector<DeckEntry>& entries) {
    DeckAudit audit;
    auto add = [&](Severity s, std::string_view name, std::string text) {
        audit.findings.push_back({s, std::string(name), std::move(text)});
    };

    std::vector<std::string> top;
    for (const DeckEntry& e : entries) {
        std::string path = e.path;
        if (e.type == DeckEntry::Type::Folder && !path.empty() && path.back() == '/')
            path.pop_back();
        if (IsUnsafePath(path)) {
            add(Severity::Error, e.path,
                "Absoluter Pfad oder \"..\" im Namen: das Programm lädt ein solches "
                "Archiv überhaupt nicht.");
            continue;
        }
        if (e.type == DeckEntry::Type::Other) {
            add(Severity::Error, path,
                "Keine gewöhnliche Datei (etwa eine Verknüpfung): das Programm "
                "lädt ein solches Archiv überhaupt nicht.");
            continue;
        }
        if (e.type == DeckEntry::Type::Folder) continue;
        if (path.find('/') != std::string::npos) {
            add(Severity::Warning, path,
                "Liegt in einem Unterordner: nur Dateien direkt im Archiv gehören zu "
                "Karten.");
            continue;
        }
        if (path.front() == '.') {
            add(Severity::Warning, path, "Versteckte Datei: das Programm sieht sie nicht.");
            continue;
        }
        top.push_back(path);
    }
    SortFileNames(top);

    std::map<std::string, std::string> seenLower;
    for (const std::string& name : top) {
        auto [it, fresh] = seenLower.emplace(Lower(name), name);
        if (!fresh)
            add(Severity::Warning, name,
                "Unterscheidet sich von " + Quoted(it->second) +
                    " nur in Groß- und Kleinschreibung.");
        if (MatchesPictureListing(name))
            audit.pictures.push_back(name);
        else if (MatchesSoundListing(name))
            audit.sounds.push_back(name);
        else
            add(Severity::Warning, name,
                "Weder Bild (.jpg) noch Ton (.wav, .mp3): das Programm beachtet die Datei nicht.");
    }
    audit.counts = CountKinds(audit.pictures);

    std::map<std::string, CardParts, KeyLess> cards;
    for (const std::string& name : audit.pictures) {
        const std::string key = CardKey(name);
        const std::string_view stem = std::string_view(name).substr(0, name.size() - 4);
        const bool lowerEnding = name.ends_with(".jpg");
        if (!lowerEnding)
            add(Severity::Error, name,
                "Die Endung muss klein geschrieben " + Quoted(".jpg") +
                    " lauten: das Bild wird zwar gezählt, aber nicht als Teil seiner Karte "
                    "gefunden.");

        const Counted counted = CountedAs(name);
        if (!counted.Any()) {
            add(Severity::Error, name,
                "Kein Kennwort " + Quoted("Frage") + ", " + Quoted("Antwort") + " oder " +
                    Quoted("Beidseitig") +
                    " (Groß- und Kleinschreibung zählt): das Bild wird nie gezeigt.");
            continue;
        }

        const PartRule* part = nullptr;
        for (const PartRule& rule : kPictureParts)
            if (IsPartName(stem, rule.suffix)) part = &rule;
        if (part == nullptr) {
            add(Severity::Warning, name,
                "Folgt nicht dem Schema SSSSSS__Frage.jpg, SSSSSS_Antwort.jpg, "
                "SSSSSS_Beidseitig.jpg (SSSSSS: die ersten sechs Zeichen, der Schlüssel "
                "der Karte): die anderen Teile der Karte werden nicht gefunden.");
            if (counted.Number() > 1)
                add(Severity::Warning, name, "Wird für mehrere Arten zugleich gezählt.");
            continue;
        }

        bool miscounted = false;
        for (const PartRule& other : kPictureParts) {
            if (other.kind == part->kind || !counted.Is(other.kind)) continue;
            miscounted = true;
            add(Severity::Error, name,
                "Wird auch als " + std::string(KindName(other.kind)) +
                    " gezählt, weil der Schlüssel " + Quoted(key) + " das Kennwort " +
                    Quoted(MarkerFor(other.kind)) +
                    " enthält. Schlüssel dürfen kein Kennwort enthalten.");
        }
        if (!lowerEnding || miscounted) continue;

        CardParts& card = cards[key];
        card.key = key;
        std::string& slot = part->kind == PictureKind::Question ? card.question
                            : part->kind == PictureKind::Answer ? card.answer
                                                                : card.combined;
        slot = name;
    }

    for (const std::string& name : audit.sounds) {
        const std::string key = CardKey(name);
        const std::string_view stem = std::string_view(name).substr(0, name.size() - 4);
        const std::string_view ending = std::string_view(name).substr(name.size() - 4);
        if (ending != ".wav" && ending != ".mp3") {
            add(Severity::Error, name,
                "Die Endung muss klein geschrieben " + Quoted(".wav") + " oder " + Quoted(".mp3") +
                    " lauten: der Ton wird sonst nie abgespielt.");
            continue;
        }
        const bool forQuestion = IsPartName(stem, kQuestionSuffix);
        const bool forAnswer = IsPartName(stem, kAnswerSuffix);
        if (!forQuestion && !forAnswer) {
            add(Severity::Error, name,
                "Wird nie abgespielt: Töne heißen SSSSSS__Frage.wav oder "
                "SSSSSS_Antwort.wav (ebenso .mp3), SSSSSS ist der Schlüssel der Karte.");
            continue;
        }
        auto card = cards.find(key);
        if (card == cards.end()) {
            add(Severity::Warning, name,
                "Zu diesem Ton gibt es kein Bild mit dem Schlüssel " + Quoted(key) +
                    ": er wird nie abgespielt.");
            continue;
        }
        (forQuestion ? card->second.questionSounds : card->second.answerSounds).push_back(name);
    }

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
            add(Severity::Warning, key,
                std::string("Der Karte fehlt das ") + kPictureParts[i].word + " " +
                    Quoted(key + std::string(kPictureParts[i].suffix) + ".jpg") + ".");
        }
        for (auto* sounds : {&card.questionSounds, &card.answerSounds})
            if (sounds->size() > 1)
                add(Severity::Warning, (*sounds)[0],
                    "Zu diesem Teil gibt es .wav und .mp3: beide erklingen gleichzeitig.");
        audit.cards.push_back(std::move(card));
    }

    if (audit.pictures.empty()) {
        add(Severity::Error, "",
            "Keine Bilder: das Programm meldet " + Quoted("keine Voxtrel-Dias geladen") + ".");
    } else {
        if (audit.counts.questions == 0)
            add(Severity::Note, "",
                "Ohne Fragebilder sind abgeschaltet: " + ModesOffWithout(PictureKind::Question) + ".");
        if (audit.counts.answers == 0)
            add(Severity::Note, "",
                "Ohne Antwortbilder sind abgeschaltet: " + ModesOffWithout(PictureKind::Answer) + ".");
        if (audit.counts.combined == 0)
            add(Severity::Note, "",
                "Ohne Kombinationsbilder sind abgeschaltet: " + ModesOffWithout(PictureKind::Combined) + ".");
    }
    return audit;
}

}  // namespace brisolo
