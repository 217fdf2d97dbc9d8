#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "deck/deck_ports.h"
#include "show/card_sequencer.h"
#include "show/show_settings.h"

namespace brisolo {

class IntervalBox;

// The main window's show options: display modes, effects, sounds, order, interval,
// background colour and the start button. It lies over the whole client area in the
// window's own coordinates and takes clicks only where its controls are.
class ShowPanel final : public QWidget {
    Q_OBJECT

  public:
    // colourChooser is the application's slot: the chooser it holds when the colour button is
    // clicked opens.
    ShowPanel(QWidget* window, const std::unique_ptr<ColourChooser>& colourChooser);

    // The interval list in the user's number format, "10" in the field.
    void FillIntervalChoices();

    // Ticks one option of a group and unticks the others; -1 unticks all.
    void TickDisplayMode(int index);
    void TickTransition(int index);
    int TickedDisplayMode() const;  // -1 when none
    int TickedTransition() const;

    void SetModeEnabled(int mode, bool enabled);
    bool IsModeEnabled(int mode) const;
    void SetSoundOptionsEnabled(bool enabled);
    void SetStartEnabled(bool enabled);
    // Clicks the start button as the user would, so a disabled one does nothing.
    void PressStart();

    // The options as the settings store sees them, and back.
    ShowControls ReadShowControls() const;
    void ApplyShowControls(const ShowControls& controls);

    bool EffectsOn() const;
    std::array<bool, kDisplayModeCount> TickedModes() const;
    std::array<bool, kTransitionCount> TickedEffects() const;
    // The interval field holds a number of seconds the show can time.
    bool IntervalUsable() const;
    // What the show window opens with.
    ShowOpening Opening() const;

    int32_t BackgroundColour() const { return backgroundColor_; }

  signals:
    void startClicked();

  private:
    // The colour dialog over the current colour. A cancelled or failing dialog keeps the
    // colour the user had, rather than throwing the choice away.
    void ChooseBackgroundColour();

    const std::unique_ptr<ColourChooser>& colourChooser_;
    std::array<QRadioButton*, kDisplayModeCount> sevOption1{};
    QGroupBox* sevFrame1 = nullptr;
    std::array<QRadioButton*, kTransitionCount> effekt{};
    QLabel* effectHint = nullptr;
    QCheckBox* sevCheck5 = nullptr;
    QCheckBox* sevCheck1 = nullptr;
    QCheckBox* sevCheck2 = nullptr;
    QLabel* intervalLabel = nullptr;
    IntervalBox* sevText5 = nullptr;
    QLabel* secondsLabel = nullptr;
    QPushButton* Command25 = nullptr;
    QPushButton* Command28 = nullptr;
    QButtonGroup* modeGroup_ = nullptr;
    QButtonGroup* effectGroup_ = nullptr;
    int32_t backgroundColor_ = kDefaultBackgroundColor;
};

// The interval choices: 0.1 ... 60 seconds, fractions in the given locale's format.
QStringList IntervalChoices(const QLocale& locale);

}  // namespace brisolo
