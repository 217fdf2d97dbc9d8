// Runs on a real X server (run_x11_test.sh starts one): what the picture box puts on its
// window, by clipped images and by moves the server makes, must be the canvas itself.
#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "app/picture_box.h"
#include "base/pixel_rows.h"
#include "effects/transition.h"
#include "platform/picture_presenter.h"
#include "platform/x11/x11_picture_put.h"
#include "platform/x11/x11_region_put.h"
#include "support/base_fakes.h"

using namespace brisolo;

class TestWindowPixels : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void everyStepOfAnEffectReachesTheWindow_data();
    void everyStepOfAnEffectReachesTheWindow();
    void aMoveTakesAlongWhatTheStepDrewBeforeIt_data();
    void aMoveTakesAlongWhatTheStepDrewBeforeIt();
    void aCoveredWindowIsSentTheMovedPixels();
    void aStepOfManyRectanglesReachesTheWindow_data();
    void aStepOfManyRectanglesReachesTheWindow();
    void aCanvasInTheServerImageFollowsTheBoxAndTheNextPicture();
    void aCanvasInADecodedPicturesMemoryIsPutFromThere_data();
    void aCanvasInADecodedPicturesMemoryIsPutFromThere();

  private:
    // The window and its box, whose steps take this way to the screen, each in a frame of
    // its own: what a step drew is on the screen before the next begins.
    void OpenWindow(PresentRoute route);
    QWidget* window_ = nullptr;
    PictureBox* box_ = nullptr;
    // The test's own watch sees the server's reports when the box's does.
    std::unique_ptr<X11Visibility> visibility_;
};

namespace {

constexpr int kWidth = 320, kHeight = 240;
const QPoint kBoxAt(30, 20);

// Every pixel different from its neighbours, and the two pictures different everywhere.
QImage Pattern(uint32_t seed) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y,
                           0xff000000u | ((x * 7 + seed) & 255) << 16 |
                               ((y * 5 + seed * 3) & 255) << 8 | (((x ^ y) + seed) & 255));
    return image;
}

PixelSurface SurfaceOf(const QImage& image) {
    PixelSurface surface(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) surface.Set(x, y, image.pixel(x, y));
    return surface;
}

// The first pixel where the window, read back once the box has settled what it sent,
// differs from the box's canvas; empty when none does. Pixels under `covered` (box
// coordinates) are not looked at: the window has none there.
QString FirstDifference(QWidget& window, PictureBox& box, const QRect& covered = QRect()) {
    box.SettleScreen();
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* conn = x11->connection();
    const QPoint at = box.mapTo(&window, QPoint(0, 0));
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        conn,
        xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_window_t>(window.winId()),
                      static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()), kWidth, kHeight,
                      ~0u),
        nullptr);
    if (!reply) return "the window could not be read";
    const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
    QString difference;
    for (int y = 0; y < kHeight && difference.isEmpty(); ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t shown = pixels[y * kWidth + x] & 0xffffff;
            const uint32_t canvas = box.Row(y)[x] & 0xffffff;
            if (shown != canvas && !covered.contains(x, y)) {
                difference = QString("at %1,%2 the window shows %3, the canvas holds %4")
                                 .arg(x)
                                 .arg(y)
                                 .arg(shown, 6, 16, QChar('0'))
                                 .arg(canvas, 6, 16, QChar('0'));
                break;
            }
        }
    std::free(reply);
    return difference;
}

// A fake clock that looks at the window whenever an effect waits for its next step: by
// then the step before is on the screen.
class CheckingClock final : public Clock {
  public:
    explicit CheckingClock(std::function<void()> check) : check_(std::move(check)) {}
    int64_t NowUs() override { return now_; }
    void SleepUntilUs(int64_t us) override {
        check_();
        ++checks;
        if (us > now_) now_ = us;
    }
    int checks = 0;

  private:
    std::function<void()> check_;
    int64_t now_ = 0;
};

}  // namespace

// A screen faster than any step.
class EveryStepAFrame final : public FrameClock {
  public:
    int64_t NowUs() override { return 0; }
    int64_t FrameUs() override { return 0; }
};

