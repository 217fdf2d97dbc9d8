/*
 * Reads a card's key and picture kind out of its file name and defines the order of file lists.
 * Endings and sorting ignore ASCII letter case, while markers are matched exactly. The sort order
 * matters beyond display: it puts a card's question before its answer and its combined picture,
 * and the card browser's stepping builds on that.
 */
#include "deck/card_naming.h"

#include <algorithm>
#include <cstdint>

namespace brisolo {

std::string CardKey(std::string_view fileName) {
    return std::string(fileName.substr(0, kCardKeyLength));
}

namespace {

// Changes A to Z and leaves other bytes alone, so the result does not depend on the locale and
// UTF-8 sequences stay intact.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithIgnoringCase(std::string_view name, std::string_view ending) {
    // Without this test the subtraction below would wrap around for a name shorter than the
    // ending.
    if (name.size() < ending.size()) return false;
    auto tail = name.substr(name.size() - ending.size());
    return std::equal(tail.begin(), tail.end(), ending.begin(),
                      [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

// Collation class of one byte: punctuation and other symbols, then digits, then
// letters; bytes of non-ASCII characters sort after the ASCII letters.
int CharClass(unsigned char c) {
    if (c >= '0' && c <= '9') return 1;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return 2;
    if (c >= 0x80) return 3;
    return 0;
}

}  // namespace

bool HasJpgEnding(std::string_view fileName) { return EndsWithIgnoringCase(fileName, "jpg"); }

bool IsPictureOfKind(std::string_view fileName, PictureKind kind) {
    if (!HasJpgEnding(fileName)) return false;
    switch (kind) {
        case PictureKind::Question:
            return HasMarker(fileName, kQuestionMarker);
        case PictureKind::Answer:
            return HasMarker(fileName, kAnswerMarker);
        case PictureKind::Combined:
            return HasMarker(fileName, kCombinedMarker);
    }
    return false;
}

bool FileNameLess(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto cb = static_cast<unsigned char>(LowerAscii(b[i]));
        if (ca == cb) continue;
        const int ka = CharClass(ca), kb = CharClass(cb);
        // The class decides before the byte value: in "K00001__Frage.jpg" against
        // "K00001_Antwort.jpg" the second underscore is class 0 and the "a" class 2, so the
        // question comes first.
        if (ka != kb) return ka < kb;
        return ca < cb;
    }
    // One name is a prefix of the other here, apart from letter case; the shorter sorts first.
    if (a.size() != b.size()) return a.size() < b.size();
    // Names that differ only in letter case still need one fixed order.
    return a < b;
}

void SortFileNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return FileNameLess(a, b); });
}

// Stricter than HasJpgEnding, which does not ask for the dot: "xjpg" passes there and fails here.
bool MatchesPictureListing(std::string_view fileName) {
    return EndsWithIgnoringCase(fileName, ".jpg");
}

bool MatchesSoundListing(std::string_view fileName) {
    return EndsWithIgnoringCase(fileName, ".wav") || EndsWithIgnoringCase(fileName, ".mp3");
}

KindCounts CountKinds(const std::vector<std::string>& pictures) {
    KindCounts counts;
    for (const auto& name : pictures) {
        // The tests are independent, so a name with two markers counts under both kinds. "Beid"
        // also matches names containing "Beidseitig".
        if (HasMarker(name, kQuestionMarker)) ++counts.questions;
        if (HasMarker(name, kAnswerMarker)) ++counts.answers;
        if (HasMarker(name, kCombinedShortMarker)) ++counts.combined;
    }
    return counts;
}

}  // namespace brisolo
