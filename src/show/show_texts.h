#pragma once

#include <string>
#include <string_view>

// Every text the show room puts before a user, in one place.
namespace brisolo::show_texts {

// Why a show cannot start with this interval text, with examples in the user's number
// format.
inline std::string IntervalRefusalText(std::string_view decimalPoint) {
    const std::string point(decimalPoint);
    return "Bitte eine Zahl von Sekunden zwischen 0 und 65" + point +
           "535 eingeben, zum Beispiel „0" + point + "5“ oder „10“.";
}

// Said once, after a show, when the sound library cannot be loaded.
inline std::string SoundLibraryMissing(std::string_view soname) {
    return "Brisolo kann keine Töne abspielen: Die Programmbibliothek „" + std::string(soname) +
           "“ fehlt oder lässt sich nicht laden.";
}

}  // namespace brisolo::show_texts