void TestWindowPixels::init() { OpenWindow(PresentRoute::WindowSystem); }

void TestWindowPixels::OpenWindow(PresentRoute route) {
    window_ = new QWidget;
    window_->setGeometry(0, 0, kWidth + 60, kHeight + 40);
    box_ = new PictureBox(window_, route, std::make_shared<EveryStepAFrame>());
    box_->setGeometry(QRect(kBoxAt, QSize(kWidth, kHeight)));
    box_->SetPicture(Pattern(1));
    window_->winId();
    visibility_ = X11Visibility::Watch(*window_->windowHandle());
    QVERIFY(visibility_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    // The first paint has reached the server once the window reads back as the canvas.
    QTRY_VERIFY(FirstDifference(*window_, *box_).isEmpty());
    QTRY_VERIFY(visibility_->uncovered());
}

void TestWindowPixels::cleanup() {
    visibility_.reset();
    delete window_;
    window_ = nullptr;
    box_ = nullptr;
}

void TestWindowPixels::everyStepOfAnEffectReachesTheWindow_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<PresentRoute>("route");
    for (const TransitionInfo& effect : kTransitionTable)
        QTest::newRow(effect.caption)
            << static_cast<int>(effect.kind) << PresentRoute::WindowSystem;
    // The backing store takes the moves as drawn pixels.
    for (const auto kind : {TransitionKind::Curtain, TransitionKind::Pixel}) {
        const QByteArray name = kTransitionTable[static_cast<size_t>(kind)].caption;
        QTest::newRow(name + " through the backing store")
            << static_cast<int>(kind) << PresentRoute::BackingStore;
    }
}

void TestWindowPixels::everyStepOfAnEffectReachesTheWindow() {
    QFETCH(int, kind);
    QFETCH(PresentRoute, route);
    if (route != PresentRoute::WindowSystem) {
        cleanup();
        OpenWindow(route);
    }
    const PixelSurface source = SurfaceOf(Pattern(2));
    QString firstWrong;
    int wrongStep = 0;
    CheckingClock clock([&] {
        if (firstWrong.isEmpty()) {
            firstWrong = FirstDifference(*window_, *box_);
            if (firstWrong.isEmpty()) ++wrongStep;
        }
    });
    Xoshiro256Random random(5);
    EffectEnv env{clock, random, nullptr, 0, 0};
    const int64_t putBefore = box_->clippedPutPixels();
    RunTransition(static_cast<int16_t>(kind), *box_, source, kWidth, kHeight, 1000, env);
    QVERIFY(clock.checks > 10);
    QVERIFY2(firstWrong.isEmpty(),
             qPrintable(QString("after step %1: %2").arg(wrongStep).arg(firstWrong)));
    QCOMPARE(FirstDifference(*window_, *box_), QString());
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 5) QCOMPARE(box_->Row(y)[x], source.At(x, y));
    // The rows it drew on lie an odd number of cache lines apart (RowBytesFor).
    const auto rowBytes =
        reinterpret_cast<const char*>(box_->Row(1)) - reinterpret_cast<const char*>(box_->Row(0));
    QVERIFY(rowBytes >= kWidth * 4 && rowBytes % 64 == 0 && rowBytes / 64 % 2 == 1);
    // The dissolve draws in the image the puts send, where the X server reads it in place.
    QCOMPARE(box_->canvasInServerImage(),
             route == PresentRoute::WindowSystem &&
                 static_cast<TransitionKind>(kind) == TransitionKind::Pixel);
    if (static_cast<TransitionKind>(kind) == TransitionKind::Curtain &&
        route == PresentRoute::WindowSystem) {
        // The halves slide on the server: the images carry the new strips, a picture's
        // worth in all, where sending the moved halves would be dozens of pictures.
        QVERIFY(box_->clippedPutPixels() - putBefore <= int64_t{kWidth} * kHeight);
    }
}

