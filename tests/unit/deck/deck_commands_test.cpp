/*
 * Drives ChooseBackgroundColour with a scripted dialog through confirm, cancel and a thrown error,
 * with one colour variable carried across all three steps, so the later two check against the
 * colour the first one set.
 */
#include "deck/deck_commands.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace brisolo {
namespace {

class ScriptedColour final : public ColourChooser {
  public:
    enum { Confirm, Cancel, Fail } mode = Confirm;
    int32_t answer = 0;
    // Stays -1 until the dialog is asked, so a call that never reached it cannot match an offered
    // colour.
    int32_t offered = -1;
    std::optional<int32_t> ChooseColour(int32_t current) override {
        offered = current;
        if (mode == Fail) throw std::runtime_error("no dialog");
        if (mode == Cancel) return std::nullopt;
        return answer;
    }
};

TEST(BackgroundColour, ConfirmTakesTheColourCancelAndFailureKeepTheUsersChoice) {
    int32_t colour = 0x404000;
    ScriptedColour dialog;
    dialog.answer = 0x0000FF;
    ChooseBackgroundColour(colour, dialog);
    EXPECT_EQ(dialog.offered, 0x404000);
    EXPECT_EQ(colour, 0x0000FF);

    dialog.mode = ScriptedColour::Cancel;
    ChooseBackgroundColour(colour, dialog);
    EXPECT_EQ(dialog.offered, 0x0000FF);
    EXPECT_EQ(colour, 0x0000FF);

    dialog.mode = ScriptedColour::Fail;
    ChooseBackgroundColour(colour, dialog);
    EXPECT_EQ(colour, 0x0000FF);
}

}  // namespace
}  // namespace brisolo
