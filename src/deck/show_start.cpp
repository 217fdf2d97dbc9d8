#include "deck/show_start.h"

#include "deck/card_naming.h"
#include "deck/deck_texts.h"
#include "deck/display_modes.h"

namespace brisolo {

std::optional<std::string> ShowStartRefusal(bool folderExists,
                                            const std::vector<std::string>& pictures,
                                            const std::array<bool, kDisplayModeCount>& modeTicked) {
    if (!folderExists || pictures.empty()) return std::string(deck_texts::kNoDeckLoaded);
    const KindCounts kinds = CountKinds(pictures);
    if (kinds.AllKinds()) return std::nullopt;
    const char* const missing[] = {deck_texts::kNoQuestionPictures, deck_texts::kNoAnswerPictures,
                                   deck_texts::kNoCombinedPictures};
    for (size_t k = 0; k < kPictureKinds.size(); ++k) {
        if (CountOf(kinds, kPictureKinds[k]) > 0) continue;
        for (const DisplayModeInfo& info : kDisplayModeTable)
            if (modeTicked[static_cast<size_t>(info.mode)] && info.Needs().Has(kPictureKinds[k]))
                return std::string(missing[k]);
    }
    return std::nullopt;
}

std::optional<int> TickedTransition(const std::array<bool, kTransitionCount>& effectTicked) {
    std::optional<int> kind;
    for (int i = 0; i < kTransitionCount; ++i) {
        if (effectTicked[static_cast<size_t>(i)]) kind = i;
    }
    return kind;
}

}  // namespace brisolo
