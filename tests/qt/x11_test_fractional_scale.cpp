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

// How the box came to its place: there from the start; placed before the window was shown,
// as the show places its box for the first slide; moved just before the reveal.
constexpr int kAtOnce = 0, kBeforePainted = 1, kJustBefore = 2;

// Where the box lies on the window, and its device pixels: those whose centres lie inside it,
// as Qt draws a picture's edges.
struct Placement {
    QPoint at;
    QSize size;
    double ratio;
    int Edge(int logical) const { return static_cast<int>(std::floor(logical * ratio - 0.5)) + 1; }
    QRect Device() const {
        return QRect(QPoint(Edge(at.x()), Edge(at.y())),
                     QPoint(Edge(at.x() + size.width()) - 1, Edge(at.y() + size.height()) - 1));
    }
    // The box's pixel whose area holds the centre of the window's device pixel (x, y); a
    // centre on the edge between two belongs to the first.
    QPoint Under(int x, int y) const {
        const auto under = [this](int device, int at, int most) {
            return std::clamp(static_cast<int>(std::ceil((device + 0.5) / ratio - at)) - 1, 0,
                              most);
        };
        return QPoint(under(x, at.x(), size.width() - 1), under(y, at.y(), size.height() - 1));
    }
};

QImage Flat(QSize size, QRgb colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Gradients with fine detail, as a photograph has, different for each seed.
QImage Photo(QSize size, int seed) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int r = (x * 255 / size.width() + seed * 90) & 255;
            const int g = (y * 255 / size.height() + seed * 50) & 255;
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

// Row y of a 32-bit image: the checks read every device pixel at every step.
const QRgb* Line(const QImage& image, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y));
}

// The device pixels where the X window differs from the backing store's image.
int DifferingPixels(QWidget& window) {
    const auto* store = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    if (!store) return -1;
    const QImage shown = ServerPixels(window, store->rect());
    if (shown.isNull()) return -1;
    int differ = 0;
    for (int y = 0; y < store->height(); ++y) {
        const QRgb* seen = Line(shown, y);
        const QRgb* kept = Line(*store, y);
        for (int x = 0; x < store->width(); ++x)
            differ += (seen[x] & 0xffffff) != (kept[x] & 0xffffff);
    }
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
// picture from (the old picture's device pixel for a moved one lies that far away, in whole
// device pixels) and which pixels it drew from the new picture.
class Follower final : public Surface {
  public:
    explicit Follower(PictureBox& box)
        : box_(box),
          width_(box.Width()),
          moved_(static_cast<size_t>(box.Width()) * box.Height(), QPoint()),
          drawn_(moved_.size(), false) {}
    int Width() const override { return box_.Width(); }
    int Height() const override { return box_.Height(); }
    uint32_t* Row(int y) override { return box_.Row(y); }
    const uint32_t* Row(int y) const override { return std::as_const(box_).Row(y); }
    void Damage(int x, int y, int w, int h) override {
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col) drawn_[At(col, row)] = true;
        box_.Damage(x, y, w, h);
    }
    void Moved(int x, int y, int w, int h, int dx, int dy) override {
        const std::vector<QPoint> before = moved_;
        const std::vector<bool> drawnBefore = drawn_;
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col) {
                moved_[At(col, row)] = before[At(col - dx, row - dy)] + QPoint(dx, dy);
                drawn_[At(col, row)] = drawnBefore[At(col - dx, row - dy)];
            }
        box_.Moved(x, y, w, h, dx, dy);
    }
    void Flush() override { box_.Flush(); }
    void ExpectScatteredSteps() override { box_.ExpectScatteredSteps(); }
    void BeginSteps(const Surface& picture, int width, int height) override {
        box_.BeginSteps(picture, width, height);
    }
    void EndSteps() override { box_.EndSteps(); }
    QPoint MovedBy(int x, int y) const { return moved_[At(x, y)]; }
    // Whether the box's pixel holds the new picture's pixel at its place, drawn there by a
    // step, so that the old picture has nothing left there.
    bool HoldsNew(int x, int y, const QImage& picture) const {
        return drawn_[At(x, y)] && std::as_const(box_).Row(y)[x] == picture.pixel(x, y);
    }

  private:
    size_t At(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }
    PictureBox& box_;
    int width_;
    std::vector<QPoint> moved_;
    std::vector<bool> drawn_;
};

