#include "app/update_window.h"

#include <QCloseEvent>
#include <QShortcut>
#include <cmath>

#include "app/window_units.h"
#include "base/settings_keys.h"
#include "show/show_settings.h"
#include "update/update_texts.h"

namespace brisolo {

namespace {
constexpr int kClientWidthTw = 5655;
constexpr int kClientHeightTw = 1665;
}  // namespace

UpdateWindow::UpdateWindow(SettingsStore& settings, std::function<void()> checkNow, QWidget* owner)
    : QWidget(owner,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      settings_(settings),
      checkNow_(std::move(checkNow)) {
    setObjectName("update");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(update_texts::kWindowTitle));
    setFixedSize(Tw(kClientWidthTw), Tw(kClientHeightTw));

    const int margin = Tw(120);
    const int inner = Tw(kClientWidthTw) - 2 * margin;
    sevCheck1 = new QCheckBox(QString::fromUtf8(update_texts::kAutoCheckCaption), this);
    sevCheck1->setObjectName("sevCheck1");
    sevCheck1->setGeometry(margin, Tw(90), inner, Tw(300));
    Command1 = new QPushButton(QString::fromUtf8(update_texts::kCheckNowCaption), this);
    Command1->setObjectName("Command1");
    Command1->setGeometry(margin, Tw(465), inner, Tw(390));
    Label1 = new QLabel(QString::fromUtf8(update_texts::kRecommendation), this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(margin, Tw(960), inner, Tw(660));

    sevCheck1->setChecked(IsOn(settings_.Read(keys::kEinstellung, keys::kUpdateSwitch, keys::kOn)));

    connect(Command1, &QPushButton::clicked, this, [this] {
        if (checkNow_) checkNow_();
        close();
    });
    // A tool window is no dialog: Esc closes it as its close box does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

int UpdateWindow::Tw(int twips) const { return Twips(*this, twips); }

void UpdateWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window can be shown again after being hidden; centring just once keeps the place the user
    // moved it to.
    if (centred_) return;
    centred_ = true;
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
}

void UpdateWindow::closeEvent(QCloseEvent* event) {
    // Takes effect at the next start, whichever way the window was closed.
    settings_.Write(keys::kEinstellung, keys::kUpdateSwitch,
                    sevCheck1->isChecked() ? keys::kOn : keys::kOff);
    event->accept();
}

}  // namespace brisolo
