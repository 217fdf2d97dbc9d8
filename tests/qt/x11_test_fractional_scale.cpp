// Runs on a real X server (run_x11_test.sh starts one) at scale 1.5 (or BRISOLO_TEST_SCALE), where
// a reveal step's rectangles end inside device pixels: at every step each device pixel of the box
// on the server is the old or the new picture's at that place, each picture as it looks drawn
// whole at that scale (the old one moved as the reveal moved it), and after the reveal the box is
// the new picture drawn whole.
#include <xcb/xcb.h>

#include <QApplication>
#include <QBackingStore>
#include <QGuiApplication>
#include <QPainter>
#include <QtTest>
#include <cmath>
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
    void everyDevicePixelIsTheOldOrTheNewPicture_data();
    void everyDevicePixelIsTheOldOrTheNewPicture();
};

namespace {

constexpr int kWidth = 201, kHeight = 151;

// Where the box lies on the window, and its device pixels: those whose centres lie inside it,
// as Qt draws a picture's edges.
struct Placement {
    QPoint at;
    double ratio;
    int Edge(int logical) const { return static_cast<int>(std::floor(logical * ratio - 0.5)) + 1; }
    QRect Device() const {
        return QRect(QPoint(Edge(at.x()), Edge(at.y())),
                     QPoint(Edge(at.x() + kWidth) - 1, Edge(at.y() + kHeight) - 1));
    }
    // The box's pixel whose area holds the centre of the window's device pixel (x, y); a
    // centre on the edge between two belongs to the first.
    QPoint Under(int x, int y) const {
        const auto under = [this](int device, int at, int most) {
            return std::clamp(static_cast<int>(std::ceil((device + 0.5) / ratio - at)) - 1, 0,
                              most);
        };
        return QPoint(under(x, at.x(), kWidth - 1), under(y, at.y(), kHeight - 1));
    }
};

QImage Flat(QRgb colour) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Gradients with fine detail, as a photograph has, different for each seed.
QImage Photo(int seed) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int r = (x * 255 / kWidth + seed * 90) & 255;
            const int g = (y * 255 / kHeight + seed * 50) & 255;
            const int b = ((x ^ y) * 7 + seed * 70) & 255;
            row[x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    }
    return image;
}

class EveryStepAFrame final : public FrameClock {
  public:
    int64_t NowUs() override { return 0; }
    int64_t FrameUs() override { return 0; }
};

// The X window's device pixels in `area`.
QImage ServerPixels(QWidget& window, const QRect& area) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* conn = x11->connection();
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        conn,
        xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_window_t>(window.winId()),
                      static_cast<int16_t>(area.x()), static_cast<int16_t>(area.y()),
                      static_cast<uint16_t>(area.width()), static_cast<uint16_t>(area.height()),
                      ~0u),
        nullptr);
    if (!reply) return QImage();
    QImage shown(area.size(), QImage::Format_RGB32);
    const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(shown.scanLine(y), pixels + y * area.width(), area.width() * 4);
    std::free(reply);
    return shown;
}

// The device pixels where the X window differs from the backing store's image.
int DifferingPixels(QWidget& window) {
    const auto* store = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    if (!store) return -1;
    const QImage shown = ServerPixels(window, store->rect());
    if (shown.isNull()) return -1;
    int differ = 0;
    for (int y = 0; y < store->height(); ++y)
        for (int x = 0; x < store->width(); ++x)
            differ += (shown.pixel(x, y) & 0xffffff) != (store->pixel(x, y) & 0xffffff);
    return differ;
}

// The window's device pixels with the box drawing `picture` whole.
QImage DrawnWhole(const QImage& picture, const Placement& box, QSize window) {
    QImage whole(window, QImage::Format_RGB32);
    whole.fill(Qt::black);
    whole.setDevicePixelRatio(box.ratio);
    QPainter p(&whole);
    PaintBoxArea(p, BoxPixels{picture, picture.rect(), Qt::black}, picture.rect(), box.at);
    return whole;
}

