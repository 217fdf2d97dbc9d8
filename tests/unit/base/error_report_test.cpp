#include "base/error_report.h"

#include <gtest/gtest.h>

#include <deque>

#include "support/base_fakes.h"

namespace brisolo {
namespace {

// Runs a routine of three operations, the second of which fails with `number`.
std::vector<int> RunRoutine(ErrorReport& report, int number) {
    // A trace of {1, 3} means the routine went past the failure, {1} that it stopped there.
    std::vector<int> done;
    if (!report.Run([&] { done.push_back(1); })) return done;
    if (!report.Run([&] { throw PlatformError{number}; })) return done;
    if (!report.Run([&] { done.push_back(3); })) return done;
    return done;
}

TEST(ErrorReport, AnswersDecideWhetherTheRoutineGoesOn) {
    struct Case {
        ErrorAnswer answer;
        std::vector<int> expected;
    };
    for (const Case& c : {Case{ErrorAnswer::Retry, {1, 3}}, Case{ErrorAnswer::Ignore, {1, 3}},
                          Case{ErrorAnswer::Abort, {1}}}) {
        ScriptedErrorDialog dialog;
        dialog.answers = {c.answer};
        ErrorReport report(dialog, "backform", "2 Nummer: ");
        EXPECT_EQ(RunRoutine(report, 53), c.expected);
        ASSERT_EQ(dialog.shown.size(), 1u);
        EXPECT_EQ(dialog.shown[0], "Fehler in Form backform2 Nummer: 53");
        EXPECT_EQ(dialog.forms, std::vector<std::string>{"backform"});  // the box's owner
    }
}

TEST(ErrorReport, Number484PassesSilently) {
    ScriptedErrorDialog dialog;
    ErrorReport report(dialog, "haupt", "10: Nummer: ");
    EXPECT_EQ(RunRoutine(report, 484), (std::vector<int>{1, 3}));
    EXPECT_TRUE(dialog.shown.empty());
    // The parts are joined without separators: "haupt", then "10: Nummer: ", then 5.
    EXPECT_EQ(report.MessageFor(5), "Fehler in Form haupt10: Nummer: 5");
}

}  // namespace
}  // namespace brisolo
