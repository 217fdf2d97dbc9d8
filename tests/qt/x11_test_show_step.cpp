// Runs on a real X server (run_x11_test.sh starts one): a show step without a reveal puts the
// picture on the window, decoded while the slide before it stood or, when the file changed
// since, while the step decodes it; the window must then hold exactly the decoded picture,
// cut at the screen's edges, with the show's background beside it.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include "app/show_window.h"
#include "app/window_units.h"
#include "platform/picture_image.h"
#include "support/picture_fixtures.h"
#include "support/qt_test_support.h"

using namespace brisolo;
using namespace brisolo::testing;

namespace {

// The window as the X server holds it, read on the connection the show puts through, so
// after everything it sent.
QImage WindowPixels(QWidget& window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* conn = x11->connection();
    const int w = window.width(), h = window.height();
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        conn,
        xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_window_t>(window.winId()), 0,
                      0, static_cast<uint16_t>(w), static_cast<uint16_t>(h), ~0u),
        nullptr);
    if (!reply) return {};
    QImage image(w, h, QImage::Format_RGB32);
    const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) row[x] = 0xff000000u | pixels[size_t(y) * w + x];
    }
    std::free(reply);
    return image;
}

// Covers the window with another one for a moment: the server then asks the show for the
// uncovered pixels, which it gives from its backing store without painting.
void CoverAndUncover(QWidget& window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* conn = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    const xcb_window_t cover = xcb_generate_id(conn);
    const uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(conn, XCB_COPY_FROM_PARENT, cover, screen->root, 0, 0,
                      static_cast<uint16_t>(window.width()), static_cast<uint16_t>(window.height()),
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(conn, cover);
    std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
    xcb_destroy_window(conn, cover);
    std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
}

// What the window must show: the picture with its corner at `corner`, the background around.
QImage Expected(const QImage& picture, QPoint corner, QSize window, QColor background) {
    QImage expected(window, QImage::Format_RGB32);
    expected.fill(background);
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x) {
            const QPoint p = QPoint(x, y) - corner;
            if (picture.rect().contains(p)) expected.setPixel(x, y, picture.pixel(p));
        }
    return expected;
}

// The first pixel where the two differ, for the failure message; empty when none does.
QString FirstDifference(const QImage& got, const QImage& want) {
    if (got.size() != want.size()) return "the window could not be read whole";
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y))
                return QString("(%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(got.pixel(x, y), 8, 16)
                    .arg(want.pixel(x, y), 8, 16);
    return {};
}

// Breaks a JPEG's compressed data past its middle with a marker the decoder does not know,
// so that the decode fails after it has given out its first rows.
QByteArray Damaged(QByteArray jpeg) {
    const qsizetype at = jpeg.size() * 3 / 4;
    jpeg[at] = char(0xff);
    jpeg[at + 1] = char(0xc8);
    return jpeg;
}

// A show in mode 0 (questions only) without reveals, stepped by hand, on the whole screen.
struct Show {
    TestContext t;
    std::unique_ptr<ShowWindow> show;
    const QColor background = ColourFromBgr(kDefaultBackgroundColor);

    void Open() {
        t.app->state.transitionsEnabled = false;
        show = std::make_unique<ShowWindow>(*t.app, nullptr);
        ShowOpening opening;
        opening.modeButtons[0] = true;
        opening.intervalSeconds = 60;
        show->Open(opening, QGuiApplication::primaryScreen());
        Find<QTimer>(show, "Timer1")->stop();
        QVERIFY(QTest::qWaitForWindowExposed(show.get()));
        // The first slide's own paint has reached the server.
        QTRY_VERIFY(WindowPixels(*show) ==
                    Expected(show->Picture1(), Corner(), show->size(), background));
    }
    ~Show() {
        if (show) show->close();
    }
    QPoint Corner() const { return Find<PictureBox>(show, "Picture2")->geometry().topLeft(); }
};

}  // namespace

class TestShowStep : public QObject {
    Q_OBJECT

  private slots:
    void aStepPutsTheDecodedPictureOnTheWindow_data();
    void aStepPutsTheDecodedPictureOnTheWindow();
    void aDamagedPictureIsReportedAndTheWindowKeepsTheLastOne_data();
    void aDamagedPictureIsReportedAndTheWindowKeepsTheLastOne();
};

