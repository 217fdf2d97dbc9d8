#include <QCoreApplication>
#include <QResizeEvent>

#include "app/haupt.h"
#include "app/hinweis.h"

namespace brisolo {

namespace {
// The outer size the main window may grow to, in twips.
constexpr int kMaxOuterWidthTw = 11910;
constexpr int kMaxOuterHeightTw = 7380;

const char* const kFirstRunTitle = "Information";
const char* const kFirstRunText =
    "Aktuell ist die DiaShow 'Graffiti' mit 100 zum Teil provozierenden Sprüchen geladen. "
    "Die anderen mitgelieferten DiaShows finden Sie, indem Sie den Button 'DiaShow laden' "
    "anklicken.";
}  // namespace

void haupt::WireLifecycle() {
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
    openSoundNotice = [this] { OpenNotice(); };
}

void haupt::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void haupt::Form_Resize() {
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

void haupt::Timer1_Timer() {
    Timer1->stop();
    if (deck.deckHasSounds && app_.state.noticeEnabled) OpenNotice();
}

void haupt::Timer2_Timer() {
    Timer2->stop();
    app_.messages->Show(kFirstRunTitle, kFirstRunText, MessageIcon::Information);
    // firstRun is still set, so this opens the shipped deck without asking for a file.
    LoadDeck();
}

void haupt::OpenNotice() {
    if (noticeWindow) {
        noticeWindow->raise();
        noticeWindow->activateWindow();
        return;
    }
    noticeWindow = new hinweis(app_, this);
    noticeWindow->show();
    // Like any window a program opens for its user, it comes up in front and takes the keys.
    noticeWindow->activateWindow();
}

}  // namespace brisolo

namespace brisolo {

void haupt::EndRun() {
    // Qt quits by itself only when a visible last window closes. The main window is hidden
    // while a show runs, and the hand-off to the updater may close it then; queued, so the
    // close finishes first.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}

}  // namespace brisolo
