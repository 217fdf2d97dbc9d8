#include "app/deck_panel.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "app/app_texts.h"
#include "app/control_icons.h"
#include "app/placeholder_picture.h"
#include "app/preview_prefetch.h"
#include "app/show_panel.h"
#include "app/window_units.h"
#include "deck/card_browser.h"
#include "platform/picture_image.h"

namespace brisolo {

DeckPanel::DeckPanel(Deck& deck, ShowPanel& options, QWidget* window)
    : QWidget(window), deck_(deck), options_(options) {
    setObjectName("deckPanel");
    auto at = [](QWidget* w, int x, int y, int width, int height) {
        PlaceTw(*w, x, y, width, height);
    };

    status = new QLabel(app_texts::kNoPicturesStatus, this);
    status->setObjectName("status");
    // In the window's own font: a bold face would be a second font to load at every start.
    at(status, 90, 480, 11490, 270);

    struct Nav {
        QToolButton** button;
        const char* name;
        const char* accessible;
        const char* icon;
        int left;
        void (*step)(Deck&, DeckView&);
    };
    const Nav navs[] = {
        {&Command3, "Command3", app_texts::kFirstPicture, "first", 4800, &ShowFirstPicture},
        {&Command1, "Command1", app_texts::kPreviousPicture, "previous", 5520,
         &ShowPreviousPicture},
        {&Command2, "Command2", app_texts::kNextPicture, "next", 6240, &ShowNextPicture},
        {&Command4, "Command4", app_texts::kLastPicture, "last", 6960, &ShowLastPicture},
    };
    for (const Nav& n : navs) {
        auto* b = new QToolButton(this);
        b->setObjectName(n.name);
        b->setIcon(ControlIcon(n.icon));
        b->setIconSize(QSize(20, 20));
        b->setAccessibleName(QString::fromUtf8(n.accessible));
        b->setToolTip(QString::fromUtf8(n.accessible));
        b->setAutoRaise(false);
        at(b, n.left, 1920, 600, 450);
        connect(b, &QToolButton::clicked, this, [this, step = n.step] { step(deck_, *this); });
        *n.button = b;
    }

    // The combined box lies underneath the question and answer boxes: created first.
    auto makeBox = [&](QLabel*& box, const char* name, const char* accessible) {
        box = new QLabel(this);
        box->setObjectName(name);
        box->setAccessibleName(QString::fromUtf8(accessible));
        box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        box->setScaledContents(false);
        box->setAutoFillBackground(true);
    };
    auto place = [&](QLabel* box, PreviewBox which) {
        const QRect r = BoxTw(which);
        at(box, r.x(), r.y(), r.width(), r.height());
    };
    makeBox(beides, "beides", app_texts::kCombinedPreview);
    place(beides, PreviewBox::Combined);
    makeBox(fragepic, "fragepic", app_texts::kQuestionPreview);
    place(fragepic, PreviewBox::Question);
    makeBox(antwortpic, "antwortpic", app_texts::kAnswerPreview);
    place(antwortpic, PreviewBox::Answer);

    // The pattern is kept, never shown; it sits where the box it fills is.
    muster = new QLabel(this);
    muster->setObjectName("muster");
    muster->setGeometry(beides->geometry());
    muster->setPixmap(QPixmap::fromImage(Placeholder(beides->size())));
    muster->hide();

    status2 = new QLabel(app_texts::kCombinedChosen, this);
    status2->setObjectName("status2");
    at(status2, 8040, 6555, 3600, 270);

    MaskToControls(*this);
}

// Question and answer boxes stand side by side with a gap: the first ends at 5520 twips, the
// second starts at 6120.
QRect DeckPanel::BoxTw(PreviewBox box) {
    switch (box) {
        case PreviewBox::Question:
            return {0, 2760, 5520, 3780};
        case PreviewBox::Answer:
            return {6120, 2760, 5520, 3780};
        case PreviewBox::Combined:
            break;
    }
    return {kCombinedBoxLeftTw, kCombinedBoxTopTw, kCombinedBoxWidthTw, kCombinedBoxHeightTw};
}

// The two boxes are hidden first: while either counts as shown, the placeholder call would leave
// the combined box blank.
void DeckPanel::ShowStartPicture() {
    fragepic->hide();
    antwortpic->hide();
    ShowPlaceholder(PreviewBox::Combined);
}

void DeckPanel::RefreshCombinedPlaceholder() {
    if (combinedHoldsPlaceholder_) {
        // Beside a question or answer the combined box beneath stays plain: no scraps of the
        // placeholder around a card.
        if (!fragepic->isHidden() || !antwortpic->isHidden())
            beides->clear();
        else
            beides->setPixmap(muster->pixmap());
    }
    NameCombinedBox();
}

void DeckPanel::NameCombinedBox() {
    // A screen reader hears what the box shows: beneath the question and answer boxes it
    // shows nothing, and must not be announced as a third card beside them.
    const char* name = app_texts::kCombinedPreview;
    if (combinedHoldsPlaceholder_) name = beides->pixmap().isNull() ? "" : app_texts::kNoPreview;
    beides->setAccessibleName(QString::fromUtf8(name));
}

void DeckPanel::SetStatus(const std::string& text) {
    const QString whole = QString::fromStdString(text);
    QString shown = whole;
    const QFontMetrics metrics = status->fontMetrics();
    const int room = status->width() - 2 * status->margin();
    // A long deck name would push the counts past the window's edge: the name gives way in
    // its middle, and the whole line stays in the tooltip and for screen readers.
    const QString name = QString::fromStdString(deck_.lastFileName);
    // The name follows the line's first word.
    const qsizetype at = name.isEmpty() ? -1 : whole.indexOf(name, whole.indexOf(' ', 1));
    // With room for 700 pixels, a line of 900 and a name of 400, the rest takes 500 and the name
    // is shortened to 200.
    if (metrics.horizontalAdvance(whole) > room && at >= 0) {
        const int rest = metrics.horizontalAdvance(whole) - metrics.horizontalAdvance(name);
        shown = whole.left(at) +
                metrics.elidedText(name, Qt::ElideMiddle, std::max(room - rest, 0)) +
                whole.mid(at + name.size());
    }
    // Still too wide when the name was not found or the other text alone exceeds the room; then
    // the end of the line is cut.
    if (metrics.horizontalAdvance(shown) > room)
        shown = metrics.elidedText(shown, Qt::ElideRight, room);
    status->setText(shown);
    status->setToolTip(shown == whole ? QString() : whole);
    status->setAccessibleName(whole);
}

void DeckPanel::SetStatus2(const std::string& text) {
    status2->setText(QString::fromStdString(text));
}

// This and the next mode and sound methods keep no copy here; queries read the show panel's
// present state.
void DeckPanel::SetStartEnabled(bool enabled) { options_.SetStartEnabled(enabled); }

void DeckPanel::SetModeEnabled(int mode, bool enabled) { options_.SetModeEnabled(mode, enabled); }

bool DeckPanel::IsModeEnabled(int mode) const { return options_.IsModeEnabled(mode); }

void DeckPanel::TickMode(int mode) { options_.TickDisplayMode(mode); }

int DeckPanel::TickedMode() const { return options_.TickedDisplayMode(); }

void DeckPanel::SetSoundOptionsEnabled(bool enabled) { options_.SetSoundOptionsEnabled(enabled); }

bool DeckPanel::LoadPicture(PreviewBox box, const std::string& path) {
    QLabel* label = Box(box);
    std::optional<QImage> early;
    if (earlyPreviews_) early = earlyPreviews_->Take(path, label->size());
    const QImage image =
        early ? std::move(*early) : LoadPreview(QString::fromStdString(path), label->size());
    if (image.isNull()) return false;
    // The whole card from the box's top-left corner; the rest of the box is its background.
    label->setPixmap(QPixmap::fromImage(image));
    if (box == PreviewBox::Combined) {
        combinedHoldsPlaceholder_ = false;
        NameCombinedBox();
    }
    return true;
}

void DeckPanel::ShowPlaceholder(PreviewBox box) {
    const QPixmap pattern = muster->pixmap();
    QLabel* label = Box(box);
    if (box == PreviewBox::Combined) {
        combinedHoldsPlaceholder_ = true;
        RefreshCombinedPlaceholder();
        return;
    }
    if (pattern.isNull()) {
        label->setPixmap(pattern);
        return;
    }
    // The narrower boxes get the middle of the pattern, where its card and name are.
    const QSize size = label->size();
    // A pattern 760 pixels wide and a box 368 wide give a cut starting at x = 196.
    QRect middle(QPoint(0, 0), size);
    middle.moveCenter(pattern.rect().center());
    label->setPixmap(pattern.copy(middle));
}

// Refreshes after the change, since hiding or showing an upper box decides whether the combined
// one shows the pattern or stays plain.
void DeckPanel::SetBoxVisible(PreviewBox box, bool visible) {
    Box(box)->setVisible(visible);
    RefreshCombinedPlaceholder();
}

void DeckPanel::ShowSoundNotice() { emit soundNoticeWanted(); }

QLabel* DeckPanel::Box(PreviewBox box) const {
    switch (box) {
        case PreviewBox::Question:
            return fragepic;
        case PreviewBox::Answer:
            return antwortpic;
        case PreviewBox::Combined:
            break;
    }
    return beides;
}

}  // namespace brisolo