void TestShowStep::aStepPutsTheDecodedPictureOnTheWindow_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("changed");  // the file is rewritten after its decode ahead
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const std::pair<const char*, QSize> sizes[] = {
        {"smaller than the screen", QSize(screen.width() / 2 + 3, screen.height() / 3)},
        {"the screen's size", screen},
        // Odd sizes: the cut falls inside the decoder's blocks.
        {"larger than the screen", QSize(screen.width() * 2 + 37, screen.height() * 3 / 2 + 11)},
        {"wider, lower", QSize(screen.width() + 101, screen.height() - 50)}};
    for (const auto& [name, size] : sizes) {
        QTest::addRow("%s, decoded ahead", name) << size << false;
        QTest::addRow("%s, changed since", name) << size << true;
    }
}

void TestShowStep::aStepPutsTheDecodedPictureOnTheWindow() {
    QFETCH(QSize, size);
    QFETCH(bool, changed);
    Show s;
    s.t.PutFile("000001__Frage.jpg", EncodeJpeg(Photo(size.width(), size.height())));
    // The second card differs everywhere from the first.
    s.t.PutFile("000002__Frage.jpg",
                EncodeJpeg(Photo(size.width(), size.height()).mirrored(true, true)));
    s.Open();
    if (changed) {
        s.show->WaitForDecodeAhead();
        s.t.PutFile("000002__Frage.jpg",
                    EncodeJpeg(Photo(size.width(), size.height()).mirrored(false, true)));
    }
    const QImage decoded = LoadPictureFile(
        QString::fromStdString(s.t.app->paths.extractionFolder + "/000002__Frage.jpg"));
    const QImage expected = Expected(decoded, s.Corner(), s.show->size(), s.background);
    QVERIFY(WindowPixels(*s.show) != expected);

    s.show->sequencer().Tick();
    // On the window as the step returns, before the event loop could paint anything.
    QCOMPARE(FirstDifference(WindowPixels(*s.show), expected), QString());
    // And no later paint puts anything else there, nor does an expose.
    QCoreApplication::processEvents();
    CoverAndUncover(*s.show);
    QTRY_COMPARE_WITH_TIMEOUT(FirstDifference(WindowPixels(*s.show), expected), QString(), 5000);
    // The next step shows the first card again, over the streamed one.
    s.show->sequencer().Tick();
    const QImage first = LoadPictureFile(
        QString::fromStdString(s.t.app->paths.extractionFolder + "/000001__Frage.jpg"));
    QCOMPARE(FirstDifference(WindowPixels(*s.show),
                             Expected(first, s.Corner(), s.show->size(), s.background)),
             QString());
}

void TestShowStep::aDamagedPictureIsReportedAndTheWindowKeepsTheLastOne_data() {
    QTest::addColumn<bool>("changed");
    QTest::newRow("damaged when decoded ahead") << false;
    // The step decodes it and has put its first bands when it fails.
    QTest::newRow("damaged since") << true;
}

void TestShowStep::aDamagedPictureIsReportedAndTheWindowKeepsTheLastOne() {
    QFETCH(bool, changed);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    Show s;
    const QByteArray good = EncodeJpeg(Photo(screen.width(), screen.height()));
    const QByteArray damaged =
        Damaged(EncodeJpeg(Photo(screen.width(), screen.height()).mirrored(true, false)));
    s.t.PutFile("000001__Frage.jpg", good);
    s.t.PutFile("000002__Frage.jpg", changed ? good : damaged);
    s.Open();
    if (changed) {
        s.show->WaitForDecodeAhead();
        s.t.PutFile("000002__Frage.jpg", damaged);
    }
    const QImage before = WindowPixels(*s.show);
    s.t.errors->answers = {ErrorAnswer::Ignore};
    s.show->sequencer().Tick();
    QCOMPARE(s.t.errors->shown.size(), size_t{1});
    QCOMPARE(QString::fromStdString(s.t.errors->shown[0]),
             QString("Fehler in Form backform2 Nummer: 481"));
    // The bands the decode gave out before it failed are gone from the window again.
    QCOMPARE(FirstDifference(WindowPixels(*s.show), before), QString());
    QCoreApplication::processEvents();
    QCOMPARE(FirstDifference(WindowPixels(*s.show), before), QString());
}

QTEST_MAIN(TestShowStep)
#include "x11_test_show_step.moc"
