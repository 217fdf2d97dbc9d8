#include <QAbstractButton>
#include <QMessageBox>
#include <QtTest>
#include <functional>

#include "platform/qt_dialogs.h"

using namespace brisolo;

namespace {

// Asks the real box and lets look at it once it is up, as a user would.
ErrorAnswer AskAndLook(const std::string& form, const std::string& text,
                       const std::function<void(QMessageBox*)>& look) {
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        press.stop();
        look(box);
    });
    press.start(10);
    return QtErrorDialog().Ask(form, text);
}

}  // namespace

// The real error box, answered with the keyboard as a user would.
class TestErrorBox : public QObject {
    Q_OBJECT

  private slots:
    void keysAnswerTheBox_data();
    void keysAnswerTheBox();
    void theBoxBelongsToTheWindowItNames_data();
    void theBoxBelongsToTheWindowItNames();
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
    const ErrorAnswer got =
        AskAndLook("backform", "Fehler in Form backform1 Nummer: 13", [&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
            if (button == 0) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                box->button(QMessageBox::StandardButton(button))->click();
            }
        });
    QCOMPARE(int(got), answer);
    QCOMPARE(title, QString("FEHLER"));
    QCOMPARE(text, QString("Fehler in Form backform1 Nummer: 13"));
    QCOMPARE(buttons.size(), 3);
}

void TestErrorBox::theBoxBelongsToTheWindowItNames_data() {
    QTest::addColumn<bool>("shown");
    QTest::newRow("window on the screen") << true;
    // A show's first step fails before its window is first drawn.
    QTest::newRow("window not yet on the screen") << false;
}

void TestErrorBox::theBoxBelongsToTheWindowItNames() {
    QFETCH(bool, shown);
    // Another window of the program is the active one.
    QWidget other;
    other.setObjectName("haupt");
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QWidget named;
    named.setObjectName("backform");
    if (shown) named.show();
    QWidget* owner = &other;
    auto ignore = [&](QMessageBox* box) {
        owner = box->parentWidget();
        box->button(QMessageBox::Ignore)->click();
    };
    AskAndLook("backform", "Fehler in Form backform2 Nummer: 481", ignore);
    QCOMPARE(owner, &named);
    // A window that does not exist owns no box; the box stands on its own.
    AskAndLook("hinweis", "Fehler in Form hinweis1 Nummer: 481", ignore);
    QCOMPARE(owner, nullptr);
}

QTEST_MAIN(TestErrorBox)
#include "test_error_box.moc"
