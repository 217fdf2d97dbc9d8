#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QIcon>
#include <QMetaObject>
#include <QMimeData>
#include <QProgressDialog>
#include <QResizeEvent>
#include <QScreen>
#include <QUrl>
#include <QWindow>
#include <exception>

#include "app/app_texts.h"
#include "app/control_icons.h"
#include "app/deck_panel.h"
#include "app/interval_field.h"
#include "app/notice_window.h"
#include "app/preview_prefetch.h"
#include "app/show_panel.h"
#include "app/show_window.h"
#include "app/update_controller.h"
#include "app/update_window.h"
#include "app/window_units.h"
#include "base/settings_keys.h"
#include "base/version.h"
#include "deck/deck_loading.h"
#include "deck/deck_summary.h"
#include "deck/deck_texts.h"
#include "deck/folder_listing.h"
#include "deck/show_start.h"
#include "show/show_texts.h"

namespace brisolo {

namespace {

// The design's client area in twips.
constexpr int kClientWidthTw = 11670;
constexpr int kClientHeightTw = 6840;

// The outer size the main window may grow to, in twips.
constexpr int kMaxOuterWidthTw = 11910;
constexpr int kMaxOuterHeightTw = 7380;

// Where "Infos / News" leads when the settings name no page or one that does not open.
constexpr const char* kDefaultInfoAddress = "https://www.brisolo.de/Info.htm";

// The run-time error number for a window that could not be created.
constexpr int kOutOfMemoryError = 7;

// Shows a progress dialog once an extraction has taken longer than a moment, and keeps
// the window painted meanwhile. User input waits until the load is done.
class LoadProgress {
  public:
    explicit LoadProgress(QWidget* owner) : owner_(owner) { clock_.start(); }

