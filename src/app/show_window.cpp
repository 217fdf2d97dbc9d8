#include "app/show_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/streamed_picture.h"
#include "app/window_units.h"
#include "deck/folder_listing.h"
#include "platform/logging.h"
#include "platform/screen_saver.h"
#include "platform/window_picture_put.h"
#include "show/slide_layout.h"

namespace brisolo {

namespace {
// The pointer would sit in the middle of the pictures; it comes back when the mouse moves.
constexpr int kPointerHideMs = 1000;
// A window system that never exposes the window must not hold up the show.
constexpr int kExposeWaitMs = 1000;
}  // namespace

ShowWindow::ShowWindow(AppContext& app, QWidget* mainWindow, ShowWindowChoices choices)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint),
      app_(app),
      mainWindow_(mainWindow),
      decodeAhead_(choices.decodeAhead),
      revealer_(*app.clock, *app.random),
      reveals_(*this, choices.reveals ? *choices.reveals : revealer_),
      sequencer_(*this, reveals_, sounds_, *app.errorDialog, app.state, *app.random, *app.clock) {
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
    pointerTimer_ = new QTimer(this);
    pointerTimer_->setObjectName("pointerTimer");
    pointerTimer_->setSingleShot(true);
    pointerTimer_->setInterval(kPointerHideMs);
    connect(pointerTimer_, &QTimer::timeout, this, [this] { setCursor(Qt::BlankCursor); });
    setMouseTracking(true);
    Picture2->setMouseTracking(true);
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
    // The first picture decodes before the window comes up: made now, the window gives it
    // the memory the later ones take, and no picture of the show stays on the heap.
    winId();
    TryPicturePut();
    // Where the window system's way draws the box and the background around it, the window's
    // backing store, a full-screen image, stays unpainted: the picture on the screen lives
    // only in the picture's own memory.
    Picture2->DrawWindowPastStore();
    if (testAttribute(Qt::WA_PaintOnScreen)) setAutoFillBackground(false);
    sequencer_.Open(opening);
    if (ended_) return;
    ComeOnScreen();
    // Only a window on the screen gives the picture decoded ahead its shared memory.
    if (expectedBeforeShown_) ExpectLoad(*std::exchange(expectedBeforeShown_, std::nullopt));
}

void ShowWindow::ComeOnScreen() {
    if (isVisible()) return;
    showFullScreen();
    raise();
    activateWindow();
    setFocus();
    inhibitor_ = std::make_unique<ScreenSaverInhibitor>("Diashow");
    pointerTimer_->start();
    // Qt's pixmap cache ages its entries on a timer for as long as it holds any: every 10 to
    // 30 s it would wake a show that stands still. Nothing the show paints comes from it,
    // and the main window fills it again when it comes back.
    QPixmapCache::clear();
}

bool ShowWindow::BeOnScreen() {
    if (ended_) return false;
    if (isVisible() && windowHandle() && windowHandle()->isExposed()) return true;
    ComeOnScreen();
    // Drawing before the window system has exposed the window would draw nothing. A click
    // meanwhile waits, as during the reveal itself.
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < kExposeWaitMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    repaint();
    return true;
}

void ShowWindow::OnScreenReveals::RunTransition(int16_t transitionKind, Surface& dest,
                                                const Surface& source, int width, int height,
                                                int32_t budgetMs) {
    if (window_.BeOnScreen())
        effects_.RunTransition(transitionKind, dest, source, width, height, budgetMs);
}

void ShowWindow::OnScreenReveals::OutwardReveal(Surface& dest, const Surface& source, int16_t width,
                                                int16_t height, int16_t step, int32_t budgetMs,
                                                int32_t limitMs, BoxShiftPort& box,
                                                int16_t boxLeftStep, int16_t boxWidthStep) {
    if (window_.BeOnScreen())
        effects_.OutwardReveal(dest, source, width, height, step, budgetMs, limitMs, box,
                               boxLeftStep, boxWidthStep);
}