void TestWindowPixels::aMoveTakesAlongWhatTheStepDrewBeforeIt_data() {
    QTest::addColumn<QRect>("drawn");
    QTest::addColumn<QRect>("movedTo");
    QTest::addColumn<QPoint>("by");
    QTest::newRow("a strip slid right over itself")
        << QRect(100, 0, 40, kHeight) << QRect(110, 0, 150, kHeight) << QPoint(10, 0);
    QTest::newRow("a block slid left past its own place")
        << QRect(200, 50, 30, 30) << QRect(20, 40, 250, 60) << QPoint(-60, 0);
    QTest::newRow("a band slid down")
        << QRect(0, 30, kWidth, 20) << QRect(0, 40, kWidth, 150) << QPoint(0, 25);
    QTest::newRow("drawn beside the moved part")
        << QRect(0, 0, 50, kHeight) << QRect(100, 0, 200, kHeight) << QPoint(20, 0);
}

void TestWindowPixels::aMoveTakesAlongWhatTheStepDrewBeforeIt() {
    QFETCH(QRect, drawn);
    QFETCH(QRect, movedTo);
    QFETCH(QPoint, by);
    const PixelSurface source = SurfaceOf(Pattern(2));
    // One step: a rectangle of the new picture, then a move over it, then a second move of
    // what the first one left.
    CopyRect(*box_, drawn.x(), drawn.y(), drawn.width(), drawn.height(), source, drawn.x(),
             drawn.y());
    CopyRect(*box_, movedTo.x(), movedTo.y(), movedTo.width(), movedTo.height(), *box_,
             movedTo.x() - by.x(), movedTo.y() - by.y());
    CopyRect(*box_, 0, 0, kWidth - 3, kHeight - 2, *box_, 3, 2);
    box_->Flush();
    QCOMPARE(FirstDifference(*window_, *box_), QString());
}

void TestWindowPixels::aCoveredWindowIsSentTheMovedPixels() {
    // A window over the middle of the box: the halves slide out from under it.
    const QRect covered(120, 60, 60, 80);
    QWidget cover;
    cover.setGeometry(QRect(covered.topLeft() + kBoxAt, covered.size()));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    QTRY_VERIFY(!visibility_->uncovered());
    const PixelSurface source = SurfaceOf(Pattern(2));
    QString firstWrong;
    CheckingClock clock([&] {
        if (firstWrong.isEmpty()) firstWrong = FirstDifference(*window_, *box_, covered);
    });
    Xoshiro256Random random(5);
    EffectEnv env{clock, random, nullptr, 0, 0};
    RunTransition(static_cast<int16_t>(TransitionKind::Curtain), *box_, source, kWidth, kHeight,
                  1000, env);
    QVERIFY(clock.checks > 10);
    QCOMPARE(firstWrong, QString());
}

void TestWindowPixels::aStepOfManyRectanglesReachesTheWindow_data() {
    QTest::addColumn<QList<QRect>>("rects");
    // Enough of them that the box sorts them by counting out rows.
    QList<QRect> touching, mixed, stacked;
    for (int i = 0; i < 100; ++i) {
        touching << QRect((i * 37) % 150 * 2, (i * 53) % 110 * 2, 2, 2);
        touching << QRect((i * 37) % 150 * 2 + 2, (i * 53) % 110 * 2, 2, 2);
        mixed << QRect((i * 29) % 300, (i * 31) % 220, 3 + i % 7, 1 + i % 5);
        stacked << QRect((i % 10) * 30, (i / 10) * 20, 30, 20);
    }
    QTest::newRow("pairs touching in their row") << touching;
    QTest::newRow("overlapping, of uneven heights") << mixed;
    QTest::newRow("tiles touching on every side") << stacked;
}

void TestWindowPixels::aStepOfManyRectanglesReachesTheWindow() {
    QFETCH(QList<QRect>, rects);
    const PixelSurface source = SurfaceOf(Pattern(2));
    for (const QRect& r : rects)
        CopyRect(*box_, r.x(), r.y(), r.width(), r.height(), source, r.x(), r.y());
    box_->Flush();
    QCOMPARE(FirstDifference(*window_, *box_), QString());
}

