#pragma once

#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/app_context.h"
#include "deck/deck.h"
#include "deck/deck_loading.h"

class QAction;
class QMimeData;

namespace brisolo {

class DeckPanel;
class PreviewPrefetch;
class ShowPanel;
class ShowWindow;
class UpdateController;

// The main window ("haupt"): the toolbar, the show panel and the deck panel, its three
// timers and the windows it opens. Tests and the accessibility bus find its controls by
// their object names.
class MainWindow : public QWidget {
    Q_OBJECT

  public:
    explicit MainWindow(AppContext& app, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The load sequence; runs once, before the window is first shown.
    void Form_Load();
    // Returns once the first card's previews, decoded while the window was built, are ready.
    void WaitForEarlyPreviews();

    // Twips of the window's design to pixels of this screen.
    int Tw(int twips) const;

    // The toolbar button of a key ("import", "ende", ...), or null.
    QAction* CoolbarButton(const QString& key) const;
    // Runs the command of a toolbar key, compared exactly; a key without one does nothing.
    void Coolbar1_ButtonClick(const QString& key);

    // Asks for a deck (the shipped one on the first run) and loads it.
    void LoadDeck();
    // Loads a deck named from outside (command line, another start, a drop) as the open
    // dialog's choice would be, once the window is free for it.
    void OpenDeckFile(const QString& path);
    // Raises the window over the others, unless a show has the screen.
    void BringToFront();
    // One local ".dia" file, the only drop the window takes.
    static bool IsDeckDrop(const QMimeData* data);
    // The start button: checks the deck against the display mode, hides this window and
    // opens the show window without waiting for it.
    void StartShow();
    // One update attempt: each tick of updtimer, and the update window's check button.
    void mupdaten();
    // The toolbar's "update": opens the update window, or brings it to the front.
    void ShowUpdateWindow();
    // Opens the notice window modeless over this one, or brings an open one to the front.
    void OpenNotice();
    // Keeps the outer size within 11910 x 7380 twips; a minimised window is left alone.
    void Form_Resize();

    const Deck& CurrentDeck() const { return deck_; }
    bool FirstRun() const { return firstRun_; }
    int32_t BackgroundColour() const;
    // The show window while a show runs, the notice window while it is open, else null.
    QWidget* RunningShow() const;
    QWidget* CurrentNotice() const { return noticeWindow_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // Says once a run, after a show, that the sound library could not be loaded.
    void TellMissingSoundLibrary();
    // One toolbar button: its key, caption, icon, whether it shows, its shortcut, and what
    // it runs.
    struct ToolbarButton {
        const char* key;
        const char* caption;
        const char* icon;  // ControlIcon
        bool visible;
        const char* keys;  // the shortcut, in QKeySequence's portable form; null for none
        void (MainWindow::*handler)();
    };
    static const ToolbarButton kToolbar[];

    // Decodes the first card's previews of the deck in place while the window is built.
    void StartEarlyPreviews();
    void BuildToolbar();
    void RunLoad(const std::function<void(DeckLoadEnv&)>& load);
    void OpenPendingDeck();
    void LoadSettings();
    void SaveSettings();
    void OpenInfoPage();
    void PressStart();
    void CloseWindow();
    void Timer1_Timer();  // the sound notice, once, a second after the start
    void Timer2_Timer();  // first start only: the information message, then the shipped deck
    // The program ends with its main window, even when that window was hidden at the time.
    void EndRun();

    AppContext& app_;
    Deck deck_;
    bool firstRun_ = false;
    bool loadingDeck_ = false;
    bool closing_ = false;
    bool soundLibraryTold_ = false;

    QToolBar* Coolbar1 = nullptr;
    ShowPanel* showPanel_ = nullptr;
    DeckPanel* deckPanel_ = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* updtimer = nullptr;

    QPointer<ShowWindow> showWindow_;
    QPointer<QWidget> noticeWindow_;
    QPointer<QWidget> updateWindow_;
    UpdateController* updateController_ = nullptr;  // child of this window
    QString pendingDeck_;
    QTimer* pendingDeckTimer_ = nullptr;
    // The first card's previews, decoded while the window is built; gone after the load
    // sequence.
    std::unique_ptr<PreviewPrefetch> earlyPreviews_;
};

// Closes every open top-level window whose name is not "haupt"; a nested call does nothing.
void UnloadOtherWindows();

}  // namespace brisolo