// Smoothing a part of a picture rounds a channel by one or two where smoothing it whole does
// not; a device pixel smoothed from both pictures is off by far more.
bool Near(QRgb a, QRgb b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) >
            2)
            return false;
    return true;
}

// The box to the reveal, which also follows where the reveal moved each pixel of the old
// picture from: the old picture's device pixel for a moved one lies that far away, in whole
// device pixels.
class Follower final : public Surface {
  public:
    explicit Follower(PictureBox& box)
        : box_(box), moved_(static_cast<size_t>(kWidth) * kHeight, QPoint()) {}
    int Width() const override { return box_.Width(); }
    int Height() const override { return box_.Height(); }
    uint32_t* Row(int y) override { return box_.Row(y); }
    const uint32_t* Row(int y) const override { return std::as_const(box_).Row(y); }
    void Damage(int x, int y, int w, int h) override { box_.Damage(x, y, w, h); }
    void Moved(int x, int y, int w, int h, int dx, int dy) override {
        const std::vector<QPoint> before = moved_;
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col)
                moved_[At(col, row)] = before[At(col - dx, row - dy)] + QPoint(dx, dy);
        box_.Moved(x, y, w, h, dx, dy);
    }
    void Flush() override { box_.Flush(); }
    void ExpectScatteredSteps() override { box_.ExpectScatteredSteps(); }
    void BeginSteps(const Surface& picture, int width, int height) override {
        box_.BeginSteps(picture, width, height);
    }
    void EndSteps() override { box_.EndSteps(); }
    QPoint MovedBy(int x, int y) const { return moved_[At(x, y)]; }

  private:
    static size_t At(int x, int y) { return static_cast<size_t>(y) * kWidth + x; }
    PictureBox& box_;
    std::vector<QPoint> moved_;
};

// The device pixels inside the box (but for its outermost, which mix with the background)
// that are neither the new picture's at their place nor the old picture's where the reveal
// moved it from.
int Blended(QWidget& window, const Placement& box, const Follower& follower, const QImage& before,
            const QImage& after, QString* first) {
    const QImage shown = ServerPixels(window, after.rect());
    if (shown.isNull()) return -1;
    const QRect inside = box.Device().adjusted(1, 1, -1, -1);
    int blended = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = shown.pixel(x, y);
            if (Near(pixel, after.pixel(x, y))) continue;
            const QPoint under = box.Under(x, y);
            const QPoint by = follower.MovedBy(under.x(), under.y());
            bool old = false;
            for (const double dx : {std::floor(by.x() * box.ratio), std::ceil(by.x() * box.ratio)})
                for (const double dy :
                     {std::floor(by.y() * box.ratio), std::ceil(by.y() * box.ratio)}) {
                    const QPoint from(x - int(dx), y - int(dy));
                    old |= box.Device().contains(from) && Near(pixel, before.pixel(from));
                }
            if (!old && blended++ == 0)
                *first = QString("device pixel %1,%2 shows %3, new %4, old %5")
                             .arg(x)
                             .arg(y)
                             .arg(pixel & 0xffffff, 6, 16)
                             .arg(after.pixel(x, y) & 0xffffff, 6, 16)
                             .arg(before.pixel(x, y) & 0xffffff, 6, 16);
        }
    return blended;
}

// The device pixels inside the box (but for its outermost) that differ from `whole` where
// `where` has what `whole` has.
int NotDrawnWhole(QWidget& window, const Placement& box, const QImage& whole, const QImage& where,
                  QString* first) {
    const QImage shown = ServerPixels(window, whole.rect());
    if (shown.isNull()) return -1;
    const QRect inside = box.Device().adjusted(1, 1, -1, -1);
    int differ = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (Near(where.pixel(x, y), whole.pixel(x, y)) &&
                !Near(shown.pixel(x, y), whole.pixel(x, y)) && differ++ == 0)
                *first = QString("device pixel %1,%2 shows %3, drawn whole %4")
                             .arg(x)
                             .arg(y)
                             .arg(shown.pixel(x, y) & 0xffffff, 6, 16)
                             .arg(whole.pixel(x, y) & 0xffffff, 6, 16);
    return differ;
}

}  // namespace

