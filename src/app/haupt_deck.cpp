/*
 * Joins the main window to the deck logic, which works on interfaces and never touches the widgets
 * itself. A button click goes to a free function together with the window's deck and deckView, and
 * that view turns the answers back into label, button and option changes. Toolbar clicks take a
 * similar path through a short-lived command adapter. WireDeck has to run before the other
 * methods, because it fills in the services and creates the view they dereference.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPainter>
#include <QProgressDialog>

#include "deck/card_browser.h"
#include "deck/card_naming.h"
#include "deck/deck_commands.h"
#include "deck/deck_loading.h"
#include "deck/deck_summary.h"
#include "app/haupt.h"
#include "platform/deck_file_system.h"
#include "platform/qt_deck_dialogs.h"
#include "platform/zip_archive.h"
#include "base/settings_keys.h"

namespace brisolo {

namespace {

// The deck logic's view of the main window's controls.
class HauptDeckView final : public DeckView {
  public:
    explicit HauptDeckView(haupt& w) : w_(w) {}

    void SetStatus(const std::string& text) override {
        w_.status->setText(QString::fromStdString(text));
    }
    void SetStatus2(const std::string& text) override {
        w_.status2->setText(QString::fromStdString(text));
    }
    void SetStartEnabled(bool enabled) override { w_.Command25->setEnabled(enabled); }
    // The mode is used directly as an index into sevOption1, so callers must pass a zero-based
    // value within that array; the same holds for IsModeEnabled.
    void SetModeEnabled(int mode, bool enabled) override {
        w_.sevOption1[static_cast<size_t>(mode)]->setEnabled(enabled);
    }
    bool IsModeEnabled(int mode) const override {
        return w_.sevOption1[static_cast<size_t>(mode)]->isEnabled();
    }
    void TickMode(int mode) override { w_.TickDisplayMode(mode); }
    int TickedMode() const override { return w_.TickedDisplayMode(); }
    void SetSoundOptionsEnabled(bool enabled) override {
        w_.sevCheck1->setEnabled(enabled);
        w_.sevCheck2->setEnabled(enabled);
    }

    // On false the box still shows what it showed before, so the caller decides what replaces an
    // unreadable picture.
    bool LoadPicture(PreviewBox box, const std::string& path) override {
        QImageReader reader(QString::fromStdString(path));
        // The file's content decides the format, not its extension: a PNG named .jpg still loads.
        reader.setDecideFormatFromContent(true);
        const QImage image = reader.read();
        if (image.isNull()) return false;
        // Unscaled from the top-left corner; the box's fixed size clips the rest.
        Box(box)->setPixmap(QPixmap::fromImage(image));
        return true;
    }

    void ShowPlaceholder(PreviewBox box) override {
        const QPixmap pattern = w_.muster->pixmap();
        QLabel* label = Box(box);
        // The combined box takes the whole pattern. A null pattern also ends here, since there is
        // no middle to cut out; setting it just empties the label.
        if (box == PreviewBox::Combined || pattern.isNull()) {
            label->setPixmap(pattern);
            return;
        }
        // The narrower boxes get the middle of the pattern, where its card and name are.
        const QSize size = label->size();
        // The cut has the label's size and is moved onto the pattern's centre: for a 400 pixel
        // wide pattern and a 200 pixel label it covers columns 100 to 299.
        QRect middle(QPoint(0, 0), size);
        middle.moveCenter(pattern.rect().center());
        label->setPixmap(pattern.copy(middle));
    }

    void SetBoxVisible(PreviewBox box, bool visible) override { Box(box)->setVisible(visible); }

    void ShowSoundNotice() override {
        // The callback is optional; while none is set, the request is dropped.
        if (w_.openSoundNotice) w_.openSoundNotice();
    }

  private:
    // Combined leaves the switch for the shared return, so a label comes back for every box. With
    // no default case, compilers can warn when a new box is not handled here.
    QLabel* Box(PreviewBox box) const {
        switch (box) {
            case PreviewBox::Question:
                return w_.fragepic;
            case PreviewBox::Answer:
                return w_.antwortpic;
            case PreviewBox::Combined:
                break;
        }
        return w_.beides;
    }
    haupt& w_;
};

class HauptToolbar final : public ToolbarCommands {
  public:
    explicit HauptToolbar(haupt& w) : w_(w) {}
    void LoadDeck() override { w_.LoadDeck(); }
    void ShowUpdateWindow() override { w_.ShowUpdateWindow(); }
    void OpenInfoPage() override { w_.OpenInfoPage(); }
    void CloseMainWindow() override { w_.close(); }
    // Clicking the real button keeps its enabled state in force: after SetStartEnabled(false) this
    // does nothing.
    void PressStart() override { w_.Command25->click(); }

  private:
    haupt& w_;
};

// Shows a progress dialog once an extraction has taken longer than a moment, and keeps
// the window painted meanwhile. User input waits until the load is done.
class LoadProgress {
  public:
    explicit LoadProgress(QWidget* owner) : owner_(owner) { clock_.start(); }

    // Called from inside the extraction, so it limits its own cost by time. With calls at 10, 50
    // and 320 ms, the first returns at once, the second only processes events, and the third
    // creates the dialog. A short load therefore never shows one.
    void Report(uint64_t done, uint64_t total) {
        const qint64 now = clock_.elapsed();
        if (now - lastUpdate_ < 40) return;
        lastUpdate_ = now;
        if (!dialog_ && now >= 300) {
            dialog_ = std::make_unique<QProgressDialog>("DiaShow wird geladen …", QString(), 0,
                                                        1000, owner_);
            dialog_->setObjectName("ladefortschritt");
            dialog_->setWindowTitle(kApplicationTitle);
            dialog_->setWindowModality(Qt::WindowModal);
            dialog_->setCancelButton(nullptr);
            // The 300 ms wait above has already passed; Qt's own delay before showing would come
            // on top of it.
            dialog_->setMinimumDuration(0);
            dialog_->setAutoClose(false);
            dialog_->show();
        }
        // An unknown total of 0 leaves the bar alone. 3 of 4 bytes give 750; the cap at 999 stays
        // below the maximum, where the dialog would reset itself.
        if (dialog_ && total > 0)
            dialog_->setValue(static_cast<int>(std::min<uint64_t>(done * 1000 / total, 999)));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

  private:
    QWidget* owner_;
    QElapsedTimer clock_;
    qint64 lastUpdate_ = 0;
    std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace

// Only services that are still null get the platform version, so ones set beforehand stay in use.
// Call it once: a second call would connect the buttons again, and one click would then run its
// handler twice.
void haupt::WireDeck() {
    if (!app_.archiveChooser) app_.archiveChooser = std::make_unique<QtArchiveChooser>(this);
    if (!app_.zip) app_.zip = std::make_unique<LibarchiveZip>();
    if (!app_.deckFiles) app_.deckFiles = std::make_unique<PosixDeckFileSystem>();
    if (!app_.colourChooser) app_.colourChooser = std::make_unique<QtColourChooser>(this);
    if (!app_.addressOpener) app_.addressOpener = std::make_unique<QtAddressOpener>();
    // Must exist before a click can arrive, as the navigation handlers dereference it.
    deckView = std::make_unique<HauptDeckView>(*this);

    connect(Coolbar1, &QToolBar::actionTriggered, this,
            [this](QAction* action) { Coolbar1_ButtonClick(action->data().toString()); });
    connect(Command3, &QToolButton::clicked, this, [this] { Command3_Click(); });
    connect(Command1, &QToolButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QToolButton::clicked, this, [this] { Command2_Click(); });
    connect(Command4, &QToolButton::clicked, this, [this] { Command4_Click(); });
    connect(Command28, &QPushButton::clicked, this, [this] { ChooseBackgroundColour(); });
}

void haupt::LoadDeck() {
    // The progress dialog lets timers run during a load; none of them may start another.
    if (loadingDeck) return;
    loadingDeck = true;
    // Declared before env because the callback in env holds a reference to it. Its destructor
    // takes the dialog down when the load returns.
    LoadProgress progress(this);
    DeckLoadEnv env{*app_.settings,
                    *app_.archiveChooser,
                    *app_.zip,
                    *app_.deckFiles,
                    *app_.lister,
                    *app_.messages,
                    *deckView,
                    app_.paths.sharedDecks,
                    app_.paths.DefaultDeck(),
                    app_.paths.extractionFolder,
                    app_.state.noticeEnabled,
                    [&progress](uint64_t done, uint64_t total) { progress.Report(done, total); }};
    // The qualifier is needed: inside the class, the plain name would find the member, not the
    // free function. The other forwarding methods below depend on it too.
    brisolo::LoadDeck(deck, firstRun, env);
    loadingDeck = false;
}

// The progress callback is empty, so this extraction shows no dialog and processes no events
// through LoadProgress.
void haupt::Zip_Unzip() {
    DeckLoadEnv env{*app_.settings,
                    *app_.archiveChooser,
                    *app_.zip,
                    *app_.deckFiles,
                    *app_.lister,
                    *app_.messages,
                    *deckView,
                    app_.paths.sharedDecks,
                    app_.paths.DefaultDeck(),
                    app_.paths.extractionFolder,
                    app_.state.noticeEnabled,
                    {}};
    brisolo::Zip_Unzip(deck, env);
}

bool haupt::ClearFolder(const std::string& path) {
    return brisolo::ClearFolder(*app_.deckFiles, path);
}

void haupt::UpdateDeckSummary() { brisolo::UpdateDeckSummary(deck, *deckView); }

void haupt::UpdateSoundOptions() { brisolo::UpdateSoundOptions(deck, *deckView); }

void haupt::ShowCurrentCard() { brisolo::ShowCurrentCard(deck, *deckView); }

std::string haupt::FindQuestionFor(const std::string& answerName) const {
    return brisolo::FindQuestionFor(deck, answerName);
}

// The four navigation handlers share the deck that loading fills, so they always act on the
// current one.
void haupt::Command3_Click() { ShowFirstPicture(deck, *deckView); }
void haupt::Command1_Click() { ShowPreviousPicture(deck, *deckView); }
void haupt::Command2_Click() { ShowNextPicture(deck, *deckView); }
void haupt::Command4_Click() { ShowLastPicture(deck, *deckView); }

void haupt::Coolbar1_ButtonClick(const QString& key) {
    // Holds nothing but the window reference, so a fresh one for each click is enough.
    HauptToolbar commands(*this);
    DispatchToolbarKey(key.toStdString(), commands);
}

void haupt::ChooseBackgroundColour() {
    brisolo::ChooseBackgroundColour(backgroundColor, *app_.colourChooser);
}

void haupt::OpenInfoPage() {
    std::string address =
        app_.settings->Read(keys::kEinstellung, keys::kInfoAddress, kDefaultInfoAddress);
    // The default address is tried only after the stored one could not be opened; the result of
    // that second try is ignored.
    if (!app_.addressOpener->OpenAddress(address))
        app_.addressOpener->OpenAddress(kDefaultInfoAddress);
}

}  // namespace brisolo
