#include <QApplication>
#include <QScreen>
#include <QtTest>

#include "support/qt_test_support.h"
#include "show/card_sounds_port.h"
#include "app/backform.h"

using namespace brisolo;
using brisolo::testing::TestContext;

// On a screen of two device pixels per logical pixel, one picture pixel must still be one
// device pixel: the picture stays crisp and takes half the logical size.
class TestShowHiDpi : public QObject {
    Q_OBJECT

  private slots:
    void onePicturePixelIsOneDevicePixel();
};

void TestShowHiDpi::onePicturePixelIsOneDevicePixel() {
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    TestContext t;
    // A checkerboard of single pixels: any scaling or smoothing would blur it.
    QImage board(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) board.setPixel(x, y, (x + y) % 2 ? 0xffffffff : 0xff000000);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    board.save(&buf, "PNG");  // the show reads pictures by content, so a lossless one will do
    t.PutFile("000001__Frage.jpg", bytes);

    backform show(
        *t.app,
        std::make_unique<CardSoundsPort>(t.app->Sound().cards(), t.app->paths.extractionFolder),
        nullptr);
    ShowOpening opening;
    opening.intervalSeconds = 10;
    show.Open(opening, QGuiApplication::primaryScreen());
    QVERIFY(show.isVisible());
    QCOMPARE(show.Picture2->size(), QSize(20, 15));
    const QImage shot = show.Picture2->grab().toImage();
    QCOMPARE(shot.size(), QSize(40, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) QCOMPARE(shot.pixel(x, y), board.pixel(x, y));
    // Centred in device pixels too, to the one device pixel that whole logical positions allow.
    const QSize screen = show.size() * 2;
    const QPoint offset =
        show.Picture2->pos() * 2 - QPoint((screen.width() - 40) / 2, (screen.height() - 30) / 2);
    QVERIFY2(std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1,
             qPrintable(QString("off by %1, %2").arg(offset.x()).arg(offset.y())));
    show.close();
}

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestShowHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_show_hidpi.moc"
