#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/interval_field.h"
#include "app/main_window.h"
#include "app/show_window.h"
#include "base/settings_keys.h"
#include "deck/deck_texts.h"
#include "deck/show_start.h"
#include "support/deck_fakes.h"
#include "support/qt_test_support.h"

using namespace brisolo;
using namespace brisolo::testing;

namespace {

// Searches the top-level widgets by object name and also demands visibility, so a closed show
// still waiting for its deletion is not returned. The cast relies on the name belonging to show
// windows alone. Null means no show is on screen, which the refusal tests use as their evidence.
ShowWindow* OpenShow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "backform" && w->isVisible()) return static_cast<ShowWindow*>(w);
    }
    return nullptr;
}

// The buffer writes straight into the returned bytes, so no file is needed. JPEG loses a little
// colour even at quality 95, which is why pixels of these pictures are compared through Near.
QByteArray Jpeg(int w, int h, QColor colour) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 95);
    return bytes;
}

// Each channel may differ by at most 11: a decoded 254, 0, 0 still counts as red 255, 0, 0, while
// a single channel that is off by 12 fails.
bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
           std::abs(a.blue() - b.blue()) < 12;
}

// A main window over a fresh folder holding these files, loaded as at program start.
struct Started {
    // Declared before the window so that it is destroyed after it: the window is built on this
    // context's app.
    TestContext t;
    std::unique_ptr<MainWindow> w;
    explicit Started(const QStringList& files) {
        // Stored before the window is built and loaded, so the load already finds the update
        // switch off.
        t.store->Write(keys::kEinstellung, keys::kUpdateSwitch, keys::kOff);
        for (const QString& f : files) {
            // A .jpg gets a decodable 40 by 30 red picture; any other name, such as a .wav, gets
            // one filler byte, because only its presence matters.
            t.PutFile(f, f.endsWith(".jpg") ? Jpeg(40, 30, Qt::red) : QByteArray("x"));
        }
        w = std::make_unique<MainWindow>(*t.app);
        w->Form_Load();
        w->show();
    }
    ~Started() {
        // A test that fails halfway can leave its show open, so it is closed here while the main
        // window and the context still exist.
        if (ShowWindow* b = OpenShow()) b->close();
        // No event loop runs at this point to carry out deferred deletions, so they are delivered
        // by hand before the members go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void Tick(int mode) { TickMode(w, mode); }
};

}  // namespace

class TestShowStart : public QObject {
    Q_OBJECT

  private slots:
    void refusals_data();
    void refusals();
    void aMissingExtractionFolderIsRefused();
    void startWritesTheRevealOptionsAndHidesTheMainWindow();
    void noTickedEffectKeepsThePreviousOne();
    void escAndClickBringBackTheMainWindow();
    void theSoundIsOpenedOnlyForADeckWithSounds();
    void showWindowPaintsThePictureCentredOnTheBackground();
    void shortIntervalSwitchesRevealsOff();
    void intervalZeroNeverTicks();
    void anUndecodablePictureGoesToTheReport();
    void aRevealDrawsOnlyOnTheWindowOnTheScreen();
    void pointerHidesAfterASecondStillAndComesBackWhenMoved();
    void typedIntervalStaysAsTypedAndReadsWithEitherMark_data();
    void typedIntervalStaysAsTypedAndReadsWithEitherMark();
    void anUnusableIntervalIsRefused_data();
    void anUnusableIntervalIsRefused();
};

void TestShowStart::refusals_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    const QStringList noAnswers = {"000001__Frage.jpg", "000001_Beidseitig.jpg"};
    QTest::newRow("no pictures") << QStringList{"000001__Frage.wav"} << 0
                                 << QString(deck_texts::kNoDeckLoaded);
    QTest::newRow("mode 3 without answers")
        << noAnswers << 3 << QString(deck_texts::kNoAnswerPictures);
    QTest::newRow("mode 5 without answers") << noAnswers << 5 << QString();
    QTest::newRow("mode 1 without answers")
        << noAnswers << 1 << QString(deck_texts::kNoAnswerPictures);
    QTest::newRow("mode 6 without answers, question first")
        << QStringList{"000001_Antwort.jpg"} << 6 << QString(deck_texts::kNoCombinedPictures);
    QTest::newRow("mode 4 without questions")
        << QStringList{"000001_Antwort.jpg", "000001_Beid.jpg"} << 4
        << QString(deck_texts::kNoQuestionPictures);
}

