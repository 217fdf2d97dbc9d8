/*
 * Starts the show when Command25 is clicked, with settings read from the main window's controls.
 * StartShow() checks the folder, the pictures and the chosen mode first, and refuses with a
 * message while this window is still visible. Only then does it hide the window, gather the
 * options in a ShowOpening and pass them to a new backform. The steps run through one ErrorReport,
 * and a false result ends the start; after the hiding, a failure must also bring this window back.
 */
#include <QScreen>
#include <QWindow>
#include <exception>

#include "deck/folder_listing.h"
#include "deck/show_start.h"
#include "app/haupt.h"
#include "platform/file_ops.h"
#include "platform/sdl_sound.h"
#include "show/card_sounds_port.h"
#include "app/backform.h"
#include "app/interval_text.h"

namespace brisolo {

namespace {
// The run-time error number for a window that could not be created.
constexpr int kOutOfMemoryError = 7;
}  // namespace

void haupt::WireShow() {
    connect(Command25, &QPushButton::clicked, this, [this] { StartShow(); });
}

void haupt::StartShow() {
    ErrorReport report(*app_.errorDialog, "haupt", "10: Nummer: ");
    auto refuse = [this](const std::string& text) {
        app_.messages->Show(kRefusalTitle, text, MessageIcon::None);
    };

    // Stored before the checks, so even a refused start has changed it.
    if (!report.Run([&] { app_.state.transitionsEnabled = sevFrame1->isChecked(); })) return;

    const std::string& folder = app_.paths.extractionFolder;
    bool folderExists = true;
    std::vector<std::string> pictures;
    if (!report.Run([&] { folderExists = PathExists(folder); })) return;
    if (!folderExists) return refuse(kNoDeckLoaded);
    // A list of its own: the browser's list and index stay as the deck left them.
    if (!report.Run([&] { pictures = ListPictures(*app_.lister, folder); })) return;
    std::array<bool, kDisplayModeCount> modes{};
    for (size_t i = 0; i < modes.size(); ++i) modes[i] = sevOption1[i]->isChecked();
    std::optional<std::string> refusal;
    if (!report.Run([&] { refusal = ShowStartRefusal(true, pictures, modes); })) return;
    if (refusal) return refuse(*refusal);

    // The show covers the screen this window stands on: a projector, if it was moved there.
    QScreen* where = windowHandle() ? windowHandle()->screen() : screen();
    if (!report.Run([&] { hide(); })) return;
    // With no effect ticked, transitionKind keeps its earlier value.
    if (!report.Run([&] {
            std::array<bool, kTransitionCount> effects{};
            for (size_t i = 0; i < effects.size(); ++i) effects[i] = effekt[i]->isChecked();
            if (const auto kind = brisolo::TickedTransition(effects))
                app_.state.transitionKind = static_cast<int16_t>(*kind);
        }))
        return show();

    const bool opened = report.Run([&] {
        ShowOpening opening;
        for (size_t i = 0; i < opening.modeButtons.size(); ++i)
            opening.modeButtons[i] = sevOption1[i]->isChecked();
        opening.randomOrder = sevCheck5->isChecked();
        // With a German default locale "2,5" gives 2.5; with an English one the comma is a group
        // separator, which is refused, so the result is empty.
        opening.intervalSeconds = ParseIntervalSeconds(sevText5->currentText(), QLocale());
        opening.questionSoundEnabled = sevCheck1->isChecked();
        opening.answerSoundEnabled = sevCheck2->isChecked();
        opening.backgroundColor = static_cast<uint32_t>(backgroundColor);
        try {
            auto* show = new backform(
                app_, std::make_unique<CardSoundsPort>(app_.Sound().cards(), folder), this);
            // Set before Open(), so that the code after this step can find and end a window whose
            // opening failed.
            showWindow = show;
            // The comparison keeps a late signal from an older window from clearing the pointer to
            // a newer one. Deletion is deferred because the window is still emitting its signal
            // here.
            connect(show, &backform::closed, this, [this, show] {
                if (showWindow == show) showWindow = nullptr;
                show->deleteLater();
            });
            show->Open(opening, where);
        } catch (const std::exception&) {
            throw PlatformError{kOutOfMemoryError};
        }
    });
    // Whatever stopped the show window from opening, the user gets this window back.
    if (!opened || !showWindow || !showWindow->isVisible()) {
        if (showWindow && !static_cast<backform*>(showWindow)->ShowEnded())
            static_cast<backform*>(showWindow)->EndTheShow();
        show();
    }
}

}  // namespace brisolo
