#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brisolo {

enum class PictureKind { Question, Answer, Combined };

// Markers searched case-sensitively anywhere in a file name.
inline constexpr std::string_view kQuestionMarker = "Frage";
inline constexpr std::string_view kAnswerMarker = "Antwort";
inline constexpr std::string_view kCombinedMarker = "Beidseitig";  // the card browser's
inline constexpr std::string_view kCombinedShortMarker = "Beid";   // counts, start check, show

// Part suffixes after the card key (lower-case extensions; looked up by exact name).
inline constexpr std::string_view kQuestionSuffix = "__Frage";
inline constexpr std::string_view kAnswerSuffix = "_Antwort";
inline constexpr std::string_view kCombinedSuffix = "_Beidseitig";

// The end of a card's picture name after its key, by kind.
inline constexpr std::string_view PartSuffix(PictureKind kind) {
    return kind == PictureKind::Question ? kQuestionSuffix
           : kind == PictureKind::Answer ? kAnswerSuffix
                                         : kCombinedSuffix;
}

inline constexpr size_t kCardKeyLength = 6;

// The first six characters of a file name (fewer when the name is shorter).
std::string CardKey(std::string_view fileName);

inline bool HasMarker(std::string_view fileName, std::string_view marker) {
    return fileName.find(marker) != std::string_view::npos;
}

// True when the name's last three characters, lower-cased, are "jpg".
bool HasJpgEnding(std::string_view fileName);

// The browser's single-name test: the kind's marker ("Beidseitig" for Combined) plus the ending.
bool IsPictureOfKind(std::string_view fileName, PictureKind kind);

// The one ordering of every file list: case-insensitive, punctuation before digits before
// letters. Returns true when a sorts before b.
bool FileNameLess(std::string_view a, std::string_view b);
void SortFileNames(std::vector<std::string>& names);

// "*.jpg" and "*.wav;*.mp3": the extension compared without regard to case.
bool MatchesPictureListing(std::string_view fileName);
bool MatchesSoundListing(std::string_view fileName);

// Counts of the three kinds by the markers "Frage", "Antwort" and "Beid", each tested
// on its own. 32-bit, so that no deck can overflow them.
struct KindCounts {
    int32_t questions = 0;
    int32_t answers = 0;
    int32_t combined = 0;
    bool AllKinds() const { return questions > 0 && answers > 0 && combined > 0; }
};
KindCounts CountKinds(const std::vector<std::string>& pictures);

}  // namespace brisolo
