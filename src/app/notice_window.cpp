#include "app/notice_window.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>

#include "app/app_texts.h"
#include "app/window_units.h"
#include "base/settings_keys.h"

namespace brisolo {

namespace {
constexpr int kClientWidthTw = 5700;
constexpr int kClientHeightTw = 2130;
}  // namespace

NoticeWindow::NoticeWindow(AppContext& app, QWidget* owner)
    : QWidget(owner,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      app_(app) {
    setObjectName("hinweis");
    setWindowTitle(app_texts::kNoticeTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Twips(*this, kClientWidthTw), Twips(*this, kClientHeightTw));

    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColourFromBgr(kBackColor));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    Label1 = new QLabel(app_texts::kNoticeInterval, this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label2 = new QLabel(app_texts::kNoticeShowOnly, this);
    Label2->setObjectName("Label2");
    Label2->setWordWrap(true);
    sevCheck1 = new QCheckBox(app_texts::kNoticeNeverAgain, this);
    sevCheck1->setObjectName("sevCheck1");
    sevCheck1->setChecked(false);
    Command1 = new QPushButton(app_texts::kNoticeClose, this);
    Command1->setObjectName("Command1");
    Command1->setDefault(true);

    // The window is small and its size fixed; a slightly smaller type keeps the text, the
    // switch and the button inside it with any common desktop font.
    QFont small = font();
    if (small.pointSizeF() > 9) small.setPointSizeF(9);
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label2, sevCheck1, Command1})
        w->setFont(small);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 5, 8, 5);
    layout->setSpacing(2);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addStretch(1);
    layout->addWidget(sevCheck1);
    layout->addWidget(Command1, 0, Qt::AlignRight);

    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
    // A tool window is no dialog: Esc would do nothing without this.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, Command1, &QPushButton::click);
}

void NoticeWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Placed once, when its frame is known; afterwards it stays where the user puts it.
    if (placed_ || !parentWidget()) return;
    placed_ = true;
    QRect frame = frameGeometry();
    frame.moveCenter(parentWidget()->frameGeometry().center());
    move(frame.topLeft());
}

void NoticeWindow::closeEvent(QCloseEvent* event) {
    // Written at every close: closing without the tick switches the notice on again.
    const bool off = sevCheck1->isChecked();
    app_.settings->Write(keys::kHinweis, keys::kAktiv, off ? "0" : "1");
    app_.state.noticeEnabled = !off;
    event->accept();
}

}  // namespace brisolo