void TestWindowPixels::aCanvasInTheServerImageFollowsTheBoxAndTheNextPicture() {
    const PixelSurface source = SurfaceOf(Pattern(2));
    box_->ExpectScatteredSteps();
    QVERIFY(box_->canvasInServerImage());
    CopyRect(*box_, 0, 0, 50, 50, source, 0, 0);
    box_->Flush();
    QCOMPARE(FirstDifference(*window_, *box_), QString());
    // The box moves away from where its canvas lies in the image: the steps after it must
    // not be put from there.
    const QRect before = box_->geometry();
    box_->move(kBoxAt + QPoint(7, 5));
    box_->NoteGeometryChange(before);
    box_->Flush();
    for (const QRect& r : {QRect(60, 30, 30, 40), QRect(61, 31, 100, 100)}) {
        CopyRect(*box_, r.x(), r.y(), r.width(), r.height(), source, r.x(), r.y());
        box_->Flush();
        QCOMPARE(FirstDifference(*window_, *box_), QString());
    }
    // A new picture leaves the image; what the reveal drew stays out of it.
    box_->SetPicture(Pattern(3));
    QVERIFY(!box_->canvasInServerImage());
    box_->repaint();
    QTRY_COMPARE(FirstDifference(*window_, *box_), QString());
    CopyRect(*box_, 10, 10, 20, 20, source, 10, 10);
    box_->Flush();
    QCOMPARE(FirstDifference(*window_, *box_), QString());
}

void TestWindowPixels::aCanvasInADecodedPicturesMemoryIsPutFromThere_data() {
    QTest::addColumn<int>("kind");
    // The dissolve too, which would otherwise move its canvas into the put's own image.
    for (const auto kind : {TransitionKind::Curtain, TransitionKind::Lines, TransitionKind::Circle,
                            TransitionKind::Pixel})
        QTest::newRow(kTransitionTable[static_cast<size_t>(kind)].caption)
            << static_cast<int>(kind);
}

void TestWindowPixels::aCanvasInADecodedPicturesMemoryIsPutFromThere() {
    QFETCH(int, kind);
    // The picture lies a few rows into the segment, as a picture after another would.
    const std::shared_ptr<X11PicturePut> memory =
        X11PicturePut::ForWindow(*window_->windowHandle());
    QVERIFY(memory);
    const size_t stride = RowBytesFor(kWidth), lead = 3 * stride + 64;
    const size_t bytes = lead + stride * kHeight;
    unsigned char* segment = memory->Allocate(bytes);
    QVERIFY(segment);
    {
        QImage picture(segment + lead, kWidth, kHeight, static_cast<qsizetype>(stride),
                       QImage::Format_RGB32);
        const QImage pattern = Pattern(1);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(picture.scanLine(y), pattern.constScanLine(y), kWidth * 4);
        box_->SetPicture(picture);
        box_->repaint();
    }
    QTRY_COMPARE(FirstDifference(*window_, *box_), QString());
    const PixelSurface source = SurfaceOf(Pattern(2));
    QString firstWrong;
    CheckingClock clock([&] {
        if (firstWrong.isEmpty()) firstWrong = FirstDifference(*window_, *box_);
    });
    Xoshiro256Random random(5);
    EffectEnv env{clock, random, nullptr, 0, 0};
    RunTransition(static_cast<int16_t>(kind), *box_, source, kWidth, kHeight, 1000, env);
    QVERIFY(clock.checks > 10);
    QCOMPARE(firstWrong, QString());
    QCOMPARE(FirstDifference(*window_, *box_), QString());
    // Drawn where the picture lay, not in a copy.
    QCOMPARE(reinterpret_cast<const unsigned char*>(box_->Row(0)), segment + lead);
    QVERIFY(!box_->canvasInServerImage());
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 5) QCOMPARE(box_->Row(y)[x], source.At(x, y));
    box_->SetPicture(Pattern(3));
    memory->Free(segment, bytes);
}

QTEST_MAIN(TestWindowPixels)
#include "x11_test_window_pixels.moc"
