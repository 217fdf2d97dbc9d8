#include <QtTest>

#include "app/main_window.h"
#include "app/update_window.h"
#include "base/settings_keys.h"
#include "support/qt_test_support.h"

using namespace brisolo;
using brisolo::testing::TestContext;

class TestUpdateWindow : public QObject {
    Q_OBJECT

  private slots:
    void captionsTitleAndShape();
    void checkBoxFollowsTheSetting_data();
    void checkBoxFollowsTheSetting();
    void closingWritesTheSwitch_data();
    void closingWritesTheSwitch();
    void checkButtonChecksAtOnceThenCloses();
    void mainWindowOpensOneWindowCentredOverIt();
    void ctrlUGivesItTheKeysAndEscClosesIt();
};

void TestUpdateWindow::captionsTitleAndShape() {
    MemorySettingsStore store;
    QWidget owner;
    // Declared after its parent, so it is destroyed first and leaves the parent's child list; in
    // the other order the parent would delete an object on the stack.
    UpdateWindow w(store, {}, &owner);
    QCOMPARE(w.objectName(), QString("update"));
    QCOMPARE(w.windowTitle(), QString("Update"));
    QCOMPARE(w.findChild<QCheckBox*>("sevCheck1")->text(),
             QString("Beim Start automatisch auf Update prüfen"));
    QCOMPARE(w.findChild<QPushButton*>("Command1")->text(),
             QString("Prüfen, ob ein Update verfügbar ist."));
    // Both quotes are the opening kind, U+201C.
    QCOMPARE(w.findChild<QLabel*>("Label1")->text(),
             QString("Empfehlung: Lassen Sie die Einstellung \u201cBeim Start automatisch auf "
                     "Update prüfen\u201c aktiviert."));
    QCOMPARE(w.size(), QSize(377, 111));  // 5655 x 1665 twips at 15 twips per pixel
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    const Qt::WindowFlags f = w.windowFlags();
    // The window type is a value spread over several bits that other types share, so it is masked
    // out and compared whole instead of tested as a flag.
    QCOMPARE(f & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!(f & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
    QVERIFY(f & Qt::WindowCloseButtonHint);
    QCOMPARE(w.parentWidget(), &owner);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Every control lies inside the window and the label's two lines are not cut off.
    for (QWidget* c : {static_cast<QWidget*>(w.sevCheck1), static_cast<QWidget*>(w.Command1),
                       static_cast<QWidget*>(w.Label1)}) {
        QVERIFY2(w.rect().contains(c->geometry()), qPrintable(c->objectName()));
    }
    QVERIFY(w.Label1->heightForWidth(w.Label1->width()) <= w.Label1->height());
}

void TestUpdateWindow::checkBoxFollowsTheSetting_data() {
    QTest::addColumn<QString>("stored");  // "-" : never written
    QTest::addColumn<bool>("checked");
    // A missing key counts as on, but of the stored values here only the exact lower-case "an"
    // ticks the box.
    QTest::newRow("absent") << "-" << true;
    QTest::newRow("an") << "an" << true;
    QTest::newRow("aus") << "aus" << false;
    QTest::newRow("AN") << "AN" << false;
    QTest::newRow("empty") << "" << false;
}

void TestUpdateWindow::checkBoxFollowsTheSetting() {
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    MemorySettingsStore store;
    // The "-" row leaves the key out so that the window's own default is tested; the empty string
    // is written, as a value that is present.
    if (stored != "-") store.Write(keys::kEinstellung, keys::kUpdateSwitch, stored.toStdString());
    UpdateWindow w(store, {}, nullptr);
    QCOMPARE(w.sevCheck1->isChecked(), checked);
}

void TestUpdateWindow::closingWritesTheSwitch_data() {
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("written");
    QTest::newRow("ticked") << true << "an";
    QTest::newRow("unticked") << false << "aus";
}

void TestUpdateWindow::closingWritesTheSwitch() {
    QFETCH(bool, tick);
    QFETCH(QString, written);
    MemorySettingsStore store;
    // The store starts with the opposite value, so one click must reach the wanted state and
    // closing must really write. For the ticked row: "aus" is stored, the box starts clear, the
    // click ticks it and closing stores "an".
    store.Write(keys::kEinstellung, keys::kUpdateSwitch, tick ? "aus" : "an");
    int checks = 0;
    QPointer<UpdateWindow> w = new UpdateWindow(
        store, [&] { ++checks; }, nullptr);
    w->show();
    QTest::mouseClick(w->sevCheck1, Qt::LeftButton);
    QCOMPARE(w->sevCheck1->isChecked(), tick);
    w->close();  // the window's own close box, not the button
    // The default "-" is neither of the two values, so a key that was not there could not pass for
    // a written one.
    QCOMPARE(QString::fromStdString(store.Read(keys::kEinstellung, keys::kUpdateSwitch, "-")),
             written);
    QCOMPARE(checks, 0);
    QTRY_VERIFY(w.isNull());  // deleted once closed
}

void TestUpdateWindow::checkButtonChecksAtOnceThenCloses() {
    MemorySettingsStore store;
    store.Write(keys::kEinstellung, keys::kUpdateSwitch, "aus");
    bool openDuringCheck = false;
    // Declared before the window is built because the callback captures it by reference; the
    // callback tests it for null before asking for visibility.
    QPointer<UpdateWindow> w;
    w = new UpdateWindow(
        store, [&] { openDuringCheck = w && w->isVisible(); }, nullptr);
    w->show();
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    // No events are processed between the click and this line, so the check must have run inside
    // the click, with the window still showing.
    QVERIFY(openDuringCheck);
    QTRY_VERIFY(w.isNull());
    QCOMPARE(QString::fromStdString(store.Read(keys::kEinstellung, keys::kUpdateSwitch, "-")),
             QString("aus"));
}

void TestUpdateWindow::mainWindowOpensOneWindowCentredOverIt() {
    TestContext t;
    // The check would probe the default server; point it at a port nobody listens on.
    t.store->Write(keys::kEinstellung, keys::kUpdateHost, "127.0.0.1:9");
    MainWindow h(*t.app);
    h.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h));
    h.ShowUpdateWindow();
    auto windows = h.findChildren<UpdateWindow*>();
    QCOMPARE(windows.size(), 1);
    UpdateWindow* w = windows[0];
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Two pixels of tolerance absorb the rounding when odd widths and heights are halved.
    QVERIFY(qAbs(w->frameGeometry().center().x() - h.frameGeometry().center().x()) <= 2);
    QVERIFY(qAbs(w->frameGeometry().center().y() - h.frameGeometry().center().y()) <= 2);
    h.ShowUpdateWindow();  // a second press brings the same window to the front
    QCOMPARE(h.findChildren<UpdateWindow*>().size(), 1);

    // Its button is the main window's check: flag and stage set, one attempt made.
    t.app->state.updateStage = 0;
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QVERIFY(t.app->state.userRequestedCheck);
    QCOMPARE(t.app->state.updateStage, 1);
    // The window is deleted here, so w must not be used from this point on; the remaining steps
    // count the main window's children instead.
    QTRY_COMPARE(h.findChildren<UpdateWindow*>().size(), 0);
    h.ShowUpdateWindow();  // and it opens again afterwards
    QCOMPARE(h.findChildren<UpdateWindow*>().size(), 1);
    h.close();
    QTRY_COMPARE(h.findChildren<UpdateWindow*>().size(), 0);  // closed with the main window
}

