#include "app/backform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <cmath>

#include "app/window_units.h"
#include "deck/folder_listing.h"
#include "platform/logging.h"
#include "platform/screen_saver.h"

namespace brisolo {


ShowWindow::ShowWindow(AppContext& app, QWidget* mainWindow)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint),
      app_(app),
      mainWindow_(mainWindow),
      revealer_(*app.clock, *app.random),
      sequencer_(*this, revealer_, app.Sound().cards(), *app.errorDialog, app.state, *app.random, *app.clock) {
    setObjectName("backform");
    setWindowTitle("backform");
    setAutoFillBackground(true);
    SetBackgroundColor(kDefaultBackgroundColor);
    setFocusPolicy(Qt::StrongFocus);
    Picture2 = new PictureBox(this);
    Picture2->SetFill(ColourFromBgr(kDefaultBackgroundColor));
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setTimerType(Qt::PreciseTimer);  // a coarse timer drifts by up to 5 % a step
    Timer1->setInterval(kTimerDesignIntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { sequencer_.Tick(); });
}

ShowWindow::~ShowWindow() = default;

void ShowWindow::Open(const ShowOpening& opening, QScreen* screen) {
    if (!screen) screen = QGuiApplication::primaryScreen();
    qCDebug(lcShow) << "show opens on" << (screen ? screen->name() : QString("no screen"))
                    << "in mode" << static_cast<int>(DisplayModeFromButtons(opening.modeButtons));
    if (screen) {
        setScreen(screen);
        screenArea_ = screen->geometry();
    }
    // Without a window manager a full-screen request alone leaves a small window.
    setGeometry(screenArea_);
    sequencer_.Open(opening);
    if (ended_) return;
    showFullScreen();
    raise();
    activateWindow();
    setFocus();
    inhibitor_ = std::make_unique<ScreenSaverInhibitor>("Diashow");
}

void ShowWindow::EndTheShow() {
    if (ended_) return;
    ended_ = true;
    qCDebug(lcShow) << "show ends at list position" << sequencer_.run().listPosition;
    Timer1->stop();
    if (mainWindow_) mainWindow_->show();
    close();
}

void ShowWindow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    EndTheShow();
}

void ShowWindow::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (event->key() == Qt::Key_Escape) EndTheShow();
}

void ShowWindow::closeEvent(QCloseEvent* event) {
    ended_ = true;
    Timer1->stop();
    app_.Sound().cards().StopAlias();
    inhibitor_.reset();
    event->accept();
    emit closed();
}

void ShowWindow::SetBackgroundColor(uint32_t colorBgr) {
    const QColor colour = ColourFromBgr(colorBgr);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
    if (Picture2) Picture2->SetFill(colour);
}

void ShowWindow::ListFiles() { files_ = ListAllFiles(*app_.lister, app_.paths.extractionFolder); }

QString ShowWindow::PathOf(const std::string& name) const {
    return QString::fromStdString(app_.paths.extractionFolder + "/" + name);
}

PixelSize ShowWindow::LoadPicture1(const std::string& name) {
    picture1_ = LoadPictureFile(PathOf(name));
    picture1Name_ = name;
    return {picture1_.width(), picture1_.height()};
}

PixelSize ShowWindow::LoadPicture2(const std::string& name) {
    // The first slide loads the file that Picture1 has just decoded: share its pixels
    // rather than decode it twice before the window can come up.
    const QImage picture =
        name == picture1Name_ && !picture1_.isNull() ? picture1_ : LoadPictureFile(PathOf(name));
    Picture2->SetPicture(picture);
    Picture2->update();
    return {picture.width(), picture.height()};
}

void ShowWindow::AssignPicture2() {
    Picture2->SetPicture(picture1_);
    Picture2->update();
}

void ShowWindow::PlacePicture2(const Box& box) {
    const double twipsPerLogical = TwipsPerLogicalX(*this);
    const int innerW = PixelsOf(box.width, TwipsPerPixel());
    const int innerH = PixelsOf(box.height, TwipsPerPixel());
    Picture2->SetInnerSize(innerW, innerH);
    const QRect before = Picture2->geometry();
    const QRect after(static_cast<int>(RoundHalfEven(box.left / twipsPerLogical)),
                      static_cast<int>(RoundHalfEven(box.top / twipsPerLogical)),
                      innerW, innerH);
    if (after != before) {
        Picture2->setGeometry(after);
        Picture2->NoteGeometryChange(before);
    }
}

double ShowWindow::ScreenWidthTwips() const { return screenArea_.width() * TwipsPerLogicalX(*this); }

double ShowWindow::ScreenHeightTwips() const {
    return screenArea_.height() * TwipsPerLogicalY(*this);
}

double ShowWindow::TwipsPerPixel() const {
    // One picture pixel is one logical pixel: a card covers the same share of the screen at
    // every scale factor, and the picture box puts each pixel on scale x scale device pixels.
    return TwipsPerLogicalX(*this);
}

void ShowWindow::SetTimerInterval(int32_t ms) {
    timerInterval_ = ms;
    Timer1->setInterval(ms);
}

void ShowWindow::EnableTimer() {
    // A QTimer of 0 ms would fire all the time; the step timer of 0 never ticks.
    if (timerInterval_ > 0) Timer1->start();
}

void ShowWindow::Yield() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace brisolo