    void Report(uint64_t done, uint64_t total) {
        const qint64 now = clock_.elapsed();
        if (now - lastUpdate_ < 40) return;
        lastUpdate_ = now;
        if (!dialog_ && now >= 300) {
            dialog_ =
                std::make_unique<QProgressDialog>(app_texts::kLoading, QString(), 0, 1000, owner_);
            dialog_->setObjectName("ladefortschritt");
            dialog_->setWindowTitle(deck_texts::kApplicationTitle);
            dialog_->setWindowModality(Qt::WindowModal);
            dialog_->setCancelButton(nullptr);
            dialog_->setMinimumDuration(0);
            dialog_->setAutoClose(false);
            dialog_->show();
        }
        if (dialog_ && total > 0)
            dialog_->setValue(static_cast<int>(std::min<uint64_t>(done * 1000 / total, 999)));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    // A message about the load must not stand beside a dialog still saying it is under way.
    void Close() { dialog_.reset(); }

  private:
    QWidget* owner_;
    QElapsedTimer clock_;
    qint64 lastUpdate_ = 0;
    std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace

// In the order the toolbar shows them; "löschen" and "hilfe" are hidden and do nothing.
const MainWindow::ToolbarButton MainWindow::kToolbar[] = {
    {"import", app_texts::kLoadDeck, "open", true, "Ctrl+O", &MainWindow::LoadDeck},
    {"löschen", app_texts::kDeleteDeck, "delete", false, nullptr, nullptr},
    {"einstellungen", app_texts::kStartDeck, "start", true, "F5", &MainWindow::PressStart},
    {"info", app_texts::kInfo, "info", true, "Ctrl+I", &MainWindow::OpenInfoPage},
    {"update", app_texts::kUpdate, "update", true, "Ctrl+U", &MainWindow::ShowUpdateWindow},
    {"hilfe", app_texts::kHelp, "help", false, nullptr, nullptr},
    {"ende", app_texts::kQuit, "quit", true, "Ctrl+Q", &MainWindow::CloseWindow},
};

void UnloadOtherWindows() {
    static bool sweeping = false;
    if (sweeping) return;
    sweeping = true;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != "haupt" && w->isVisible()) w->close();
    }
    sweeping = false;
}

MainWindow::MainWindow(AppContext& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("haupt");
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(ProgramIcon());
    resize(Tw(kClientWidthTw), Tw(kClientHeightTw));
    StartEarlyPreviews();
    BuildToolbar();
    // The show panel first: its controls come before the navigation buttons in tab order.
    showPanel_ = new ShowPanel(this, app_.colourChooser);
    deckPanel_ = new DeckPanel(deck_, *showPanel_, this);
    deckPanel_->UseEarlyPreviews(earlyPreviews_.get());
    deckPanel_->setGeometry(rect());
    showPanel_->setGeometry(rect());
    // Reading order: the navigation buttons stand in the middle column under the interval
    // field, so Tab reaches them before the effects on the right.
    QWidget* previous = showPanel_->findChild<QWidget*>("sevText5");
    for (const char* name : {"Command3", "Command1", "Command2", "Command4"}) {
        QWidget* next = deckPanel_->findChild<QWidget*>(name);
        if (previous && next) QWidget::setTabOrder(previous, next);
        previous = next;
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(500);
    updtimer = new QTimer(this);
    updtimer->setObjectName("updtimer");
    updtimer->setInterval(5000);

    CompleteAppContext(app_, *this);
    updateController_ = new UpdateController(
        app_, updtimer, [this] { close(); }, [this] { OpenInfoPage(); }, this);

    connect(Coolbar1, &QToolBar::actionTriggered, this,
            [this](QAction* action) { Coolbar1_ButtonClick(action->data().toString()); });
    connect(showPanel_, &ShowPanel::startClicked, this, &MainWindow::StartShow);
    connect(deckPanel_, &DeckPanel::soundNoticeWanted, this, &MainWindow::OpenNotice);
    connect(Timer1, &QTimer::timeout, this, &MainWindow::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &MainWindow::Timer2_Timer);
    connect(updtimer, &QTimer::timeout, this, &MainWindow::mupdaten);

    setAcceptDrops(true);
    pendingDeckTimer_ = new QTimer(this);
    pendingDeckTimer_->setSingleShot(true);
    pendingDeckTimer_->setInterval(250);
    connect(pendingDeckTimer_, &QTimer::timeout, this, &MainWindow::OpenPendingDeck);
}

MainWindow::~MainWindow() = default;

void MainWindow::StartEarlyPreviews() {
    // The deck in place is the one the load sequence will show; its first card is known
    // from the file names alone.
    Deck deck;
    deck.folder = app_.paths.extractionFolder;
    deck.pictures = ListPictures(*app_.lister, deck.folder);
    std::vector<PreviewPrefetch::Wanted> wanted;
    for (const auto& [box, path] : FirstCardPictures(deck)) {
        const QRect r = DeckPanel::BoxTw(box);
        wanted.push_back({path, QSize(Tw(r.width()), Tw(r.height()))});
    }
    if (!wanted.empty()) earlyPreviews_ = std::make_unique<PreviewPrefetch>(std::move(wanted));
}

int MainWindow::Tw(int twips) const { return Twips(*this, twips); }

void MainWindow::BuildToolbar() {
    Coolbar1 = new QToolBar(this);
    Coolbar1->setObjectName("Coolbar1");
    Coolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Coolbar1->setIconSize(QSize(16, 16));
    Coolbar1->setMovable(false);
    for (const ToolbarButton& b : kToolbar) {
        QAction* a = Coolbar1->addAction(ControlIcon(b.icon), QString::fromUtf8(b.caption));
        a->setObjectName(QString::fromUtf8(b.key));
        a->setData(QString::fromUtf8(b.key));
        a->setVisible(b.visible);
        if (b.keys) {
            const QKeySequence keys(QString::fromLatin1(b.keys));
            a->setShortcut(keys);
            a->setToolTip(
                QString("%1 (%2)").arg(a->text(), keys.toString(QKeySequence::NativeText)));
        }
        // A toolbar keeps its buttons out of the Tab chain; these are the window's commands.
        if (QWidget* button = Coolbar1->widgetForAction(a)) button->setFocusPolicy(Qt::TabFocus);
    }
    PlaceTw(*Coolbar1, 0, 0, kClientWidthTw, 450);
}

QAction* MainWindow::CoolbarButton(const QString& key) const {
    for (QAction* a : Coolbar1->actions())
        if (a->data().toString() == key) return a;
    return nullptr;
}

void MainWindow::Coolbar1_ButtonClick(const QString& key) {
    for (const ToolbarButton& b : kToolbar) {
        if (key != QString::fromUtf8(b.key)) continue;
        if (b.handler) (this->*b.handler)();
        return;
    }
}

void MainWindow::WaitForEarlyPreviews() {
    if (earlyPreviews_) earlyPreviews_->Wait();
}

void MainWindow::Form_Load() {
    const AppPaths& paths = app_.paths;
    // A load that was cut short leaves its staging folder; the deck in place is whole.
    RemoveStaleStaging(*app_.deckFiles, paths.extractionFolder);
    if (!app_.deckFiles->PathExists(paths.extractionFolder))
        app_.deckFiles->MakeFolder(paths.extractionFolder);
    deck_.folder = paths.extractionFolder;
    deck_.pictures = ListPictures(*app_.lister, deck_.folder);
    deck_.sounds = ListSounds(*app_.lister, deck_.folder);

    SettingsStore& store = *app_.settings;
    app_.state.noticeEnabled = store.Read(keys::kHinweis, keys::kAktiv, "1") == "1";
    deck_.lastFileName = store.Read(keys::kEinstellung, keys::kLetzteDatei, keys::kDefaultLastFile);

    showPanel_->FillIntervalChoices();
    deckPanel_->ShowStartPicture();

    UpdateDeckSummary(deck_, *deckPanel_);
    UpdateSoundOptions(deck_, *deckPanel_);

    Timer1->start();
    const bool firstRun = store.Read(keys::kNeuinstall, keys::kNeu, "0") == "0";
    if (store.Read(keys::kEinstellung, keys::kUpdateSwitch, keys::kOn) == keys::kOn) {
        app_.state.updateStage = 1;
        updtimer->start();
    }
    setWindowTitle(QString(app_texts::kWindowTitle) + kProgramVersion);
    LoadSettings();
    if (firstRun) {
        firstRun_ = true;
        Timer2->start();
    }
    // The running mark reaches the file in a write the window need not wait for; it comes
    // after the reads, which would. The first-run mark waits for the shipped deck.
    store.WriteAllSoon({{keys::kUpdate, keys::kStatus, keys::kStatusRunning}});
    // Later showings read the files as they are then.
    deckPanel_->UseEarlyPreviews(nullptr);
    earlyPreviews_.reset();
}

int32_t MainWindow::BackgroundColour() const { return showPanel_->BackgroundColour(); }

QWidget* MainWindow::RunningShow() const { return showWindow_; }

void MainWindow::LoadSettings() {
    ShowControls c = showPanel_->ReadShowControls();
    brisolo::LoadSettings(*app_.settings, c);
    showPanel_->ApplyShowControls(c);
}

void MainWindow::SaveSettings() {
    brisolo::SaveSettings(*app_.settings, showPanel_->ReadShowControls());
}

void MainWindow::LoadDeck() {
    const bool firstRun = firstRun_;
    bool loaded = false;
    RunLoad([&](DeckLoadEnv& env) { loaded = brisolo::LoadDeck(deck_, firstRun_, env); });
    // The first run is over only once its deck is in place: a run that ends before (closed
    // during the greeting, killed, logged out) leaves the next start to greet and load again.
    if (firstRun && loaded) app_.settings->Write(keys::kNeuinstall, keys::kNeu, "1");
}

void MainWindow::RunLoad(const std::function<void(DeckLoadEnv&)>& load) {
    // The progress dialog lets timers run during a load; none of them may start another.
    if (loadingDeck_) return;
    loadingDeck_ = true;
    LoadProgress progress(this);
    DeckLoadEnv env{*app_.settings,
                    *app_.archiveChooser,
                    *app_.zip,
                    *app_.deckFiles,
                    *app_.lister,
                    *app_.messages,
                    *deckPanel_,
                    app_.paths.sharedDecks,
                    app_.paths.DefaultDeck(),
                    app_.paths.extractionFolder,
                    app_.state.noticeEnabled,
                    [&progress](uint64_t done, uint64_t total) { progress.Report(done, total); },
                    [&progress] { progress.Close(); }};
    load(env);
    loadingDeck_ = false;
}

void MainWindow::OpenDeckFile(const QString& path) {
    pendingDeck_ = path;
    OpenPendingDeck();
}

void MainWindow::OpenPendingDeck() {
    if (pendingDeck_.isEmpty()) return;
    // A deck that arrives while a show runs, a load or the first-run greeting is under way,
    // or a dialog waits for an answer, is loaded as soon as that is over.
    if (loadingDeck_ || showWindow_ || Timer2->isActive() || QApplication::activeModalWidget()) {
        pendingDeckTimer_->start();
        return;
    }
    const std::string path = pendingDeck_.toStdString();
    pendingDeck_.clear();
    RunLoad([this, &path](DeckLoadEnv& env) { LoadGivenDeck(deck_, path, env); });
}

void MainWindow::BringToFront() {
    if (showWindow_) return;
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

bool MainWindow::IsDeckDrop(const QMimeData* data) {
    if (!data || !data->hasUrls()) return false;
    const QList<QUrl> urls = data->urls();
    return urls.size() == 1 && urls.front().isLocalFile() &&
           urls.front().toLocalFile().endsWith(".dia", Qt::CaseInsensitive);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (IsDeckDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (!IsDeckDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    OpenDeckFile(event->mimeData()->urls().front().toLocalFile());
}

void MainWindow::OpenInfoPage() {
    const std::string stored =
        app_.settings->Read(keys::kEinstellung, keys::kInfoAddress, kDefaultInfoAddress);
    if (app_.addressOpener->OpenAddress(stored)) return;
    if (stored != kDefaultInfoAddress && app_.addressOpener->OpenAddress(kDefaultInfoAddress))
        return;
    // No browser, or its opener failed: the user learns where the page is. A stored address
    // that is no web address at all stands for ours.
    const bool web = stored.rfind("https://", 0) == 0 || stored.rfind("http://", 0) == 0;
    app_.messages->Show(deck_texts::kApplicationTitle,
                        app_texts::InfoPageNotOpened(web ? stored : kDefaultInfoAddress),
                        MessageIcon::Exclamation);
}

void MainWindow::PressStart() { showPanel_->PressStart(); }

void MainWindow::CloseWindow() { close(); }

void MainWindow::StartShow() {
    ErrorReport report(*app_.errorDialog, "haupt", "10: Nummer: ");
    auto refuse = [this](const std::string& text) {
        app_.messages->Show(deck_texts::kRefusalTitle, text, MessageIcon::None);
    };

    if (!report.Run([&] { app_.state.transitionsEnabled = showPanel_->EffectsOn(); })) return;

    const std::string& folder = app_.paths.extractionFolder;
    bool folderExists = true;
    std::vector<std::string> pictures;
    if (!report.Run([&] { folderExists = app_.deckFiles->PathExists(folder); })) return;
    if (!folderExists) return refuse(deck_texts::kNoDeckLoaded);
    // A list of its own: the browser's list and index stay as the deck left them.
    if (!report.Run([&] { pictures = ListPictures(*app_.lister, folder); })) return;
    const std::array<bool, kDisplayModeCount> modes = showPanel_->TickedModes();
    std::optional<std::string> refusal;
    if (!report.Run([&] { refusal = ShowStartRefusal(true, pictures, modes); })) return;
    if (refusal) return refuse(*refusal);
    if (!showPanel_->IntervalUsable()) return refuse(IntervalRefusal(QLocale()).toStdString());

    // The show covers the screen this window stands on: a projector, if it was moved there.
    QScreen* where = windowHandle() ? windowHandle()->screen() : screen();
    if (!report.Run([&] { hide(); })) return;
    if (!report.Run([&] {
            if (const auto kind = brisolo::TickedTransition(showPanel_->TickedEffects()))
                app_.state.transitionKind = static_cast<int16_t>(*kind);
        }))
        return show();

    const bool opened = report.Run([&] {
        const ShowOpening opening = showPanel_->Opening();
        try {
            auto* show = new ShowWindow(app_, this);
            showWindow_ = show;
            connect(show, &ShowWindow::closed, this, [this, show] {
                if (showWindow_ == show) showWindow_ = nullptr;
                show->deleteLater();
                // Once the show window has gone and this one is back.
                QMetaObject::invokeMethod(this, &MainWindow::TellMissingSoundLibrary,
                                          Qt::QueuedConnection);
            });
            show->Open(opening, where);
        } catch (const std::exception&) {
            throw PlatformError{kOutOfMemoryError};
        }
    });
    // Whatever stopped the show window from opening, the user gets this window back.
    if (!opened || !showWindow_ || !showWindow_->isVisible()) {
        if (showWindow_ && !showWindow_->ShowEnded()) showWindow_->EndTheShow();
        show();
    }
}

// A box over the running show would stop it; once it has ended the user hears why it was
// silent, once a run.
void MainWindow::TellMissingSoundLibrary() {
    const char* missing = app_.sound ? app_.sound->missingLibrary() : nullptr;
    if (!missing || soundLibraryTold_) return;
    soundLibraryTold_ = true;
    app_.messages->Show(deck_texts::kApplicationTitle, show_texts::SoundLibraryMissing(missing),
                        MessageIcon::Exclamation);
}

void MainWindow::mupdaten() { updateController_->mupdaten(); }

void MainWindow::ShowUpdateWindow() {
    if (updateWindow_) {
        updateWindow_->raise();
        updateWindow_->activateWindow();
        return;
    }
    auto* window = new UpdateWindow(
        *app_.settings, [this] { updateController_->CheckNow(); }, this);
    updateWindow_ = window;
    window->show();
    // Opened from the keyboard, it must take the keys, as the sound notice does.
    window->activateWindow();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The panels keep the window's own coordinates.
    if (deckPanel_) deckPanel_->setGeometry(rect());
    if (showPanel_) showPanel_->setGeometry(rect());
    Form_Resize();
}

void MainWindow::Form_Resize() {
    if (isMinimized()) return;
    // The limits are for the outer frame; the frame's own share depends on the desktop.
    const QSize outer = frameGeometry().size();
    const QSize frame = outer - size();
    const int maxWidth = Tw(kMaxOuterWidthTw), maxHeight = Tw(kMaxOuterHeightTw);
    QSize wanted = size();
    if (outer.width() > maxWidth) wanted.setWidth(maxWidth - frame.width());
    if (outer.height() > maxHeight) wanted.setHeight(maxHeight - frame.height());
    if (wanted != size()) resize(wanted);
}

void MainWindow::Timer1_Timer() {
    Timer1->stop();
    if (deck_.deckHasSounds && app_.state.noticeEnabled) OpenNotice();
}

void MainWindow::Timer2_Timer() {
    Timer2->stop();
    app_.messages->Show(app_texts::kFirstRunTitle, app_texts::kFirstRunText,
                        MessageIcon::Information);
    // firstRun is still set, so this opens the shipped deck without asking for a file.
    LoadDeck();
}

void MainWindow::OpenNotice() {
    if (noticeWindow_) {
        noticeWindow_->raise();
        noticeWindow_->activateWindow();
        return;
    }
    noticeWindow_ = new NoticeWindow(app_, this);
    noticeWindow_->show();
    // Like any window a program opens for its user, it comes up in front and takes the keys.
    noticeWindow_->activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing cannot be cancelled; the other windows go first, then the options are
    // saved and the updater is told that we are gone.
    if (!closing_) {
        closing_ = true;
        UnloadOtherWindows();
        SaveSettings();
        app_.settings->Write(keys::kUpdate, keys::kStatus, keys::kStatusClosed);
        // The last write holds everything the run changed: one message covers them all.
        if (const std::string problem = app_.settings->WriteProblem(); !problem.empty())
            app_.messages->Show(deck_texts::kApplicationTitle, app_texts::SettingsNotSaved(problem),
                                MessageIcon::Exclamation);
        EndRun();
    }
    event->accept();
}

void MainWindow::EndRun() {
    // The program does not end with its last window but here, also when the main window is
    // hidden (a show runs, the hand-off to the updater closes it); queued, so the close
    // finishes first.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}

}  // namespace brisolo