void TestUpdateWindow::ctrlUGivesItTheKeysAndEscClosesIt() {
    TestContext t;
    t.store->Write(keys::kEinstellung, keys::kUpdateHost, "127.0.0.1:9");
    t.store->Write(keys::kEinstellung, keys::kUpdateSwitch, keys::kOn);
    MainWindow h(*t.app);
    h.show();
    h.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&h));
    QTest::keyClick(&h, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(h.findChildren<UpdateWindow*>().size(), 1);
    UpdateWindow* w = h.findChildren<UpdateWindow*>()[0];
    // A tool window counts as active beside its active owner: ask which one has the keys.
    QTRY_COMPARE(QApplication::activeWindow(), w);
    QVERIFY(w->isAncestorOf(QApplication::focusWidget()));

    // Esc, with the switch changed: closed as by its close box, which stores the switch.
    QTest::mouseClick(w->sevCheck1, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_COMPARE(h.findChildren<UpdateWindow*>().size(), 0);
    QCOMPARE(t.store->Read(keys::kEinstellung, keys::kUpdateSwitch, "-"), std::string("aus"));
    QVERIFY(!t.app->state.userRequestedCheck);  // Esc is no check
}

// The Q_OBJECT class is defined in this source file, so its generated moc code has to be included
// below, after the class.
QTEST_MAIN(TestUpdateWindow)
#include "support/base_fakes.h"
#include "test_update_window.moc"
