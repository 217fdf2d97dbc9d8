#include "deck/show_start.h"

#include "deck/card_naming.h"

namespace brisolo {

std::optional<std::string> ShowStartRefusal(bool folderExists,
                                            const std::vector<std::string>& pictures,
                                            const std::array<bool, 7>& modeTicked) {
    if (!folderExists || pictures.empty()) return std::string(kNoDeckLoaded);
    const KindCounts kinds = CountKinds(pictures);
    if (kinds.AllKinds()) return std::nullopt;
    auto anyTicked = [&](std::initializer_list<int> modes) {
        for (int m : modes) {
            if (modeTicked[static_cast<size_t>(m)]) return true;
        }
        return false;
    };
    if (anyTicked({0, 3, 4, 5}) && kinds.questions == 0) return std::string(kNoQuestionPictures);
    if (anyTicked({1, 3, 4, 6}) && kinds.answers == 0) return std::string(kNoAnswerPictures);
    if (anyTicked({2, 5, 6}) && kinds.combined == 0) return std::string(kNoCombinedPictures);
    return std::nullopt;
}

std::optional<int> TickedTransition(const std::array<bool, 6>& effectTicked) {
    std::optional<int> kind;
    for (int i = 0; i < 6; ++i) {
        if (effectTicked[static_cast<size_t>(i)]) kind = i;
    }
    return kind;
}

}  // namespace brisolo