void TestShowStart::refusals() {
    QFETCH(QStringList, files);
    QFETCH(int, mode);
    QFETCH(QString, message);
    Started s(files);
    // The frame is unchecked while the state says reveals are on, so the start visibly has to copy
    // the frame's value. The kind 4 is a marker that a refused start must leave alone.
    Find<QGroupBox>(s.w, "sevFrame1")->setChecked(false);
    s.t.app->state.transitionsEnabled = true;
    s.t.app->state.transitionKind = 4;
    // The deck summary disables options the deck cannot show; the check must hold anyway.
    Mode(s.w, static_cast<size_t>(mode))->setEnabled(true);
    s.Tick(mode);
    s.w->StartShow();
    QCOMPARE(s.t.app->state.transitionsEnabled, false);  // written before any check
    if (message.isEmpty()) {
        QVERIFY(s.t.messages->shown.empty());
        QVERIFY(OpenShow());
        QVERIFY(!s.w->isVisible());
        return;
    }
    QCOMPARE(s.t.messages->shown.size(), size_t{1});
    QCOMPARE(QString::fromStdString(s.t.messages->shown[0].title), QString("Nicht möglich"));
    QCOMPARE(QString::fromStdString(s.t.messages->shown[0].text), message);
    QVERIFY(s.t.messages->shown[0].icon == MessageIcon::None);
    QVERIFY(s.w->isVisible());
    QVERIFY(!OpenShow());
    // The effect kind is still the 4 set above, although the on/off switch has already been
    // overwritten by the same refused start.
    QCOMPARE(s.t.app->state.transitionKind, int16_t{4});
}

void TestShowStart::aMissingExtractionFolderIsRefused() {
    Started s({"000001__Frage.jpg"});
    QDir(s.t.Extraction()).removeRecursively();
    s.Tick(0);
    s.w->StartShow();
    QCOMPARE(s.t.messages->shown.size(), size_t{1});
    QCOMPARE(QString::fromStdString(s.t.messages->shown[0].text),
             QString(deck_texts::kNoDeckLoaded));
    QVERIFY(s.w->isVisible());
}

