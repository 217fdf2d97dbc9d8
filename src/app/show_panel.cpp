#include "app/show_panel.h"

#include <QLocale>

#include "app/app_texts.h"
#include "app/interval_field.h"
#include "app/window_units.h"
#include "deck/show_start.h"

namespace brisolo {

namespace {

// Tab enters a group of options at its ticked one, as it does once the user has chosen
// one; with none ticked, or the ticked one disabled, at the first it can reach.
void TabIntoTickedOption(const QButtonGroup& group) {
    const QAbstractButton* ticked = group.checkedButton();
    const bool reachable = ticked && ticked->isEnabled();
    for (QAbstractButton* b : group.buttons()) {
        // A reachable ticked button is the group's one Tab stop and the others take focus by click
        // alone. Otherwise every button becomes a stop, and Qt passes over the disabled ones.
        const bool tab = !reachable || b == ticked;
        b->setFocusPolicy(tab ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

}  // namespace

QStringList IntervalChoices(const QLocale& locale) {
    QStringList out;
    for (double v : {0.1, 0.2, 0.5, 0.8}) out << locale.toString(v, 'g', 3);
    for (int v : {1, 2, 3, 5, 7}) out << locale.toString(v);
    // 10, 15 and so on to 60 makes 11 entries, 20 with the nine above: as many as the combo box is
    // set to show without scrolling.
    for (int v = 10; v <= 60; v += 5) out << locale.toString(v);
    return out;
}

ShowPanel::ShowPanel(QWidget* window, const std::unique_ptr<ColourChooser>& colourChooser)
    : QWidget(window), colourChooser_(colourChooser) {
    setObjectName("showPanel");
    auto at = [](QWidget* w, int x, int y, int width, int height) {
        PlaceTw(*w, x, y, width, height);
    };

    modeGroup_ = new QButtonGroup(this);
    for (int i = 0; i < kDisplayModeCount; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(ModeInfo(i).caption), this);
        r->setObjectName(QString("sevOption1_%1").arg(i));
        modeGroup_->addButton(r, i);
        at(r, 90, 780 + i * 270, 4560, 270);
        sevOption1[static_cast<size_t>(i)] = r;
    }

    sevCheck5 = new QCheckBox(app_texts::kRandomOrder, this);
    sevCheck5->setObjectName("sevCheck5");
    at(sevCheck5, 4680, 780, 3000, 270);
    sevCheck1 = new QCheckBox(app_texts::kQuestionSound, this);
    sevCheck1->setObjectName("sevCheck1");
    at(sevCheck1, 4680, 1050, 3000, 270);
    sevCheck2 = new QCheckBox(app_texts::kAnswerSound, this);
    sevCheck2->setObjectName("sevCheck2");
    at(sevCheck2, 4680, 1320, 3000, 270);

    intervalLabel = new QLabel(app_texts::kIntervalLabel, this);
    intervalLabel->setObjectName("intervalLabel");
    at(intervalLabel, 4680, 1620, 1470, 300);
    sevText5 = new IntervalBox(this);
    sevText5->setObjectName("sevText5");
    sevText5->setInsertPolicy(QComboBox::NoInsert);
    sevText5->setMaxVisibleItems(20);
    at(sevText5, 6165, 1590, 690, 330);
    // The design's box was measured for a narrower font: the caption ends where its field
    // begins and takes what more it needs from the empty space on its left.
    intervalLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int missing = intervalLabel->sizeHint().width() - intervalLabel->width();
    if (missing > 0)
        intervalLabel->setGeometry(intervalLabel->geometry().adjusted(-missing, 0, 0, 0));
    sevText5->TieLabel(intervalLabel);
    // No validator: one would drop a refused keystroke without a word. What the field holds
    // is checked when a show starts, and refused there with a message that says why.
    secondsLabel = new QLabel(app_texts::kSeconds, this);
    secondsLabel->setObjectName("secondsLabel");
    at(secondsLabel, 6915, 1620, 960, 300);

    sevFrame1 = new QGroupBox(app_texts::kEffectsFrame, this);
    sevFrame1->setObjectName("sevFrame1");
    sevFrame1->setCheckable(true);
    sevFrame1->setChecked(true);
    at(sevFrame1, 7890, 720, 3690, 1170);
    effectGroup_ = new QButtonGroup(this);
    for (int i = 0; i < kTransitionCount; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(kTransitionTable[i].caption), sevFrame1);
        r->setObjectName(QString("effekt_%1").arg(i));
        effectGroup_->addButton(r, i);
        // The right column's captions ("> aussen") are the longest: it starts a little
        // further left, where the middle column's short ones leave room.
        static constexpr int kColumnLeft[] = {120, 1305, 2400};
        static constexpr int kColumnWidth[] = {1170, 1080, 1260};
        at(r, kColumnLeft[i % 3], 300 + (i / 3) * 270, kColumnWidth[i % 3], 270);
        effekt[static_cast<size_t>(i)] = r;
    }
    effectHint = new QLabel(app_texts::kEffectHint, sevFrame1);
    effectHint->setObjectName("effectHint");
    at(effectHint, 120, 855, 3540, 270);
    QPalette hintPalette = effectHint->palette();
    hintPalette.setColor(QPalette::WindowText, QColor(0x50, 0x50, 0x50));
    effectHint->setPalette(hintPalette);

    Command25 = new QPushButton(app_texts::kStartShow, this);
    Command25->setObjectName("Command25");
    at(Command25, 7890, 1950, 3690, 360);
    Command28 = new QPushButton(app_texts::kChooseColour, this);
    Command28->setObjectName("Command28");
    at(Command28, 7890, 2340, 3690, 360);

    connect(Command25, &QPushButton::clicked, this, &ShowPanel::startClicked);
    connect(Command28, &QPushButton::clicked, this, &ShowPanel::ChooseBackgroundColour);

    // As the window starts: mode 3, transition 1, effects frame checked.
    TickDisplayMode(3);
    TickTransition(1);
    MaskToControls(*this);
}

void ShowPanel::FillIntervalChoices() {
    sevText5->clear();
    sevText5->addItems(IntervalChoices(QLocale()));
    // Has to come last: adding entries to an empty combo box selects the first one, which would
    // leave 0.1 in the field.
    sevText5->setEditText("10");
}

void ShowPanel::TickDisplayMode(int index) {
    // An exclusive group refuses to untick its ticked button, so without this pause an index of -1
    // could not clear the group.
    modeGroup_->setExclusive(false);
    for (int i = 0; i < kDisplayModeCount; ++i)
        sevOption1[static_cast<size_t>(i)]->setChecked(i == index);
    modeGroup_->setExclusive(true);
    TabIntoTickedOption(*modeGroup_);
}

void ShowPanel::TickTransition(int index) {
    effectGroup_->setExclusive(false);
    for (int i = 0; i < kTransitionCount; ++i)
        effekt[static_cast<size_t>(i)]->setChecked(i == index);
    effectGroup_->setExclusive(true);
    TabIntoTickedOption(*effectGroup_);
}

int ShowPanel::TickedDisplayMode() const {
    // Asks the buttons in index order; as the group is exclusive outside TickDisplayMode, at most
    // one is ticked.
    for (int i = 0; i < kDisplayModeCount; ++i)
        if (sevOption1[static_cast<size_t>(i)]->isChecked()) return i;
    return -1;
}

int ShowPanel::TickedTransition() const {
    // The qualified name reaches the free function, which the member of the same name would
    // otherwise hide.
    return brisolo::TickedTransition(TickedEffects()).value_or(-1);
}

void ShowPanel::SetModeEnabled(int mode, bool enabled) {
    // The mode indexes the array unchecked, so it must lie between 0 and kDisplayModeCount - 1.
    sevOption1[static_cast<size_t>(mode)]->setEnabled(enabled);
    // Disabling the ticked mode would otherwise leave the group with no button that Tab can reach.
    TabIntoTickedOption(*modeGroup_);
}

bool ShowPanel::IsModeEnabled(int mode) const {
    return sevOption1[static_cast<size_t>(mode)]->isEnabled();
}

void ShowPanel::SetSoundOptionsEnabled(bool enabled) {
    sevCheck1->setEnabled(enabled);
    sevCheck2->setEnabled(enabled);
}

void ShowPanel::SetStartEnabled(bool enabled) { Command25->setEnabled(enabled); }

void ShowPanel::PressStart() { Command25->click(); }

ShowControls ShowPanel::ReadShowControls() const {
    ShowControls c;
    c.displayMode = TickedDisplayMode();
    // Read whether or not the effects are on, so switching them off does not lose the chosen
    // transition.
    c.transition = TickedTransition();
    c.effectsOn = sevFrame1->isChecked();
    c.randomOrder = sevCheck5->isChecked();
    c.questionSound = sevCheck1->isChecked();
    c.answerSound = sevCheck2->isChecked();
    c.interval = sevText5->currentText().toStdString();
    c.backgroundColor = backgroundColor_;
    return c;
}

void ShowPanel::ApplyShowControls(const ShowControls& c) {
    // An index that fits no button unticks them all, and TickedDisplayMode then returns -1.
    if (c.displayMode != TickedDisplayMode()) TickDisplayMode(c.displayMode);
    if (c.transition != TickedTransition()) TickTransition(c.transition);
    sevFrame1->setChecked(c.effectsOn);
    sevCheck5->setChecked(c.randomOrder);
    sevCheck1->setChecked(c.questionSound);
    sevCheck2->setChecked(c.answerSound);
    // The text goes in and out unparsed; IntervalUsable tells whether it is a usable number.
    sevText5->setEditText(QString::fromStdString(c.interval));
    backgroundColor_ = c.backgroundColor;
}

bool ShowPanel::EffectsOn() const { return sevFrame1->isChecked(); }

std::array<bool, kDisplayModeCount> ShowPanel::TickedModes() const {
    std::array<bool, kDisplayModeCount> modes{};
    for (size_t i = 0; i < modes.size(); ++i) modes[i] = sevOption1[i]->isChecked();
    return modes;
}

std::array<bool, kTransitionCount> ShowPanel::TickedEffects() const {
    std::array<bool, kTransitionCount> effects{};
    for (size_t i = 0; i < effects.size(); ++i) effects[i] = effekt[i]->isChecked();
    return effects;
}

bool ShowPanel::IntervalUsable() const { return IsUsableInterval(sevText5->currentText()); }

ShowOpening ShowPanel::Opening() const {
    ShowOpening opening;
    opening.modeButtons = TickedModes();
    opening.randomOrder = sevCheck5->isChecked();
    opening.intervalSeconds = ParseIntervalSeconds(sevText5->currentText());
    opening.questionSoundEnabled = sevCheck1->isChecked();
    opening.answerSoundEnabled = sevCheck2->isChecked();
    opening.backgroundColor = static_cast<uint32_t>(backgroundColor_);
    return opening;
}

void ShowPanel::ChooseBackgroundColour() {
    try {
        if (const auto chosen = colourChooser_->ChooseColour(backgroundColor_))
            backgroundColor_ = *chosen;
    } catch (...) {
        // A dialog that fails is treated like one that was cancelled.
    }
}

}  // namespace brisolo
