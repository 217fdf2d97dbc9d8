#include "deck/deck_summary.h"

#include "deck/card_browser.h"
#include "deck/deck_texts.h"
#include "deck/display_modes.h"

namespace brisolo {

std::string DeckStatusText(const std::string& lastFileName, const KindCounts& counts) {
    std::string text = deck_texts::DeckHolds(lastFileName);
    if (counts.questions > 0) text += deck_texts::Questions(counts.questions);
    if (counts.answers > 0) text += deck_texts::Answers(counts.answers);
    if (counts.combined > 0) text += deck_texts::Combinations(counts.combined);
    return text;
}

// Two kinds win over one: 5 questions and 5 answers give 3 whether or not combined pictures exist,
// while 5 questions and 5 combined pictures without answers give 0.
int PreselectedMode(const KindCounts& counts) {
    if (counts.answers > 0 && counts.questions > 0) return 3;
    if (counts.answers > 0) return 1;
    if (counts.questions > 0) return 0;
    if (counts.combined > 0) return 2;
    return -1;
}

void UpdateDeckSummary(Deck& deck, DeckView& view) {
    if (deck.pictures.empty()) {
        view.SetStatus(deck_texts::kEmptyDeckStatus);
        view.SetStartEnabled(false);
        return;
    }
    deck.currentIndex = -1;
    deck.lastIndex = static_cast<int32_t>(deck.pictures.size()) - 1;
    view.SetStartEnabled(true);

    const KindCounts counts = CountKinds(deck.pictures);
    deck.allKinds = counts.AllKinds();

    for (int mode = 0; mode < kDisplayModeCount; ++mode)
        view.SetModeEnabled(mode, ModeOffered(ModeInfo(mode), counts));
    for (int mode = 0; mode < kDisplayModeCount; ++mode)
        if (!view.IsModeEnabled(mode) && view.TickedMode() == mode) view.TickMode(-1);

    view.SetStatus(DeckStatusText(deck.lastFileName, counts));

    ShowNextPicture(deck, view);

    // A deck of combined pictures only ticks mode 2 although it is disabled: the show
    // can still be started with it.
    const int preselected = PreselectedMode(counts);
    if (preselected >= 0) view.TickMode(preselected);
}

namespace {

// Takes down the pictures a summary loads and nothing else.
class PictureRecorder final : public DeckView {
  public:
    std::vector<std::pair<PreviewBox, std::string>> loaded;

    void SetStatus(const std::string&) override {}
    void SetStatus2(const std::string&) override {}
    void SetStartEnabled(bool) override {}
    void SetModeEnabled(int, bool) override {}
    bool IsModeEnabled(int) const override { return true; }
    void TickMode(int) override {}
    int TickedMode() const override { return -1; }
    void SetSoundOptionsEnabled(bool) override {}
    // Reports success for each path without opening the file, so the shared code carries on as if
    // the picture had been decoded.
    bool LoadPicture(PreviewBox box, const std::string& path) override {
        loaded.emplace_back(box, path);
        return true;
    }
    void ShowPlaceholder(PreviewBox) override {}
    void SetBoxVisible(PreviewBox, bool) override {}
    void ShowSoundNotice() override {}
};

}  // namespace

std::vector<std::pair<PreviewBox, std::string>> FirstCardPictures(const Deck& deck) {
    // UpdateDeckSummary writes to its deck, hence the copy.
    Deck copy = deck;
    PictureRecorder recorder;
    UpdateDeckSummary(copy, recorder);
    // A member of a local object is not moved implicitly on return; without std::move the list
    // would be copied.
    return std::move(recorder.loaded);
}

void UpdateSoundOptions(Deck& deck, DeckView& view) {
    deck.deckHasSounds = !deck.sounds.empty();
    view.SetSoundOptionsEnabled(deck.deckHasSounds);
}

}  // namespace brisolo