void TestShowStart::startWritesTheRevealOptionsAndHidesTheMainWindow() {
    Started s({"000001__Frage.jpg", "000001_Antwort.jpg", "000001_Beidseitig.jpg"});
    Find<QGroupBox>(s.w, "sevFrame1")->setChecked(false);
    TickEffect(s.w, 3);  // "Vorhang"
    s.Tick(2);
    // Goes through the button instead of calling StartShow, so the button's connection is tested
    // as well.
    QTest::mouseClick(Find<QPushButton>(s.w, "Command25"), Qt::LeftButton);
    QCOMPARE(s.t.app->state.transitionsEnabled, false);
    QCOMPARE(s.t.app->state.transitionKind, int16_t{3});
    QVERIFY(!s.w->isVisible());
    ShowWindow* show = OpenShow();
    QVERIFY(show);
    QVERIFY(show->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(show->sequencer().options().displayMode, DisplayMode::CombinedOnly);
    // All three files are in the list although the mode shows combined pictures only: the mode
    // does not shorten File1.
    QCOMPARE(show->File1().size(), size_t{3});
    // This is the size of the generated picture, so it was loaded and kept unscaled.
    QCOMPARE(show->Picture1().size(), QSize(40, 30));
}

void TestShowStart::noTickedEffectKeepsThePreviousOne() {
    Started s({"000001__Frage.jpg"});
    s.t.app->state.transitionKind = 5;
    // With -1 no effect is ticked, so the start finds no new kind to store and the 5 set above has
    // to survive. The on/off switch still follows the frame.
    TickEffect(s.w, -1);
    s.Tick(0);
    s.w->StartShow();
    QVERIFY(OpenShow());
    QCOMPARE(s.t.app->state.transitionKind, int16_t{5});
    QCOMPARE(s.t.app->state.transitionsEnabled, Find<QGroupBox>(s.w, "sevFrame1")->isChecked());
}

void TestShowStart::escAndClickBringBackTheMainWindow() {
    Started s({"000001__Frage.jpg"});
    s.Tick(0);
    for (int way = 0; way < 2; ++way) {
        s.w->StartShow();
        ShowWindow* show = OpenShow();
        QVERIFY(show);
        QTest::keyClick(show, Qt::Key_A);
        QVERIFY(show->isVisible());
        QVERIFY(Find<QTimer>(show, "Timer1")->isActive());
        if (way == 0)
            QTest::keyClick(show, Qt::Key_Escape);
        else
            QTest::mouseClick(Find<PictureBox>(show, "Picture2"), Qt::LeftButton);
        QVERIFY(!show->isVisible());
        QVERIFY(!Find<QTimer>(show, "Timer1")->isActive());
        QVERIFY(s.w->isVisible());
        QVERIFY(s.w->RunningShow() == nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void TestShowStart::theSoundIsOpenedOnlyForADeckWithSounds() {
    for (const bool withSound : {false, true}) {
        QStringList files{"000001__Frage.jpg"};
        if (withSound) files << "000001__Frage.wav";
        Started s(files);
        int opened = 0;
        s.t.app->openSound = [&opened] {
            ++opened;
            return SoundSystem::Null();
        };
        s.Tick(0);
        s.w->StartShow();
        ShowWindow* show = OpenShow();
        QVERIFY(show);
        show->sequencer().Tick();
        QTest::keyClick(show, Qt::Key_Escape);
        QVERIFY(!show->isVisible());
        QCOMPARE(opened, withSound ? 1 : 0);
    }
}

void TestShowStart::showWindowPaintsThePictureCentredOnTheBackground() {
    Started s({"000001__Frage.jpg"});
    auto colour = std::make_unique<fakes::ScriptedColour>();
    colour->answers = {0x00402010};  // blue 0x40, green 0x20, red 0x10
    s.t.app->colourChooser = std::move(colour);
    QTest::mouseClick(Find<QPushButton>(s.w, "Command28"), Qt::LeftButton);
    s.Tick(0);
    s.w->StartShow();
    ShowWindow* show = OpenShow();
    QVERIFY(show);
    const QRect screen = show->screen()->geometry();
    QCOMPARE(show->geometry(), screen);
    const QImage shot = show->grab().toImage();
    const QPoint corner((screen.width() - 40) / 2, (screen.height() - 30) / 2);
    QCOMPARE(Find<PictureBox>(show, "Picture2")->geometry(), QRect(corner, QSize(40, 30)));
    QVERIFY(Near(shot.pixelColor(corner + QPoint(20, 15)), Qt::red));
    QVERIFY(Near(shot.pixelColor(corner), Qt::red));
    QVERIFY(Near(shot.pixelColor(corner + QPoint(39, 29)), Qt::red));
    QCOMPARE(shot.pixelColor(corner - QPoint(1, 1)), QColor(0x10, 0x20, 0x40));
    QCOMPARE(shot.pixelColor(corner + QPoint(40, 30)), QColor(0x10, 0x20, 0x40));
    QCOMPARE(shot.pixelColor(0, 0), QColor(0x10, 0x20, 0x40));
}

void TestShowStart::shortIntervalSwitchesRevealsOff() {
    Started s({"000001__Frage.jpg"});
    Find<QGroupBox>(s.w, "sevFrame1")->setChecked(true);
    Find<QComboBox>(s.w, "sevText5")->setEditText(QLocale().toString(0.1));
    s.Tick(0);
    s.w->StartShow();
    ShowWindow* show = OpenShow();
    QVERIFY(show);
    QCOMPARE(Find<QTimer>(show, "Timer1")->interval(), 100);
    QCOMPARE(s.t.app->state.transitionsEnabled, false);
    // The next start takes the frame's check box again.
    show->EndTheShow();
    Find<QComboBox>(s.w, "sevText5")->setEditText("3");
    s.w->StartShow();
    QCOMPARE(s.t.app->state.transitionsEnabled, true);
    QCOMPARE(Find<QTimer>(OpenShow(), "Timer1")->interval(), 3000);
}

void TestShowStart::intervalZeroNeverTicks() {
    Started s({"000001__Frage.jpg", "000002__Frage.jpg"});
    Find<QComboBox>(s.w, "sevText5")->setEditText("0");
    s.Tick(0);
    s.w->StartShow();
    ShowWindow* show = OpenShow();
    QVERIFY(show);
    QCOMPARE(Find<QTimer>(show, "Timer1")->interval(), 0);
    QVERIFY(!Find<QTimer>(show, "Timer1")->isActive());
    QTest::qWait(50);
    QCOMPARE(show->sequencer().run().listPosition, 1);  // still the first picture
}

void TestShowStart::anUndecodablePictureGoesToTheReport() {
    Started s({"000001_Antwort.jpg"});
    // Put in by hand because Started would give a .jpg name a valid picture.
    s.t.PutFile("000001__Frage.jpg", QByteArray("this is no picture"));
    s.Tick(0);
    // One answer for each of the two failures expected; Ignore lets the start carry on.
    s.t.errors->answers = {ErrorAnswer::Ignore, ErrorAnswer::Ignore};
    s.w->StartShow();
    // The first picture goes into both boxes, and each load reports its own failure.
    QCOMPARE(s.t.errors->shown.size(), size_t{2});
    for (const std::string& text : s.t.errors->shown)
        QCOMPARE(QString::fromStdString(text), QString("Fehler in Form backform2 Nummer: 481"));
    ShowWindow* show = OpenShow();
    QVERIFY(show);  // the show runs on, with nothing on screen yet
    QVERIFY(show->Picture1().isNull());
    QCOMPARE(show->sequencer().run().listPosition, 1);  // the question sorts first
}

void TestShowStart::aRevealDrawsOnlyOnTheWindowOnTheScreen() {
    // The error box's own event loop delivers a tick that falls due while it is up.
    struct TickingDialog final : ErrorDialog {
        std::function<void()> meanwhile;
        ErrorAnswer Ask(const std::string&, const std::string&) override {
            if (meanwhile) meanwhile();
            return ErrorAnswer::Ignore;
        }
    };
    // Notes for every reveal whether the window system shows the window it draws on.
    struct WatchingReveals final : RevealPort {
        QWidget* window = nullptr;
        std::vector<bool> onScreen;
        void Note() {
            onScreen.push_back(window->isVisible() && window->windowHandle() &&
                               window->windowHandle()->isExposed());
        }
        void RunTransition(int16_t, Surface&, const Surface&, int, int, int32_t) override {
            Note();
        }
        void OutwardReveal(Surface&, const Surface&, int16_t, int16_t, int16_t, int32_t, int32_t,
                           BoxShiftPort&, int16_t, int16_t) override {
            Note();
        }
    };
    TestContext t;
    t.PutFile("000001__Frage.jpg", QByteArray("this is no picture"));
    t.PutFile("000002__Frage.jpg", Jpeg(40, 30, Qt::green));
    auto dialog = std::make_unique<TickingDialog>();
    TickingDialog* ticking = dialog.get();
    t.app->errorDialog = std::move(dialog);
    t.app->state.transitionsEnabled = true;
    WatchingReveals reveals;
    ShowWindow show(*t.app, nullptr, {&reveals});
    reveals.window = &show;
    ticking->meanwhile = [&] { Fire(show, "Timer1"); };
    ShowOpening opening;
    opening.modeButtons[0] = true;
    opening.intervalSeconds = 10;
    // The first step reveals nothing; the tick that fell due during its boxes shows the
    // second card with a reveal, once the opening is over.
    show.Open(opening, QGuiApplication::primaryScreen());
    QCOMPARE(reveals.onScreen, std::vector<bool>{true});
    QCOMPARE(show.sequencer().run().listPosition, 2);
}

void TestShowStart::pointerHidesAfterASecondStillAndComesBackWhenMoved() {
    Started s({"000001__Frage.jpg"});
    s.Tick(0);
    s.w->StartShow();
    ShowWindow* show = OpenShow();
    QVERIFY(show);
    auto* timer = show->findChild<QTimer*>("pointerTimer");
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 1000);
    QVERIFY(timer->isSingleShot());
    QVERIFY(show->cursor().shape() != Qt::BlankCursor);
    QTRY_COMPARE_WITH_TIMEOUT(show->cursor().shape(), Qt::BlankCursor, 5000);
    // A move over the background or over the picture brings it back for another second.
    for (QWidget* over :
         {static_cast<QWidget*>(show), static_cast<QWidget*>(Find<PictureBox>(show, "Picture2"))}) {
        QTest::mouseMove(over, QPoint(5, 5));
        QVERIFY(show->cursor().shape() != Qt::BlankCursor);
        QVERIFY(timer->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(show->cursor().shape(), Qt::BlankCursor, 5000);
    }
    // A hidden pointer still ends the show with a click.
    QTest::mouseClick(Find<PictureBox>(show, "Picture2"), Qt::LeftButton);
    QVERIFY(!show->isVisible());
    QVERIFY(!timer->isActive());
    QVERIFY(s.w->isVisible());
}

void TestShowStart::typedIntervalStaysAsTypedAndReadsWithEitherMark_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("intervalMs");  // -1: the start is refused
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("de 0,5") << de << "0,5" << 500;
    QTest::newRow("de 0.5") << de << "0.5" << 500;
    QTest::newRow("en 0.5") << en << "0.5" << 500;
    QTest::newRow("en 0,5") << en << "0,5" << 500;
    QTest::newRow("en 12") << en << "12" << 12000;
    // Whatever cannot be a number still stands in the field, and the start says why.
    QTest::newRow("de letters") << de << "abc" << -1;
    QTest::newRow("en unit") << en << "5s" << -1;
    QTest::newRow("de two marks") << de << "1,5.3" << -1;
    QTest::newRow("en sign") << en << "-1" << -1;
}

void TestShowStart::typedIntervalStaysAsTypedAndReadsWithEitherMark() {
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    QFETCH(int, intervalMs);
    struct Numbers {
        QLocale before;
        explicit Numbers(const QLocale& l) { QLocale::setDefault(l); }
        ~Numbers() { QLocale::setDefault(before); }
    } numbers(locale);
    Started s({"000001__Frage.jpg"});
    s.Tick(0);
    auto* field = Find<QComboBox>(s.w, "sevText5");
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), typed);
    QCOMPARE(field->currentText(), typed);  // not one keystroke dropped
    s.w->StartShow();
    ShowWindow* show = OpenShow();
    if (intervalMs < 0) {
        QVERIFY(!show);
        QCOMPARE(s.t.messages->shown.size(), size_t{1});
        QCOMPARE(QString::fromStdString(s.t.messages->shown[0].title), QString("Nicht möglich"));
        QVERIFY(s.w->isVisible());
    } else {
        QVERIFY(show);
        QCOMPARE(Find<QTimer>(show, "Timer1")->interval(), intervalMs);
        show->EndTheShow();
    }
    QCOMPARE(field->currentText(), typed);
    // What is stored is what the field showed.
    s.w->close();
    QCOMPARE(QString::fromStdString(s.t.store->Read(keys::kEinstellung, keys::kIntervall, "?")),
             typed);
}

void TestShowStart::anUnusableIntervalIsRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("letters") << "abc";
    QTest::newRow("unit") << "5s";
    QTest::newRow("two marks") << "1,5.3";
    QTest::newRow("empty") << "";
    QTest::newRow("too long for the timer") << "70";
}

