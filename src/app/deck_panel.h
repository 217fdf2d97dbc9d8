#pragma once

#include <QLabel>
#include <QRect>
#include <QToolButton>
#include <QWidget>
#include <string>

#include "deck/deck.h"
#include "deck/deck_view.h"

namespace brisolo {

class PreviewPrefetch;
class ShowPanel;

// The main window's deck: the two status lines, the three preview boxes, the four
// navigation buttons, and the deck logic's view of the window. Like the show panel it lies
// over the whole client area and takes clicks only where its controls are.
class DeckPanel final : public QWidget, public DeckView {
    Q_OBJECT

  public:
    // options: the show panel, whose mode, sound and start controls the deck logic sets.
    DeckPanel(Deck& deck, ShowPanel& options, QWidget* window);

    // The start picture: the placeholder in the combined box, the other two hidden.
    void ShowStartPicture();

    // A preview box's place in the window's design, in twips.
    static QRect BoxTw(PreviewBox box);
    // Previews decoded ahead, taken before decoding a file here; null for none.
    void UseEarlyPreviews(PreviewPrefetch* previews) { earlyPreviews_ = previews; }

    // DeckView
    void SetStatus(const std::string& text) override;
    void SetStatus2(const std::string& text) override;
    void SetStartEnabled(bool enabled) override;
    void SetModeEnabled(int mode, bool enabled) override;
    bool IsModeEnabled(int mode) const override;
    void TickMode(int mode) override;
    int TickedMode() const override;
    void SetSoundOptionsEnabled(bool enabled) override;
    bool LoadPicture(PreviewBox box, const std::string& path) override;
    void ShowPlaceholder(PreviewBox box) override;
    void SetBoxVisible(PreviewBox box, bool visible) override;
    void ShowSoundNotice() override;

  signals:
    // A deck with sounds was loaded and the notice is wanted.
    void soundNoticeWanted();

  private:
    QLabel* Box(PreviewBox box) const;
    // Shows the placeholder in the combined box, or plain background while a question or
    // answer box lies over it.
    void RefreshCombinedPlaceholder();
    // The combined box's accessible name, after what it now shows.
    void NameCombinedBox();

    Deck& deck_;
    ShowPanel& options_;
    QLabel* status = nullptr;
    QLabel* beides = nullptr;
    QLabel* fragepic = nullptr;
    QLabel* antwortpic = nullptr;
    QLabel* muster = nullptr;
    QLabel* status2 = nullptr;
    bool combinedHoldsPlaceholder_ = true;  // rather than a combined picture
    QToolButton* Command3 = nullptr;        // first picture
    QToolButton* Command1 = nullptr;        // previous picture
    QToolButton* Command2 = nullptr;        // next picture
    QToolButton* Command4 = nullptr;        // last picture
    PreviewPrefetch* earlyPreviews_ = nullptr;
};

}  // namespace brisolo
