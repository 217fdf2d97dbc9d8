#include "deck/deck_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "base/settings_keys.h"
#include "support/base_fakes.h"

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

// Opens the addresses it is told to, in turn; records every attempt.
class ScriptedOpener final : public AddressOpener {
  public:
    std::vector<std::string> opens;  // the addresses that open
    std::vector<std::string> tried;
    bool OpenAddress(const std::string& address) override {
        tried.push_back(address);
        return std::find(opens.begin(), opens.end(), address) != opens.end();
    }
};

TEST(InfoPage, OpensTheStoredAddressElseOursElseNamesThePage) {
    const std::string ours = kDefaultInfoAddress;
    const std::string theirs = "https://example.org/karten/Info.htm";
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        std::vector<std::string> opens;
        std::vector<std::string> tried;
        std::string named;  // "" : no message
    } cases[] = {
        {"ours opens", std::nullopt, {ours}, {ours}, ""},
        {"theirs opens", theirs, {theirs, ours}, {theirs}, ""},
        {"theirs fails, ours opens", theirs, {ours}, {theirs, ours}, ""},
        {"no browser", std::nullopt, {}, {ours}, ours},
        {"no browser for theirs", theirs, {}, {theirs, ours}, theirs},
        {"stored is no web address", "file:///etc/passwd", {}, {"file:///etc/passwd", ours}, ours},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore settings;
        if (c.stored) settings.Write(keys::kEinstellung, keys::kInfoAddress, *c.stored);
        ScriptedOpener opener;
        opener.opens = c.opens;
        RecordingMessages messages;
        OpenInfoPage(settings, opener, messages);
        EXPECT_EQ(opener.tried, c.tried);
        if (c.named.empty()) {
            EXPECT_TRUE(messages.shown.empty());
            continue;
        }
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].title, "Brisolo");
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(messages.shown[0].text,
                  "Die Informationsseite lässt sich auf diesem Computer nicht öffnen. Sie finden "
                  "sie im Internet unter:\n" +
                      c.named);
    }
}

}  // namespace
}  // namespace brisolo