void TestShowStart::anUnusableIntervalIsRefused() {
    QFETCH(QString, text);
    // The user's number format is German for the whole test, whatever the machine's is.
    struct GermanNumbers {
        QLocale before;
        GermanNumbers() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
        ~GermanNumbers() { QLocale::setDefault(before); }
    } german;
    Started s({"000001__Frage.jpg"});
    s.Tick(0);
    // A stored setting reaches the field without the validator, so the start checks again.
    Find<QComboBox>(s.w, "sevText5")->setEditText(text);
    s.w->StartShow();
    QCOMPARE(s.t.messages->shown.size(), size_t{1});
    QCOMPARE(QString::fromStdString(s.t.messages->shown[0].title), QString("Nicht möglich"));
    const QString said = QString::fromStdString(s.t.messages->shown[0].text);
    QVERIFY2(said.contains("„0,5“"), qPrintable(said));
    QVERIFY(s.t.messages->shown[0].icon == MessageIcon::None);
    QVERIFY(s.t.errors->shown.empty());
    QVERIFY(s.w->isVisible());
    QVERIFY(!OpenShow());
    // Mended, the same start goes ahead as ever.
    Find<QComboBox>(s.w, "sevText5")->setEditText("1,5");
    s.w->StartShow();
    QCOMPARE(s.t.messages->shown.size(), size_t{1});
    ShowWindow* show = OpenShow();
    QVERIFY(show);
    QCOMPARE(Find<QTimer>(show, "Timer1")->interval(), 1500);
}

QTEST_MAIN(TestShowStart)
#include "test_show_start.moc"