void ShowWindow::EndTheShow() {
    if (ended_) return;
    ended_ = true;
    qCDebug(lcShow) << "show ends at list position" << sequencer_.run().listPosition;
    Timer1->stop();
    if (mainWindow_) mainWindow_->show();
    close();
}

void ShowWindow::paintEvent(QPaintEvent* event) {
    if (Picture2->DrawOnWindow(event->region()) || autoFillBackground()) return;
    // The box's way gave the window back to the backing store.
    QPainter p(this);
    for (const QRect& r : event->region()) p.fillRect(r, palette().window());
}

QPaintEngine* ShowWindow::paintEngine() const {
    return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void ShowWindow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    EndTheShow();
}

void ShowWindow::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // Only a real movement counts: some window systems repeat the position unasked.
    if (event->globalPosition() == lastPointer_) return;
    lastPointer_ = event->globalPosition();
    unsetCursor();
    if (isVisible()) pointerTimer_->start();
}

void ShowWindow::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (event->key() == Qt::Key_Escape) EndTheShow();
}

void ShowWindow::closeEvent(QCloseEvent* event) {
    ended_ = true;
    Timer1->stop();
    pointerTimer_->stop();
    sounds_.StopAlias();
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

JpegDecoder::VisiblePart ShowWindow::VisiblePart() const {
    // The growing-rectangle reveals of the modes that end a card on its combined picture move
    // the box step by step, so every pixel may show.
    if (app_.state.transitionsEnabled &&
        ModeInfo(sequencer_.options().displayMode).partner == PictureKind::Combined)
        return [](const QSize&) { return QRect(); };
    // Otherwise the picture stands where the box stands now or centred on the screen; a
    // reveal copies every pixel to its own place. Two pixels more on each side absorb the
    // rounding of the box's place. Taken now: a decoding thread may ask.
    const double tpp = TwipsPerPixel(), screenW = ScreenWidthTwips(), screenH = ScreenHeightTwips();
    const Box now = sequencer_.picture2();
    return [=](const QSize& size) {
        auto range = [tpp](double left, double screen, int extent, int* lo, int* hi) {
            const double centred = screen / 2 - extent * tpp / 2;
            const double first = -std::max(left, centred) / tpp;
            const double last = (screen - std::min(left, centred)) / tpp;
            *lo = std::clamp(static_cast<int>(std::floor(first)) - 2, 0, extent);
            *hi = std::clamp(static_cast<int>(std::ceil(last)) + 2, 0, extent);
        };
        int x0, x1, y0, y1;
        range(now.left, screenW, size.width(), &x0, &x1);
        range(now.top, screenH, size.height(), &y0, &y1);
        return QRect(x0, y0, x1 - x0, y1 - y0);
    };
}

StreamedPicture::Place ShowWindow::StreamedPlace() {
    if (app_.state.transitionsEnabled || sequencer_.run().firstSlide || !picturePut_ ||
        !Picture2->isVisible() || devicePixelRatioF() != 1.0 || !windowHandle() ||
        !windowHandle()->isExposed())
        return {};
    // Taken now: the decoding thread asks with the picture's size only.
    const QRect box = Picture2->geometry();
    const QSize inner(Picture2->Width(), Picture2->Height());
    const double tpp = TwipsPerPixel(), screenW = ScreenWidthTwips(), screenH = ScreenHeightTwips(),
                 twipsPerLogical = TwipsPerLogicalX(*this);
    return [=](const QSize& size) -> std::optional<QPoint> {
        Box picture1{0, 0, size.width() * tpp, size.height() * tpp};
        Box centred;
        CenterPictureArea(picture1, centred, screenW, screenH);
        if (BoxRect(centred, tpp, twipsPerLogical) != box || inner != size) return std::nullopt;
        return box.topLeft();
    };
}

DecodeAhead::Place ShowWindow::AheadPlace() const {
    const Box now = sequencer_.picture2();
    return {TwipsPerPixel(),
            ScreenWidthTwips(),
            ScreenHeightTwips(),
            now.left,
            now.top,
            app_.state.transitionsEnabled ? 1.0 : 0.0,
            static_cast<double>(sequencer_.options().displayMode)};
}

void ShowWindow::TryPicturePut() {
    if (picturePutTried_ || !windowHandle()) return;
    picturePutTried_ = true;
    ahead_.Wait();
    picturePut_ = WindowPicturePut::ForWindow(*windowHandle());
    if (picturePut_) {
        loader_.jpeg().SetMemory(picturePut_);
        bandPutter_ = std::make_unique<BandPutter>();
    }
}

void ShowWindow::ExpectLoad(const std::string& name) {
    if (!decodeAhead_) return;
    if (!isVisible()) {
        expectedBeforeShown_ = name;
        return;
    }
    TryPicturePut();
    ahead_.Start(PathOf(name), VisiblePart(), AheadPlace());
}

PixelSize ShowWindow::LoadPicture1(const std::string& name) {
    streamed_.reset();
    const QString path = PathOf(name);
    // Throws what the decode ahead met, as the load would have.
    std::optional<QImage> ahead = ahead_.Take(path, AheadPlace());
    qCDebug(lcShow) << QString::fromStdString(name)
                    << (ahead ? "was decoded ahead" : "is decoded in the step");
    TryPicturePut();
    const JpegDecoder::VisiblePart visible = VisiblePart();
    auto load = [&](RowSink* sink) {
        if (!ahead) return loader_.Load(path, visible, sink);
        // Decoded already: it goes to the window whole.
        if (sink && sink->Begin(ahead->size()))
            sink->RowsDone(ahead->constBits(), static_cast<size_t>(ahead->bytesPerLine()), 0,
                           ahead->height());
        return *std::move(ahead);
    };
    StreamedPicture::Place place = StreamedPlace();
    if (!place) {
        picture1_ = load(nullptr);
    } else {
        StreamedPicture stream(*picturePut_, *bandPutter_, std::move(place), rect());
        try {
            picture1_ = stream.Run(load);
        } catch (...) {
            // The box shows its own picture again over the bands of the one that failed.
            if (stream.PutAny()) Picture2->Redraw();
            throw;
        }
        if (stream.Complete(picture1_))
            streamed_ = Streamed{picture1_.cacheKey(), Picture2->geometry()};
        else if (stream.PutAny())
            Picture2->Redraw();
    }
    picture1Name_ = name;
    return {picture1_.width(), picture1_.height()};
}

PixelSize ShowWindow::LoadPicture2(const std::string& name) {
    // The first slide loads the file that Picture1 has just decoded: share its pixels
    // rather than decode it twice before the window can come up.
    ahead_.Wait();
    const QImage picture =
        name == picture1Name_ && !picture1_.isNull() ? picture1_ : loader_.Load(PathOf(name));
    Picture2->SetPicture(picture);
    Picture2->RedrawLater();
    return {picture.width(), picture.height()};
}

void ShowWindow::AssignPicture2() {
    const bool shown = streamed_ && streamed_->key == picture1_.cacheKey() &&
                       streamed_->box == Picture2->geometry();
    streamed_.reset();
    if (shown) return Picture2->SetShownPicture(picture1_);
    Picture2->SetPicture(picture1_);
    Picture2->RedrawLater();
}

QRect ShowWindow::BoxRect(const Box& box, double twipsPerPixel, double twipsPerLogical) {
    return QRect(static_cast<int>(RoundHalfEven(box.left / twipsPerLogical)),
                 static_cast<int>(RoundHalfEven(box.top / twipsPerLogical)),
                 PixelsOf(box.width, twipsPerPixel), PixelsOf(box.height, twipsPerPixel));
}

void ShowWindow::PlacePicture2(const Box& box) {
    const QRect after = BoxRect(box, TwipsPerPixel(), TwipsPerLogicalX(*this));
    Picture2->SetInnerSize(after.width(), after.height());
    const QRect before = Picture2->geometry();
    if (after != before) {
        Picture2->setGeometry(after);
        Picture2->NoteGeometryChange(before);
    }
}

double ShowWindow::ScreenWidthTwips() const {
    return screenArea_.width() * TwipsPerLogicalX(*this);
}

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
