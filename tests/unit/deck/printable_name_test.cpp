/*
 * Checks that PrintableName escapes control characters and invalid UTF-8 byte by byte, and that it
 * shortens long names without splitting a character.
 */
#include "deck/printable_name.h"

#include <gtest/gtest.h>

namespace brisolo {
namespace {

TEST(PrintableName, ControlsAndBrokenUtf8AreEscapedTheRestStays) {
    // Some literals are split because a hex escape would swallow a following "b" or "3" as another
    // digit.
    struct Case {
        std::string name;
        const char* shown;
    } cases[] = {
        {"000001__Frage.jpg", "000001__Frage.jpg"},
        {"000002__Fräge.jpg", "000002__Fräge.jpg"},
        {"a\x1b]0;owned\x07"
         "b",
         "a\\x1B]0;owned\\x07b"},
        {"zeile\neins\r\t", "zeile\\x0Aeins\\x0D\\x09"},
        {"del\x7f", "del\\x7F"},
        {"c1\xc2\x9b"
         "31m",
         "c1\\xC2\\x9B31m"},  // U+009B, the one-byte CSI
        {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},
        {"latin1 \xe4.jpg", "latin1 \\xE4.jpg"},
        {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
        {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
        {"cut \xe2\x82", "cut \\xE2\\x82"},
        {"back\\slash", "back\\\\slash"},
    };
    for (const Case& c : cases) EXPECT_EQ(PrintableName(c.name), c.shown) << c.shown;
}

TEST(PrintableName, LongNamesAreCutAtACharacterBoundary) {
    EXPECT_EQ(PrintableName("abcdef", 3), "abc…");
    // The limit counts bytes, and the character that reaches it is kept whole: two "ä" take four
    // bytes.
    EXPECT_EQ(PrintableName("ääää", 3), "ää…");
    EXPECT_EQ(PrintableName("abc", 3), "abc");
}

}  // namespace
}  // namespace brisolo
