#include "show/interval_text.h"

#include <gtest/gtest.h>

#include "show/show_texts.h"

namespace brisolo {
namespace {

struct Case {
    const char* text;
    const char* decimalPoint;
    IntervalInput input;
    double seconds;  // what a usable text reads as
};

TEST(IntervalText, ReadsOnlyTheUsersNumberFormatWithinTheTimersRange) {
    const Case cases[] = {
        {"0,5", ",", IntervalInput::Usable, 0.5},
        {" 10 ", ",", IntervalInput::Usable, 10},
        {"0,1", ",", IntervalInput::Usable, 0.1},
        {",5", ",", IntervalInput::Usable, 0.5},
        {"3,", ",", IntervalInput::Usable, 3},
        {"0", ",", IntervalInput::Usable, 0},
        {"65,535", ",", IntervalInput::Usable, 65.535},
        {"0.5", ".", IntervalInput::Usable, 0.5},
        {"2.9996", ".", IntervalInput::Usable, 2.9996},
        // German: the point is a group separator, never a decimal one.
        {"1.5", ",", IntervalInput::Unusable, 0},
        {"1.000", ",", IntervalInput::Unusable, 0},
        // English: "0,1" must never read as 1 second.
        {"0,1", ".", IntervalInput::Unusable, 0},
        {"abc", ",", IntervalInput::Unusable, 0},
        {"5s", ",", IntervalInput::Unusable, 0},
        {"-1", ",", IntervalInput::Unusable, 0},
        {"+3", ",", IntervalInput::Unusable, 0},
        {"1e3", ".", IntervalInput::Unusable, 0},
        {"1,2,3", ",", IntervalInput::Unusable, 0},
        {"1 2", ",", IntervalInput::Unusable, 0},
        // Nothing yet, or too much: the user may still be typing.
        {"", ",", IntervalInput::Unfinished, 0},
        {"  ", ",", IntervalInput::Unfinished, 0},
        {",", ",", IntervalInput::Unfinished, 0},
        {"65,536", ",", IntervalInput::Unfinished, 0},
        {"100", ".", IntervalInput::Unfinished, 0},
        {"99999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999999999999999999999999999999999999999999999999999999999999999999999999999999",
         ".", IntervalInput::Unfinished, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" with \"" + c.decimalPoint + "\"");
        EXPECT_EQ(ClassifyIntervalText(c.text, c.decimalPoint), c.input);
        const auto seconds = ParseIntervalSeconds(c.text, c.decimalPoint);
        if (c.input == IntervalInput::Usable) {
            ASSERT_TRUE(seconds);
            EXPECT_DOUBLE_EQ(*seconds, c.seconds);
        } else if (c.input == IntervalInput::Unusable) {
            EXPECT_FALSE(seconds);
        }
    }
}

TEST(IntervalText, RefusalNamesExamplesInTheUsersFormat) {
    const std::string german = show_texts::IntervalRefusalText(",");
    EXPECT_NE(german.find("„0,5“"), std::string::npos);
    EXPECT_NE(german.find("65,535"), std::string::npos);
    // Every example the text names is itself usable.
    EXPECT_EQ(ClassifyIntervalText("0,5", ","), IntervalInput::Usable);
    EXPECT_EQ(ClassifyIntervalText("65,535", ","), IntervalInput::Usable);
    EXPECT_NE(show_texts::IntervalRefusalText(".").find("„0.5“"), std::string::npos);
}

}  // namespace
}  // namespace brisolo
