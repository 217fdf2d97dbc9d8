#include "show/sound.h"

namespace brisolo {

void CardSounds::PlayCardSound(const std::string& name, const std::vector<std::string>& files,
                               const std::string& folder, ErrorReport& report) {
    const std::string wave = name + ".wav";
    const std::string mp3 = name + ".mp3";
    // The whole list is walked even after a hit, so a card with both kinds plays both, in list
    // order. Names compare exactly: "000001__Frage.WAV" is not this card's sound.
    for (const std::string& entry : files) {
        if (entry == wave) {
            if (!report.Run([&] { waves_.PlayAsync(folder + "/" + wave); })) return;
        }
        if (entry == mp3) {
            if (!report.Run([&] { MciStop(kSoundAlias); })) return;
            if (!report.Run([&] { MciPlay(folder + "/" + mp3, kSoundAlias); })) return;
        }
    }
}

bool CardSounds::MciPlay(const std::string& file, const std::string& alias) {
    std::string shortPath = mci_.ShortPath(file);
    if (shortPath.empty()) return false;
    shortPath = shortPath.substr(0, shortPath.find('\0'));
    if (mci_.Send("open " + shortPath + " type MPEGVideo alias " + alias) != 0) return false;
    return mci_.Send("play " + alias + " from 0") == 0;
}

void CardSounds::MciStop(const std::string& alias) {
    // Both are sent whatever they answer: stopping an alias that is not open is harmless.
    mci_.Send("stop " + alias);
    mci_.Send("close " + alias);
}

}  // namespace brisolo