// The device pixels inside the box (but for its outermost, which mix with the background)
// that are neither the new picture's at their place nor the old picture's where the reveal
// moved it from; where a step drew the new picture, only the new one will do.
int Blended(QWidget& window, const Placement& box, const Follower& follower, const QImage& before,
            const QImage& after, const QImage& incoming, QString* first) {
    const QImage shown = ServerPixels(window, after.rect());
    if (shown.isNull()) return -1;
    const QRect inside = box.Device().adjusted(1, 1, -1, -1);
    int blended = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const QRgb* seen = Line(shown, y);
        const QRgb* fresh = Line(after, y);
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = seen[x];
            if (Near(pixel, fresh[x])) continue;
            const QPoint under = box.Under(x, y);
            const QPoint by = follower.MovedBy(under.x(), under.y());
            bool old = false;
            if (!follower.HoldsNew(under.x(), under.y(), incoming))
                for (const double dx :
                     {std::floor(by.x() * box.ratio), std::ceil(by.x() * box.ratio)})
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
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const QRgb* seen = Line(shown, y);
        const QRgb* drawn = Line(whole, y);
        const QRgb* there = Line(where, y);
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (Near(there[x], drawn[x]) && !Near(seen[x], drawn[x]) && differ++ == 0)
                *first = QString("device pixel %1,%2 shows %3, drawn whole %4")
                             .arg(x)
                             .arg(y)
                             .arg(shown.pixel(x, y) & 0xffffff, 6, 16)
                             .arg(whole.pixel(x, y) & 0xffffff, 6, 16);
    }
    return differ;
}

}  // namespace

void TestFractionalScale::everyDevicePixelIsTheOldOrTheNewPicture_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QImage>("before");
    QTest::addColumn<QImage>("after");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("placed");
    // On whole device pixels at every factor tried, and, at the fractional ones, between two.
    const QPoint whole(40, 20), between(41, 21);
    // An odd size, and an even one whose middle column edge falls on a device pixel's centre
    // at 1.5, as a show's 800 x 600 picture at 454, 180 does.
    const QSize odd(201, 151), even(200, 150);
    for (const TransitionInfo& effect : kTransitionTable) {
        const auto kind = static_cast<int>(effect.kind);
        QTest::addRow("%s, two colours", effect.caption)
            << kind << Flat(odd, 0xffe01010) << Flat(odd, 0xff10e010) << whole << kAtOnce;
        QTest::addRow("%s, two photographs", effect.caption)
            << kind << Photo(odd, 1) << Photo(odd, 2) << whole << kAtOnce;
        QTest::addRow("%s, two photographs, box between device pixels", effect.caption)
            << kind << Photo(odd, 1) << Photo(odd, 2) << between << kAtOnce;
        QTest::addRow("%s, even size, placed before the window was painted", effect.caption)
            << kind << Photo(even, 1) << Photo(even, 2) << between << kBeforePainted;
        QTest::addRow("%s, even size, moved just before the reveal", effect.caption)
            << kind << Photo(even, 1) << Photo(even, 2) << whole << kJustBefore;
    }
}

void TestFractionalScale::everyDevicePixelIsTheOldOrTheNewPicture() {
    QFETCH(int, kind);
    QFETCH(QImage, before);
    QFETCH(QImage, after);
    QFETCH(QPoint, at);
    QFETCH(int, placed);
    const QSize size = before.size();
    const int width = size.width(), height = size.height();
    QWidget window;
    window.setGeometry(0, 0, 300, 220);
    auto* box =
        new PictureBox(&window, PresentRoute::WindowSystem, std::make_shared<EveryStepAFrame>());
    // As the show places its box: noted as moved, for the next flush to paint where it was.
    const auto moveTo = [&](QPoint to) {
        const QRect was = box->geometry();
        box->setGeometry(QRect(to, size));
        box->NoteGeometryChange(was);
    };
    box->setGeometry(QRect(placed == kAtOnce ? at : QPoint(), size));
    box->SetPicture(before);
    if (placed == kBeforePainted) moveTo(at);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(DifferingPixels(window), 0);
    // The reveal begins before Qt has painted the box at its new place.
    if (placed == kJustBefore) moveTo(at);

    const Placement place{at, size, window.devicePixelRatio()};
    const QSize device = dynamic_cast<const QImage*>(window.backingStore()->paintDevice())->size();
    const QImage oldWhole = DrawnWhole(before, place, device);
    const QImage newWhole = DrawnWhole(after, place, device);
    PixelSurface source(width, height);
    for (int y = 0; y < height; ++y) std::memcpy(source.Row(y), after.constScanLine(y), width * 4);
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
        return Blended(window, place, follower, oldWhole, newWhole, after, f);
    };
    Xoshiro256Random random(5);
    EffectEnv env{clock, random, nullptr, 0, 0};
    RunTransition(static_cast<int16_t>(kind), follower, source, width, height, 1000, env);
    box->SettleScreen();
    QVERIFY2(clock.worst == 0,
             qPrintable(QString("%1 device pixels during; %2").arg(clock.worst).arg(clock.first)));

    // After the reveal the box is the new picture drawn whole wherever the reveal left nothing
    // of the old one near; once the show sets the new picture, everywhere.
    QImage canvas(size, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) std::memcpy(canvas.scanLine(y), box->Row(y), width * 4);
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
