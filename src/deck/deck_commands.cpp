#include "deck/deck_commands.h"

#include "base/settings_keys.h"
#include "deck/deck_texts.h"

namespace brisolo {

void ChooseBackgroundColour(int32_t& backgroundColor, ColourChooser& chooser) {
    try {
        if (const auto chosen = chooser.ChooseColour(backgroundColor)) backgroundColor = *chosen;
    } catch (...) {
        // A dialog that fails is treated like one that was cancelled.
    }
}

void OpenInfoPage(SettingsStore& settings, AddressOpener& opener, MessagePort& messages) {
    const std::string stored =
        settings.Read(keys::kEinstellung, keys::kInfoAddress, kDefaultInfoAddress);
    if (opener.OpenAddress(stored)) return;
    // A stored address that is no web address at all stands for ours.
    if (stored != kDefaultInfoAddress && opener.OpenAddress(kDefaultInfoAddress)) return;
    const bool web = stored.rfind("https://", 0) == 0 || stored.rfind("http://", 0) == 0;
    messages.Show(deck_texts::kApplicationTitle,
                  deck_texts::InfoPageNotOpened(web ? stored : kDefaultInfoAddress),
                  MessageIcon::Exclamation);
}

}  // namespace brisolo
