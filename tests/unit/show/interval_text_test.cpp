#include "show/interval_text.h"

#include <gtest/gtest.h>

#include "show/show_texts.h"

namespace brisolo {
namespace {

struct Case {
    const char* text;
    std::optional<double> seconds;  // what the text reads as
    bool usable;                    // within the step timer's range
};

TEST(IntervalText, EitherMarkIsTheDecimalMarkAndNothingElseReadsAsANumber) {
    const Case cases[] = {
        {"0,5", 0.5, true},
        {"0.5", 0.5, true},
        {" 10 ", 10, true},
        {",5", 0.5, true},
        {".5", 0.5, true},
        {"3,", 3, true},
        {"0", 0, true},
        {"65,535", 65.535, true},
        {"65.535", 65.535, true},
        {"2.9996", 2.9996, true},
        // A group separator would make "1.5" fifteen: there is none.
        {"1.000", 1, true},
        {"1,2,3", std::nullopt, false},
        {"1.5,3", std::nullopt, false},
        {"abc", std::nullopt, false},
        {"5s", std::nullopt, false},
        {"-1", std::nullopt, false},
        {"+3", std::nullopt, false},
        {"1e3", std::nullopt, false},
        {"1 2", std::nullopt, false},
        {"", std::nullopt, false},
        {"  ", std::nullopt, false},
        {",", std::nullopt, false},
        {"65,536", 65.536, false},
        {"100", 100, false},
        {"99999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999999999999999999999999999999999999999999999999999999999999999999999999999999",
         1e300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const auto seconds = ParseIntervalSeconds(c.text);
        ASSERT_EQ(seconds.has_value(), c.seconds.has_value());
        if (seconds) {
            EXPECT_DOUBLE_EQ(*seconds, *c.seconds);
        }
        EXPECT_EQ(IsUsableIntervalText(c.text), c.usable);
    }
}

TEST(IntervalText, RefusalNamesExamplesInTheUsersFormat) {
    const std::string german = show_texts::IntervalRefusalText(",");
    EXPECT_NE(german.find("„0,5“"), std::string::npos);
    EXPECT_NE(german.find("65,535"), std::string::npos);
    EXPECT_NE(show_texts::IntervalRefusalText(".").find("„0.5“"), std::string::npos);
}

}  // namespace
}  // namespace brisolo
