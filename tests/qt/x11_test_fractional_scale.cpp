// Runs on a real X server (run_x11_test.sh starts one) at scale 1.5 (or BRISOLO_TEST_SCALE), where
// a reveal step's rectangles end inside device pixels: at every step the window's pixels on the
// server are the canvas as it stands drawn whole, with no edge pixel left from the picture before,
// and after the reveal they are the backing store's.
#include <xcb/xcb.h>

#include <QApplication>
#include <QBackingStore>
#include <QGuiApplication>
#include <QPainter>
#include <QtTest>
#include <cstdlib>
#include <cstring>

#include "app/picture_box.h"
#include "effects/transition.h"
#include "platform/picture_presenter.h"
#include "support/base_fakes.h"

using namespace brisolo;

class TestFractionalScale : public QObject {
    Q_OBJECT

  private slots:
    void theServerShowsWhatTheRevealDrew_data();
    void theServerShowsWhatTheRevealDrew();
};

namespace {

constexpr int kWidth = 201, kHeight = 151;
const QPoint kBoxAt(40, 20);  // on whole device pixels at every factor tried

QImage Flat(QRgb colour) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class EveryStepAFrame final : public FrameClock {
  public:
    int64_t NowUs() override { return 0; }
    int64_t FrameUs() override { return 0; }
};

// The device pixels where the X window differs from the backing store's image.
int DifferingPixels(QWidget& window, QString* first) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* conn = x11->connection();
    const auto* store = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    if (!store) return -1;
    const int w = store->width(), h = store->height();
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        conn,
        xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_window_t>(window.winId()), 0,
                      0, static_cast<uint16_t>(w), static_cast<uint16_t>(h), ~0u),
        nullptr);
    if (!reply) return -1;
    const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
    int differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t shown = pixels[y * w + x] & 0xffffff;
            const uint32_t stored = store->pixel(x, y) & 0xffffff;
            if (shown != stored && differ++ == 0)
                *first = QString("device pixel %1,%2 shows %3, the store holds %4")
                             .arg(x)
                             .arg(y)
                             .arg(shown, 6, 16)
                             .arg(stored, 6, 16);
        }
    std::free(reply);
    return differ;
}

// Smoothing a part of a picture rounds a channel by one or two where smoothing it whole does
// not; an edge pixel left from the other picture is off by a hundred.
bool Near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) >
            2)
            return false;
    return true;
}

// The device pixels inside the box where the X window differs from the box's canvas as it
// stands, drawn whole at the window's scale.
int DifferFromWhole(QWidget& window, PictureBox& box, QString* first) {
    box.SettleScreen();
    const double ratio = window.devicePixelRatio();
    QImage canvas(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) std::memcpy(canvas.scanLine(y), box.Row(y), kWidth * 4);
    QImage whole(QSize(kWidth, kHeight) * ratio, QImage::Format_RGB32);
    whole.setDevicePixelRatio(ratio);
    {
        QPainter p(&whole);
        PaintBoxArea(p, BoxPixels{canvas, canvas.rect(), Qt::black}, canvas.rect(), QPoint());
    }
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* conn = x11->connection();
    const QPoint at = kBoxAt * ratio;
    const int w = whole.width(), h = whole.height();
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        conn,
        xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_window_t>(window.winId()),
                      static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()),
                      static_cast<uint16_t>(w), static_cast<uint16_t>(h), ~0u),
        nullptr);
    if (!reply) return -1;
    const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
    int differ = 0;
    // The outermost device pixels mix with the background beyond the box.
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x) {
            const uint32_t shown = pixels[y * w + x] & 0xffffff,
                           drawn = whole.pixel(x, y) & 0xffffff;
            if (!Near(shown, drawn) && differ++ == 0)
                *first = QString("device pixel %1,%2 of the box shows %3, drawn whole %4")
                             .arg(x)
                             .arg(y)
                             .arg(shown, 6, 16)
                             .arg(drawn, 6, 16);
        }
    std::free(reply);
    return differ;
}

}  // namespace

void TestFractionalScale::theServerShowsWhatTheRevealDrew_data() {
    QTest::addColumn<int>("kind");
    for (const TransitionInfo& effect : kTransitionTable)
        QTest::newRow(effect.caption) << static_cast<int>(effect.kind);
}

void TestFractionalScale::theServerShowsWhatTheRevealDrew() {
    QFETCH(int, kind);
    QWidget window;
    window.setGeometry(0, 0, 300, 220);
    auto* box =
        new PictureBox(&window, PresentRoute::WindowSystem, std::make_shared<EveryStepAFrame>());
    box->setGeometry(QRect(kBoxAt, QSize(kWidth, kHeight)));
    box->SetPicture(Flat(0xffe01010));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QString first;
    QTRY_COMPARE(DifferingPixels(window, &first), 0);

    PixelSurface source(kWidth, kHeight, 0xff10e010);
    // At every step's wait, the screen is the canvas as it stands, drawn whole.
    struct Watching final : Clock {
        QWidget& window;
        PictureBox& box;
        int64_t now = 0;
        int worst = 0;
        QString first;
        Watching(QWidget& w, PictureBox& b) : window(w), box(b) {}
        int64_t NowUs() override { return now; }
        void SleepUntilUs(int64_t us) override {
            QString f;
            const int differ = DifferFromWhole(window, box, &f);
            if (differ > worst) worst = differ, first = f;
            if (us > now) now = us;
        }
    } clock(window, *box);
    Xoshiro256Random random(5);
    EffectEnv env{clock, random, nullptr, 0, 0};
    RunTransition(static_cast<int16_t>(kind), *box, source, kWidth, kHeight, 1000, env);
    box->SettleScreen();
    QVERIFY2(clock.worst == 0,
             qPrintable(QString("%1 device pixels during; %2").arg(clock.worst).arg(clock.first)));
    const int differ = DifferingPixels(window, &first);
    QVERIFY2(differ == 0, qPrintable(QString("%1 device pixels; %2").arg(differ).arg(first)));
}

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", qEnvironmentVariable("BRISOLO_TEST_SCALE", "1.5").toUtf8());
    QApplication app(argc, argv);
    TestFractionalScale test;
    return QTest::qExec(&test, argc, argv);
}

#include "x11_test_fractional_scale.moc"
