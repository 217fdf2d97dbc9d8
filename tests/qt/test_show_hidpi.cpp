#include <QApplication>
#include <QBackingStore>
#include <QScreen>
#include <QtTest>

#include "app/show_window.h"
#include "effects/transition.h"
#include "support/qt_test_support.h"

using namespace brisolo;
using namespace brisolo::testing;

// A screen of 2560 x 1440 device pixels at scale 2: one picture pixel is one logical pixel,
// so an 800 x 600 card covers 1600 x 1200 device pixels, each picture pixel a sharp 2 x 2
// square, centred where it would be at scale 1.
class TestShowHiDpi : public QObject {
    Q_OBJECT

  private slots:
    void picturePixelsBecomeSharpSquaresOfDevicePixels();
};

namespace {

constexpr int kSquare = 50;
constexpr QRgb kBackground = 0xff004040;  // the show's default background, 0x404000 as BGR

// Squares of kSquare picture pixels in four colours, so a square from the wrong place, a
// blurred edge or a shifted picture all show as a wrong device pixel.
QImage Checkerboard(int w, int h, bool inverted) {
    static const QRgb colours[] = {0xff000000, 0xffffffff, 0xffff0000, 0xff0000ff};
    QImage board(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int square = (x / kSquare + y / kSquare) % 2 + 2 * ((y / kSquare) % 2);
            board.setPixel(x, y, colours[inverted ? 3 - square : square]);
        }
    return board;
}

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");  // the show reads pictures by content, so a lossless one will do
    return bytes;
}

// The window's device pixels as the platform holds them, not a fresh rendering: the
// offscreen platform keeps them in an image of the window's backing store.
QImage DevicePixels(QWidget& window) {
    const auto* pixels = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    return pixels ? pixels->convertToFormat(QImage::Format_RGB32) : QImage();
}

// The first device pixel that differs from the board scaled by two at `origin`, or from the
// background in a frame of 4 device pixels around it; empty when all match.
QString FirstWrongPixel(const QImage& shot, const QImage& board, QPoint origin) {
    const QRect box(origin, board.size() * 2);
    const QRect checked = box.adjusted(-4, -4, 4, 4) & shot.rect();
    for (int y = checked.top(); y <= checked.bottom(); ++y)
        for (int x = checked.left(); x <= checked.right(); ++x) {
            const QRgb expected = box.contains(x, y)
                                      ? board.pixel((x - origin.x()) / 2, (y - origin.y()) / 2)
                                      : kBackground;
            if (shot.pixel(x, y) != expected)
                return QString("device pixel %1, %2 is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(shot.pixel(x, y), 8, 16)
                    .arg(expected, 8, 16);
        }
    return {};
}

}  // namespace

void TestShowHiDpi::picturePixelsBecomeSharpSquaresOfDevicePixels() {
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    TestContext t;
    const QImage first = Checkerboard(800, 600, false), second = Checkerboard(800, 600, true);
    t.PutFile("000001__Frage.jpg", Png(first));
    t.PutFile("000002__Frage.jpg", Png(second));

    ShowWindow show(*t.app, nullptr);
    ShowOpening opening;
    opening.intervalSeconds = 10;
    show.Open(opening, QGuiApplication::primaryScreen());
    QVERIFY(show.isVisible());
    QTRY_VERIFY(show.windowHandle()->isExposed());
    QCOMPARE(Find<PictureBox>(show, "Picture2")->size(), QSize(800, 600));

    // Centred on the screen's middle as at scale 1: (2560 - 1600) / 2, (1440 - 1200) / 2.
    const QPoint origin(480, 120);
    QImage shot;
    QTRY_VERIFY((shot = DevicePixels(show)).size() == QSize(2560, 1440) &&
                FirstWrongPixel(shot, first, origin).isEmpty());

    // A reveal reaches the screen through the box's flushes, step by step, on the same
    // squares; the fake clock lets it run without waiting.
    show.LoadPicture1("000002__Frage.jpg");
    EffectEnv env{*t.app->clock, *t.app->random};
    RunTransition(5, *Find<PictureBox>(show, "Picture2"), show.Picture1Surface(), 800, 600, 1000,
                  env);
    shot = DevicePixels(show);
    const QString wrong = FirstWrongPixel(shot, second, origin);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    show.close();
}

int main(int argc, char** argv) {
    // The offscreen platform's screen of a dense 27-inch display; the scale comes from Qt.
    QTemporaryDir dir;
    QFile config(dir.filePath("screen.json"));
    if (!config.open(QIODevice::WriteOnly)) return 1;
    config.write(R"({"screens": [{"name": "dense", "x": 0, "y": 0, "width": 2560,
                   "height": 1440, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    config.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.fileName()).toUtf8());
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestShowHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_show_hidpi.moc"
