#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "deck/card_naming.h"

namespace brisolo {

// Index of the ticked display-mode option (sevOption1).
enum class DisplayMode : int16_t {
    QuestionOnly = 0,
    AnswerOnly = 1,
    CombinedOnly = 2,
    QuestionThenAnswer = 3,
    AnswerThenQuestion = 4,
    QuestionThenCombined = 5,
    AnswerThenCombined = 6,
};

inline constexpr std::array<PictureKind, 3> kPictureKinds = {
    PictureKind::Question, PictureKind::Answer, PictureKind::Combined};

// A set of picture kinds.
struct KindSet {
    bool question = false, answer = false, combined = false;
    constexpr bool Has(PictureKind k) const {
        return k == PictureKind::Question ? question : k == PictureKind::Answer ? answer : combined;
    }
    constexpr KindSet With(PictureKind k) const {
        KindSet s = *this;
        (k == PictureKind::Question ? s.question
         : k == PictureKind::Answer ? s.answer
                                    : s.combined) = true;
        return s;
    }
};

// One display mode: its caption, the kind of a card's first picture, the kind of the second
// one for the two-step modes, and the kinds a deck must have for the option to be offered.
// Only "Frage mit Antwort zeigen" asks for more than it shows: it is offered only when the
// deck has all three kinds.
struct DisplayModeInfo {
    DisplayMode mode;
    const char* caption;
    PictureKind first;
    std::optional<PictureKind> partner;
    KindSet offeredWith;

    // The kinds a show in this mode draws.
    constexpr KindSet Needs() const {
        return partner ? KindSet{}.With(first).With(*partner) : KindSet{}.With(first);
    }
};

inline constexpr std::array<DisplayModeInfo, 7> kDisplayModeTable = {{
    {DisplayMode::QuestionOnly,
     "nur Frage zeigen",
     PictureKind::Question,
     std::nullopt,
     {true, false, false}},
    {DisplayMode::AnswerOnly,
     "nur Antwort zeigen",
     PictureKind::Answer,
     std::nullopt,
     {false, true, false}},
    {DisplayMode::CombinedOnly,
     "Frage mit Antwort zeigen",
     PictureKind::Combined,
     std::nullopt,
     {true, true, true}},
    {DisplayMode::QuestionThenAnswer,
     "erst Frage, dann Antwort zeigen",
     PictureKind::Question,
     PictureKind::Answer,
     {true, true, false}},
    {DisplayMode::AnswerThenQuestion,
     "erst Antwort, dann Frage zeigen",
     PictureKind::Answer,
     PictureKind::Question,
     {true, true, false}},
    {DisplayMode::QuestionThenCombined,
     "erst Frage, dann Frage mit Antwort zeigen",
     PictureKind::Question,
     PictureKind::Combined,
     {true, false, true}},
    {DisplayMode::AnswerThenCombined,
     "erst Antwort, dann Frage mit Antwort zeigen",
     PictureKind::Answer,
     PictureKind::Combined,
     {false, true, true}},
}};

inline constexpr int kDisplayModeCount = static_cast<int>(kDisplayModeTable.size());

inline constexpr const DisplayModeInfo& ModeInfo(DisplayMode mode) {
    return kDisplayModeTable[static_cast<size_t>(mode)];
}
inline constexpr const DisplayModeInfo& ModeInfo(int index) {
    return kDisplayModeTable[static_cast<size_t>(index)];
}

// The count of a kind.
inline int CountOf(const KindCounts& counts, PictureKind kind) {
    return kind == PictureKind::Question ? counts.questions
           : kind == PictureKind::Answer ? counts.answers
                                         : counts.combined;
}

// Whether the main window offers the mode for a deck with these counts.
inline bool ModeOffered(const DisplayModeInfo& info, const KindCounts& counts) {
    for (PictureKind k : kPictureKinds)
        if (info.offeredWith.Has(k) && CountOf(counts, k) == 0) return false;
    return true;
}

static_assert(
    [] {
        for (size_t i = 0; i < kDisplayModeTable.size(); ++i)
            if (static_cast<size_t>(kDisplayModeTable[i].mode) != i) return false;
        return true;
    }(),
    "the table is indexed by mode");

}  // namespace brisolo
