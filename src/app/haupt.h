#pragma once

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "deck/deck.h"
#include "deck/deck_view.h"
#include "show/show_settings.h"
#include "app/app_context.h"

namespace brisolo {

// The main window. Its controls carry the names the rest of the program knows them by,
// as object names and as members; its operations are spread over one file per subsystem.
class haupt : public QWidget {
    Q_OBJECT

public:
    explicit haupt(AppContext& app, QWidget* parent = nullptr);
    ~haupt() override;

    // The load sequence; runs once, before the window is first shown.
    void Form_Load();

    // Twips of the window's design to pixels of this screen.
    int Tw(int twips) const;

    // The show options as the settings store sees them, and back.
    ShowControls ReadShowControls() const;
    void ApplyShowControls(const ShowControls& controls);
    void LoadSettings();
    void SaveSettings();

    // Ticks one option of a group and unticks the others; -1 unticks all.
    void TickDisplayMode(int index);
    void TickTransition(int index);
    int TickedDisplayMode() const;  // -1 when none
    int TickedTransition() const;

    QAction* CoolbarButton(const QString& key) const;

    AppContext& app() { return app_; }

    // Controls
    QToolBar* Coolbar1 = nullptr;
    QLabel* status = nullptr;
    QGroupBox* modeFrame = nullptr;
    std::array<QRadioButton*, kDisplayModeCount> sevOption1{};
    QGroupBox* sevFrame1 = nullptr;
    std::array<QRadioButton*, kTransitionCount> effekt{};
    QLabel* effectHint = nullptr;
    QCheckBox* sevCheck5 = nullptr;
    QCheckBox* sevCheck1 = nullptr;
    QCheckBox* sevCheck2 = nullptr;
    QLabel* intervalLabel = nullptr;
    QComboBox* sevText5 = nullptr;
    QLabel* secondsLabel = nullptr;
    QPushButton* Command25 = nullptr;
    QPushButton* Command28 = nullptr;
    QLabel* beides = nullptr;
    QLabel* fragepic = nullptr;
    QLabel* antwortpic = nullptr;
    QLabel* muster = nullptr;
    QLabel* status2 = nullptr;
    QToolButton* Command3 = nullptr;  // first picture
    QToolButton* Command1 = nullptr;  // previous picture
    QToolButton* Command2 = nullptr;  // next picture
    QToolButton* Command4 = nullptr;  // last picture
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* updtimer = nullptr;

    // Main-window state
    Deck deck;
    int32_t backgroundColor = kDefaultBackgroundColor;
    bool firstRun = false;

    // ---- deck ----
    void WireDeck();
    void LoadDeck();
    void Zip_Unzip();
    bool ClearFolder(const std::string& path);
    void UpdateDeckSummary();
    void UpdateSoundOptions();
    void ShowCurrentCard();
    std::string FindQuestionFor(const std::string& answerName) const;
    void Command3_Click();  // first picture
    void Command1_Click();  // previous picture
    void Command2_Click();  // next picture
    void Command4_Click();  // last picture
    void Coolbar1_ButtonClick(const QString& key);
    void ChooseBackgroundColour();
    void OpenInfoPage();
    // Opens the sound notice after a deck with sounds was loaded; set by its owner.
    std::function<void()> openSoundNotice;
    std::unique_ptr<DeckView> deckView;
    bool loadingDeck = false;

    // ---- show ----
    void WireShow();
    // The start button: checks the deck against the display mode, hides this window and
    // opens the show window without waiting for it.
    void StartShow();
    // The show window while a show runs, else null.
    QWidget* showWindow = nullptr;

    // ---- update ----
    void WireUpdate();
    // One update attempt: each tick of updtimer, and the update window's check button.
    void mupdaten();
    // The toolbar's "update": opens the update window, or brings it to the front.
    void ShowUpdateWindow();
    class UpdateController* updateController_ = nullptr;  // child of this window
    QWidget* updateWindow_ = nullptr;                      // while it is open

    // ---- lifecycle ----
    void WireLifecycle();
    // Keeps the outer size within 11910 x 7380 twips; a minimised window is left alone.
    void Form_Resize();
    void resizeEvent(QResizeEvent* event) override;
    void Timer1_Timer();  // the sound notice, once, a second after the start
    void Timer2_Timer();  // first start only: the information message, then the shipped deck
    // Opens the notice window modeless over this one, or brings an open one to the front.
    void OpenNotice();
    QPointer<QWidget> noticeWindow;
    // The program ends with its main window, even when that window was hidden at the time.
    void EndRun();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void FillIntervalChoices();

    AppContext& app_;
    QButtonGroup* modeGroup_ = nullptr;
    QButtonGroup* effectGroup_ = nullptr;
    bool closing_ = false;
};

// Closes every open top-level window whose name is not "haupt"; a nested call does nothing.
void UnloadOtherWindows();

// The interval choices: 0.1 ... 60 seconds, fractions in the given locale's format.
QStringList IntervalChoices(const QLocale& locale);

}  // namespace brisolo