void TestFractionalScale::everyDevicePixelIsTheOldOrTheNewPicture_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QImage>("before");
    QTest::addColumn<QImage>("after");
    QTest::addColumn<QPoint>("at");
    // On whole device pixels at every factor tried, and, at the fractional ones, between two.
    const QPoint whole(40, 20), between(41, 21);
    for (const TransitionInfo& effect : kTransitionTable) {
        const auto kind = static_cast<int>(effect.kind);
        QTest::addRow("%s, two colours", effect.caption)
            << kind << Flat(0xffe01010) << Flat(0xff10e010) << whole;
        QTest::addRow("%s, two photographs", effect.caption)
            << kind << Photo(1) << Photo(2) << whole;
        QTest::addRow("%s, two photographs, box between device pixels", effect.caption)
            << kind << Photo(1) << Photo(2) << between;
    }
}

void TestFractionalScale::everyDevicePixelIsTheOldOrTheNewPicture() {
    QFETCH(int, kind);
    QFETCH(QImage, before);
    QFETCH(QImage, after);
    QFETCH(QPoint, at);
    QWidget window;
    window.setGeometry(0, 0, 300, 220);
    auto* box =
        new PictureBox(&window, PresentRoute::WindowSystem, std::make_shared<EveryStepAFrame>());
    box->setGeometry(QRect(at, QSize(kWidth, kHeight)));
    box->SetPicture(before);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(DifferingPixels(window), 0);

    const Placement place{at, window.devicePixelRatio()};
    const QSize device = dynamic_cast<const QImage*>(window.backingStore()->paintDevice())->size();
    const QImage oldWhole = DrawnWhole(before, place, device);
    const QImage newWhole = DrawnWhole(after, place, device);
    PixelSurface source(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(source.Row(y), after.constScanLine(y), kWidth * 4);
    Follower follower(*box);
    // At every step's wait, what the steps before drew is on the screen.
    struct Watching final : Clock {
        std::function<int(QString*)> count;
        int64_t now = 0;
        int worst = 0;
        QString first;
        int64_t NowUs() override { return now; }
        void SleepUntilUs(int64_t us) override {
            QString f;
            const int blended = count(&f);
            if (blended > worst) worst = blended, first = f;
            if (us > now) now = us;
        }
    } clock;
    clock.count = [&](QString* f) {
        box->SettleScreen();
        return Blended(window, place, follower, oldWhole, newWhole, f);
    };
    Xoshiro256Random random(5);
    EffectEnv env{clock, random, nullptr, 0, 0};
    RunTransition(static_cast<int16_t>(kind), follower, source, kWidth, kHeight, 1000, env);
    box->SettleScreen();
    QVERIFY2(clock.worst == 0,
             qPrintable(QString("%1 device pixels during; %2").arg(clock.worst).arg(clock.first)));

    // After the reveal the box is the new picture drawn whole wherever the reveal left nothing
    // of the old one near; once the show sets the new picture, everywhere.
    QImage canvas(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) std::memcpy(canvas.scanLine(y), box->Row(y), kWidth * 4);
    QString first;
    int differ = NotDrawnWhole(window, place, newWhole, DrawnWhole(canvas, place, device), &first);
    QVERIFY2(differ == 0, qPrintable(QString("%1 device pixels after; %2").arg(differ).arg(first)));
    box->SetPicture(after);
    box->repaint();
    QTRY_COMPARE(DifferingPixels(window), 0);
    differ = NotDrawnWhole(window, place, newWhole, newWhole, &first);
    QVERIFY2(differ == 0, qPrintable(QString("%1 device pixels set; %2").arg(differ).arg(first)));
}

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", qEnvironmentVariable("BRISOLO_TEST_SCALE", "1.5").toUtf8());
    QApplication app(argc, argv);
    TestFractionalScale test;
    return QTest::qExec(&test, argc, argv);
}

#include "x11_test_fractional_scale.moc"
