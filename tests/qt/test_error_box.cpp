/*
 * Opens the real QtErrorDialog and answers it from a timer, by Escape or by clicking a button,
 * then checks the returned ErrorAnswer, the title, the text and the number of buttons.
 */
#include <QAbstractButton>
#include <QMessageBox>
#include <QtTest>

#include "platform/qt_dialogs.h"

using namespace brisolo;

// The real error box, answered with the keyboard as a user would.
class TestErrorBox : public QObject {
    Q_OBJECT

  private slots:
    void keysAnswerTheBox_data();
    void keysAnswerTheBox();
};

void TestErrorBox::keysAnswerTheBox_data() {
    QTest::addColumn<int>("button");  // 0: the Escape key
    QTest::addColumn<int>("answer");
    // Escape goes on with the next step: it neither ends the show nor repeats the failure.
    QTest::newRow("Escape") << 0 << int(ErrorAnswer::Ignore);
    QTest::newRow("Abort") << int(QMessageBox::Abort) << int(ErrorAnswer::Abort);
    QTest::newRow("Retry") << int(QMessageBox::Retry) << int(ErrorAnswer::Retry);
}

void TestErrorBox::keysAnswerTheBox() {
    QFETCH(int, button);
    QFETCH(int, answer);
    QString title, text;
    QStringList buttons;
    // Ask does not return until the box is answered, so the timer has to be running before the
    // call. It fires every 10 ms and does nothing until the box is the active modal widget.
    QTimer press;
    connect(&press, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        press.stop();
        // Title, text and button captions are copied while the box is still open, since the checks
        // run after Ask has returned.
        title = box->windowTitle();
        text = box->text();
        for (QAbstractButton* b : box->buttons()) buttons << b->text();
        if (button == 0) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            box->button(QMessageBox::StandardButton(button))->click();
        }
    });
    press.start(10);
    QtErrorDialog dialog;
    const ErrorAnswer got = dialog.Ask("Fehler in Form backform1 Nummer: 13");
    QCOMPARE(int(got), answer);
    QCOMPARE(title, QString("FEHLER"));
    QCOMPARE(text, QString("Fehler in Form backform1 Nummer: 13"));
    QCOMPARE(buttons.size(), 3);
}

QTEST_MAIN(TestErrorBox)
#include "test_error_box.moc"
