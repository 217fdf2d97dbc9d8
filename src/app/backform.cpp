#include "app/backform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <cmath>

#include "deck/folder_listing.h"
#include "platform/screen_saver.h"

namespace brisolo {

namespace {
QColor FromBgr(uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xff), static_cast<int>((bgr >> 8) & 0xff),
                  static_cast<int>((bgr >> 16) & 0xff));
}
}  // namespace

backform::backform(AppContext& app, std::unique_ptr<ShowSoundPort> sound, QWidget* mainWindow)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint),
      app_(app),
      sound_(std::move(sound)),
      mainWindow_(mainWindow),
      revealer_(*app.clock, *app.random),
      sequencer_(*this, revealer_, *sound_, *app.errorDialog, app.state, *app.random, *app.clock) {
    setObjectName("backform");
    setWindowTitle("backform");
    setAutoFillBackground(true);
    SetBackgroundColor(0x404000);
    setFocusPolicy(Qt::StrongFocus);
    Picture2 = new PictureBox(this);
    Picture2->SetFill(FromBgr(0x404000));
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setTimerType(Qt::PreciseTimer);  // a coarse timer drifts by up to 5 % a step
    Timer1->setInterval(kTimerDesignIntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { sequencer_.Tick(); });
}

backform::~backform() = default;

void backform::Open(const ShowOpening& opening, QScreen* screen) {
    if (!screen) screen = QGuiApplication::primaryScreen();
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

void backform::EndTheShow() {
    if (ended_) return;
    ended_ = true;
    Timer1->stop();
    if (mainWindow_) mainWindow_->show();
    close();
}

void backform::mousePressEvent(QMouseEvent* event) {
    event->accept();
    EndTheShow();
}

void backform::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (event->key() == Qt::Key_Escape) EndTheShow();
}

void backform::closeEvent(QCloseEvent* event) {
    ended_ = true;
    Timer1->stop();
    sound_->StopAlias();
    inhibitor_.reset();
    event->accept();
    emit closed();
}

void backform::SetBackgroundColor(uint32_t colorBgr) {
    const QColor colour = FromBgr(colorBgr);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
    if (Picture2) Picture2->SetFill(colour);
}

void backform::ListFiles() { files_ = ListAllFiles(*app_.lister, app_.paths.extractionFolder); }

QString backform::PathOf(const std::string& name) const {
    return QString::fromStdString(app_.paths.extractionFolder + "/" + name);
}

PixelSize backform::LoadPicture1(const std::string& name) {
    picture1_ = LoadPictureFile(PathOf(name));
    picture1Name_ = name;
    return {picture1_.width(), picture1_.height()};
}

PixelSize backform::LoadPicture2(const std::string& name) {
    // The first slide loads the file that Picture1 has just decoded: share its pixels
    // rather than decode it twice before the window can come up.
    const QImage picture =
        name == picture1Name_ && !picture1_.isNull() ? picture1_ : LoadPictureFile(PathOf(name));
    Picture2->SetPicture(picture);
    Picture2->update();
    return {picture.width(), picture.height()};
}

void backform::AssignPicture2() {
    Picture2->SetPicture(picture1_);
    Picture2->update();
}

void backform::PlacePicture2(const Box& box) {
    const double twipsPerLogical = 1440.0 / logicalDpiX();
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

double backform::ScreenWidthTwips() const { return screenArea_.width() * (1440.0 / logicalDpiX()); }

double backform::ScreenHeightTwips() const {
    return screenArea_.height() * (1440.0 / logicalDpiY());
}

double backform::TwipsPerPixel() const {
    // One picture pixel is one logical pixel: a card covers the same share of the screen at
    // every scale factor, and the picture box puts each pixel on scale x scale device pixels.
    return 1440.0 / logicalDpiX();
}

void backform::SetTimerInterval(int32_t ms) {
    timerInterval_ = ms;
    Timer1->setInterval(ms);
}

void backform::EnableTimer() {
    // A QTimer of 0 ms would fire all the time; the step timer of 0 never ticks.
    if (timerInterval_ > 0) Timer1->start();
}

void backform::Yield() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace brisolo
