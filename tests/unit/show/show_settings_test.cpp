#include "show/show_settings.h"

#include <gtest/gtest.h>

#include "base/settings_keys.h"
#include "deck/display_modes.h"
#include "effects/transition.h"
#include "support/base_fakes.h"

namespace brisolo {
namespace {

using namespace keys;

TEST(Settings, EmptyStoreGivesTheDefaults) {
    MemorySettingsStore store;
    ShowControls c;  // as the window starts: mode 3, effect 1, frame ticked
    c.displayMode = 3;
    // Both flags start as the opposite of their default, so true afterwards can only come from
    // LoadSettings.
    c.effectsOn = false;
    c.answerSound = false;
    LoadSettings(store, c);
    EXPECT_EQ(c.displayMode, 3);  // "Fragen" absent keeps the selection
    EXPECT_EQ(c.transition, 1);
    EXPECT_TRUE(c.effectsOn);
    EXPECT_FALSE(c.randomOrder);
    EXPECT_TRUE(c.questionSound);
    EXPECT_TRUE(c.answerSound);
    EXPECT_EQ(c.interval, "5");
    EXPECT_EQ(c.backgroundColor, 4210688);
    // Loading only reads; defaults must not be written back into an empty store.
    EXPECT_EQ(store.writes(), 0);
}

// Apart from answerSound, the values differ from what an empty store yields, so a lost entry
// cannot pass as its default.
TEST(Settings, RoundTripKeepsEveryValue) {
    MemorySettingsStore store;
    ShowControls out;
    out.displayMode = 6;
    out.transition = 0;
    out.effectsOn = false;
    out.randomOrder = true;
    out.questionSound = false;
    out.answerSound = true;
    out.interval = "12";      // not one of the list entries: stored as typed
    out.backgroundColor = 0;  // black is a colour, not "no colour"
    SaveSettings(store, out);
    // The raw text is checked too, because matching mistakes in saving and loading would cancel
    // out in the round trip.
    EXPECT_EQ(store.Read(kEinstellung, kFragen, "?"), "6");
    EXPECT_EQ(store.Read(kEinstellung, kEffekt, "?"), "0");
    EXPECT_EQ(store.Read(kEinstellung, kEffektaktiv, "?"), "aus");
    EXPECT_EQ(store.Read(kEinstellung, kZufall, "?"), "an");
    EXPECT_EQ(store.Read(kEinstellung, kFarbe, "?"), "0");

    ShowControls in;
    LoadSettings(store, in);
    EXPECT_EQ(in.displayMode, 6);
    EXPECT_EQ(in.transition, 0);
    EXPECT_FALSE(in.effectsOn);
    EXPECT_TRUE(in.randomOrder);
    EXPECT_FALSE(in.questionSound);
    EXPECT_TRUE(in.answerSound);
    EXPECT_EQ(in.interval, "12");
    EXPECT_EQ(in.backgroundColor, 0);
}

TEST(Settings, OnlyExactlyAnIsOn) {
    for (const char* value : {"An", "AN", " an", "an ", "ja", "1", ""}) {
        MemorySettingsStore store;
        store.Write(kEinstellung, kZufall, value);
        store.Write(kEinstellung, kTonF, value);
        ShowControls c;
        // Preset to true so that a skipped assignment would show.
        c.randomOrder = true;
        LoadSettings(store, c);
        EXPECT_FALSE(c.randomOrder) << '"' << value << '"';
        EXPECT_FALSE(c.questionSound) << '"' << value << '"';
        // Saving replaces the odd spelling with the plain "aus".
        SaveSettings(store, c);
        EXPECT_EQ(store.Read(kEinstellung, kZufall, "?"), "aus");
    }
}

TEST(Settings, NothingTickedKeepsTheStoredIndex) {
    MemorySettingsStore store;
    store.Write(kEinstellung, kFragen, "4");
    store.Write(kEinstellung, kEffekt, "2");
    ShowControls c;
    // An index of -1 means no choice is ticked; SaveSettings leaves that entry alone instead of
    // storing "-1".
    c.displayMode = -1;
    c.transition = -1;
    SaveSettings(store, c);
    EXPECT_EQ(store.Read(kEinstellung, kFragen, "?"), "4");
    EXPECT_EQ(store.Read(kEinstellung, kEffekt, "?"), "2");
}

TEST(Settings, StoredIndicesAndColoursOutOfRangeKeepTheCurrentValue) {
    struct Case {
        std::string fragen;
        std::string effekt;
        const char* farbe;
        int mode, transition;
        int32_t colour;
    };
    const std::string modeCount = std::to_string(kDisplayModeCount);
    const std::string effectCount = std::to_string(kTransitionCount);
    const Case cases[] = {
        {"3  ", "5", "255", 3, 5, 255},  // trailing blanks are fine
        {" 2", " 0", " 16711680 ", 2, 0, 0xFF0000},
        {std::to_string(kDisplayModeCount - 1), std::to_string(kTransitionCount - 1), "0",
         kDisplayModeCount - 1, kTransitionCount - 1, 0},   // the last of each group
        {"abc", "x", "rot", 0, 0, 77},                      // no leading number reads as 0
        {modeCount, effectCount, "99999999999", 1, 4, 77},  // outside the groups: keep
        {"-1", "-2", "-5", 1, 4, -5},
        {"2.5", "1.5", "12.5", 2, 2, 77},  // halves to even; colour must be whole
    };
    for (const auto& c : cases) {
        MemorySettingsStore store;
        store.Write(kEinstellung, kFragen, c.fragen);
        store.Write(kEinstellung, kEffekt, c.effekt);
        store.Write(kEinstellung, kFarbe, c.farbe);
        ShowControls ctl;
        ctl.displayMode = 1;
        ctl.transition = 4;
        ctl.backgroundColor = 77;
        LoadSettings(store, ctl);
        EXPECT_EQ(ctl.displayMode, c.mode) << c.fragen;
        EXPECT_EQ(ctl.transition, c.transition) << c.effekt;
        EXPECT_EQ(ctl.backgroundColor, c.colour) << c.farbe;
    }
}

}  // namespace
}  // namespace brisolo
