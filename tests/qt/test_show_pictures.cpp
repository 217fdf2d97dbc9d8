#include <QScreen>
#include <QtTest>

#include "app/show_window.h"
#include "platform/picture_image.h"
#include "support/picture_fixtures.h"
#include "support/qt_test_support.h"

using namespace brisolo;
using namespace brisolo::testing;

namespace {

// A show of the cards of the extraction folder, by default in mode 0 (questions only) with
// effects off, stepped by hand. Reveals are curtains on a clock that moves as they wait.
struct Show {
    TestContext t;
    std::unique_ptr<ShowWindow> show;

    void Open(int mode = 0, bool reveals = false) {
        t.app->state.transitionsEnabled = reveals;
        t.app->state.transitionKind = 3;
        show = std::make_unique<ShowWindow>(*t.app, nullptr);
        ShowOpening opening;
        opening.modeButtons[static_cast<size_t>(mode)] = true;
        opening.intervalSeconds = 60;
        show->Open(opening, QGuiApplication::primaryScreen());
        Find<QTimer>(show, "Timer1")->stop();
    }
    ~Show() {
        if (show) show->close();
    }
    // What the screen shows, and where the screen's top-left lies in picture pixels.
    QImage Shot() const { return show->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QPoint PictureOrigin() const {
        return -Find<PictureBox>(show, "Picture2")->geometry().topLeft();
    }
};

// The picture as Qt's reader gives it, upright.
QImage Upright(const QByteArray& jpeg) {
    QBuffer buf;
    buf.setData(jpeg);
    QImageReader reader(&buf);
    PreparePictureReader(reader);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class TestShowPictures : public QObject {
    Q_OBJECT

  private slots:
    void largePhotosAreShownCutAtTheScreensEdges_data();
    void largePhotosAreShownCutAtTheScreensEdges();
    void anExifTurnedPhotoStandsUpright();
    void aPictureTooLargeToHoldIsReportedByItsHeader();
};

void TestShowPictures::largePhotosAreShownCutAtTheScreensEdges_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("reveals");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QSize>("first");
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<QSize>("second");
    const QString q1 = "000001__Frage.jpg", q2 = "000002__Frage.jpg", a1 = "000001_Antwort.jpg";
    // In mode 0 the box keeps the first card's place: the second picture stands there.
    QTest::newRow("8000 x 6000 twice")
        << 0 << false << q1 << QSize(8000, 6000) << q2 << QSize(8000, 6000);
    QTest::newRow("small, then 8000 x 6000 at its place")
        << 0 << false << q1 << QSize(300, 200) << q2 << QSize(8000, 6000);
    QTest::newRow("wide, then square")
        << 0 << false << q1 << QSize(3000, 400) << q2 << QSize(1500, 1500);
    // Mode 4 centres the box on the answer, and the question is revealed there.
    QTest::newRow("reveals, small answer, then 8000 x 6000 question")
        << 4 << true << a1 << QSize(300, 200) << q1 << QSize(8000, 6000);
    QTest::newRow("reveals, 4000 x 3000 question, then a smaller answer at its place")
        << 3 << true << q1 << QSize(4000, 3000) << a1 << QSize(3000, 2000);
    // Mode 5 grows the combined picture out of the question's place, moving the box.
    QTest::newRow("reveals, question, then 8000 x 6000 combined picture")
        << 5 << true << q1 << QSize(300, 200) << "000001_Beidseitig.jpg" << QSize(8000, 6000);
}

void TestShowPictures::largePhotosAreShownCutAtTheScreensEdges() {
    QFETCH(int, mode);
    QFETCH(bool, reveals);
    QFETCH(QString, firstName);
    QFETCH(QSize, first);
    QFETCH(QString, secondName);
    QFETCH(QSize, second);
    Show s;
    const QByteArray a = EncodeJpeg(Photo(first.width(), first.height()), false, 80);
    const QByteArray b = EncodeJpeg(Photo(second.width(), second.height()).mirrored(true, true));
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    s.t.PutFile(firstName, a);
    s.t.PutFile(secondName, b);
    s.Open(mode, reveals);
    QVERIFY(s.show->isVisible());
    const QSize screen = s.show->size();

    for (const QByteArray* file : {&a, &b}) {
        if (file == &b) s.show->sequencer().Tick();
        const QImage full = Upright(*file);
        QCOMPARE(s.show->Picture1().size(), full.size());
        // Every screen pixel the picture covers is the picture's own, nothing else.
        const QImage shot = s.Shot();
        const QRect covered = QRect(-s.PictureOrigin(), full.size()) & QRect(QPoint(), screen);
        QVERIFY(!covered.isEmpty());
        QCOMPARE(shot.copy(covered), full.copy(covered.translated(s.PictureOrigin())));
    }
}

void TestShowPictures::anExifTurnedPhotoStandsUpright() {
    Show s;
    // Stored lying on its side, 90 degrees to the left: the camera asks for a right turn.
    const QImage upright = Photo(60, 90);
    QTransform left;
    left.rotate(-90);
    const QByteArray stored = WithOrientation(EncodeJpeg(upright.transformed(left), false, 95), 6);
    s.t.PutFile("000001__Frage.jpg", stored);
    s.Open();
    QCOMPARE(s.show->Picture1().size(), QSize(60, 90));
    QCOMPARE(Find<PictureBox>(s.show, "Picture2")->size(), QSize(60, 90));
    const QImage shot = s.Shot().copy(QRect(-s.PictureOrigin(), QSize(60, 90)));
    QCOMPARE(shot, Upright(stored));
    // And it is the upright picture, not just of upright size: compare with the source.
    int far = 0;
    for (int y = 0; y < 90; y += 7)
        for (int x = 0; x < 60; x += 7)
            if (std::abs(qRed(shot.pixel(x, y)) - qRed(upright.pixel(x, y))) > 24) ++far;
    QCOMPARE(far, 0);
}

void TestShowPictures::aPictureTooLargeToHoldIsReportedByItsHeader() {
    Show s;
    const QByteArray huge = WithFrameSize(EncodeJpeg(Photo(64, 48)), 30000, 30000);
    QVERIFY(!huge.isEmpty());
    s.t.PutFile("000001__Frage.jpg", huge);
    s.t.errors->answers = {ErrorAnswer::Ignore, ErrorAnswer::Ignore};
    s.Open();
    QVERIFY(!s.t.errors->shown.empty());
    for (const std::string& text : s.t.errors->shown)
        QCOMPARE(QString::fromStdString(text), QString("Fehler in Form backform2 Nummer: 481"));
    QVERIFY(s.show->Picture1().isNull());
}

QTEST_MAIN(TestShowPictures)
#include "test_show_pictures.moc"
