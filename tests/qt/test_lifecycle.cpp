#include <QCloseEvent>
#include <QSignalSpy>
#include <QtTest>
#include <functional>

#include "app/main_window.h"
#include "app/notice_window.h"
#include "base/settings_keys.h"
#include "brisolo-dia/card_renderer.h"
#include "brisolo-dia/zip_writer.h"
#include "support/qt_test_support.h"

using namespace brisolo;
using namespace brisolo::testing;

namespace {

const char* const kInformation =
    "Aktuell ist die DiaShow 'Graffiti' mit 100 zum Teil provozierenden Sprüchen geladen. Die "
    "anderen mitgelieferten DiaShows finden Sie, indem Sie den Button 'DiaShow laden' "
    "anklicken.";

QByteArray SmallJpeg() {
    QImage img(16, 12, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    return EncodeJpeg(img);
}

// A store that keeps the order of its writes, so the close order can be read off it.
class LoggingStore final : public SettingsStore {
  public:
    std::vector<std::string> log;  // "Section/key=value", or a marker from elsewhere
    std::string Read(const std::string& s, const std::string& k, const std::string& d) override {
        return inner.Read(s, k, d);
    }
    // Every write is logged before it is stored, so repeated writes of one key stay visible as
    // separate entries. Reads leave no trace in the log.
    void Write(const std::string& s, const std::string& k, const std::string& v) override {
        log.push_back(s + "/" + k + "=" + v);
        inner.Write(s, k, v);
    }
    MemorySettingsStore inner;
};

// Message boxes that answer OK at once and run a check at the moment they are shown.
class WatchingMessages final : public MessagePort {
  public:
    struct Shown {
        std::string title, text;
        MessageIcon icon;
    };
    std::vector<Shown> shown;
    // Called after the box has been recorded and before Show returns, so it sees the program as it
    // is while the user still looks at the box. An empty function is skipped.
    std::function<void()> whileShown;
    void Show(const std::string& title, const std::string& text, MessageIcon icon) override {
        shown.push_back({title, text, icon});
        if (whileShown) whileShown();
    }
    // A question goes into the same list as a plain message and is always answered with no.
    bool AskYesNo(const std::string& title, const std::string& text, MessageIcon icon) override {
        Show(title, text, icon);
        return false;
    }
};

// A stand-in for another of the program's windows that runs something when it is closed.
class OtherWindow final : public QWidget {
  public:
    OtherWindow(const char* name, std::function<void()> onClose) : onClose_(std::move(onClose)) {
        setObjectName(name);
    }

  protected:
    // The callback runs before the event is accepted, so the window is still visible during it. It
    // must not be empty, since calling an empty std::function throws.
    void closeEvent(QCloseEvent* e) override {
        onClose_();
        e->accept();
    }

  private:
    std::function<void()> onClose_;
};

// A user who has started the program before, with the automatic update check off.
void ReturningUser(SettingsStore& store) {
    // With this key at "1" FirstRun() is false after Form_Load and Timer2 stays idle. Both
    // settings must be in the store before Form_Load runs.
    store.Write(keys::kNeuinstall, keys::kNeu, "1");
    store.Write(keys::kEinstellung, keys::kUpdateSwitch, keys::kOff);
}

// Null when no notice is open, so callers that dereference the result must have opened one first.
NoticeWindow* Notice(MainWindow& w) { return qobject_cast<NoticeWindow*>(w.CurrentNotice()); }

}  // namespace

class TestLifecycle : public QObject {
    Q_OBJECT

  private slots:
    void noticeFollowsTimer1_data();
    void noticeFollowsTimer1();
    void noticeWindowLooksAsDesigned();
    void switchIsStoredAtEveryClose();
    void openingAnOpenNoticeBringsItToTheFront();
    void timer2InformsThenLoadsTheShippedDeckOnlyOnTheFirstStart();
    void closingClosesTheOtherWindowsThenSavesThenSaysBereit();
    void closingTheHiddenMainWindowEndsTheProgram();
    void closingSaysOnceWhenTheSettingsDidNotReachTheStore();
    void resizeLimits_data();
    void resizeLimits();
    void aMinimisedWindowIsLeftAlone();
};

// The notice needs both a sound in the deck and a switch that is not "0"; a switch that was never
// stored counts as on.
void TestLifecycle::noticeFollowsTimer1_data() {
    QTest::addColumn<bool>("sounds");
    QTest::addColumn<QString>("aktiv");  // "" leaves the setting absent
    QTest::addColumn<bool>("opens");
    QTest::newRow("sounds, switch on") << true << "1" << true;
    QTest::newRow("sounds, never set") << true << "" << true;
    QTest::newRow("sounds, switch off") << true << "0" << false;
    QTest::newRow("no sounds, switch on") << false << "1" << false;
}

void TestLifecycle::noticeFollowsTimer1() {
    QFETCH(bool, sounds);
    QFETCH(QString, aktiv);
    QFETCH(bool, opens);
    TestContext t;
    ReturningUser(*t.store);
    if (!aktiv.isEmpty()) t.store->Write(keys::kHinweis, keys::kAktiv, aktiv.toStdString());
    t.PutFile("000001__Frage.jpg", SmallJpeg());
    // Four bytes are no playable sound, but the test needs only the presence of a .wav file. It
    // has to be in place before Form_Load.
    if (sounds) t.PutFile("000001__Frage.wav", "RIFF");
    MainWindow w(*t.app);
    w.Form_Load();
    w.show();
    QVERIFY(Find<QTimer>(w, "Timer1")->isActive());
    QCOMPARE(Find<QTimer>(w, "Timer1")->interval(), 1000);

    // Loading and showing the window must not open the notice by themselves; only the tick may.
    QVERIFY(w.CurrentNotice() == nullptr);
    Fire(w, "Timer1");
    if (opens) {
        QVERIFY(Notice(w) && Notice(w)->isVisible());
        QCOMPARE(Notice(w)->parentWidget(), static_cast<QWidget*>(&w));
        Notice(w)->close();
        QTRY_VERIFY(w.CurrentNotice() == nullptr);
    }
    // It fires once per start: it stops at its tick, so nothing (more) opens later.
    QVERIFY(!Find<QTimer>(w, "Timer1")->isActive());
    QVERIFY(w.CurrentNotice() == nullptr);
    // Looks for the window itself among the children, so a notice that was merely hidden or
    // forgotten by CurrentNotice would still be found.
    QVERIFY(w.findChildren<NoticeWindow*>().isEmpty());
}

void TestLifecycle::noticeWindowLooksAsDesigned() {
    TestContext t;
    ReturningUser(*t.store);
    MainWindow w(*t.app);
    w.Form_Load();
    w.show();
    w.OpenNotice();
    NoticeWindow* n = Notice(w);
    QVERIFY(n && n->isVisible());
    QCOMPARE(n->objectName(), QString("hinweis"));
    QCOMPARE(n->windowTitle(), QString("Hinweis"));
    QCOMPARE(n->windowType(), Qt::Tool);
    QVERIFY(!(n->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(n->size(), QSize(w.Tw(5700), w.Tw(2130)));
    QCOMPARE(n->minimumSize(), n->maximumSize());
    QCOMPARE(n->palette().color(QPalette::Window), QColor(255, 255, 192));
    QVERIFY(n->autoFillBackground());
    auto* label1 = Find<QLabel>(n, "Label1");
    auto* label2 = Find<QLabel>(n, "Label2");
    auto* sevCheck1 = Find<QCheckBox>(n, "sevCheck1");
    auto* command1 = Find<QPushButton>(n, "Command1");
    QCOMPARE(label1->text(),
             QString("Bitte stellen Sie die Einblendungszeit mit derjenigen Mindestdauer ein, die "
                     "erforderlich ist, damit Sie die Ton-Aufzeichnungen jeweils komplett hören "
                     "können."));
    QCOMPARE(label2->text(), QString(" Tondateien werden nur im DiaShow-Modus abgespielt."));
    QCOMPARE(sevCheck1->text(), QString("Dieses Hinweis-Fenster künftig nicht mehr zeigen."));
    QVERIFY(!sevCheck1->isChecked());
    QCOMPARE(command1->text(), QString("&Schließen"));
    // Everything fits inside the small fixed window, the wrapped text included.
    for (QWidget* c : {static_cast<QWidget*>(label1), static_cast<QWidget*>(label2),
                       static_cast<QWidget*>(sevCheck1), static_cast<QWidget*>(command1)}) {
        QVERIFY2(n->rect().contains(c->geometry()), qPrintable(c->objectName()));
        QVERIFY2(c->height() >= c->minimumSizeHint().height(), qPrintable(c->objectName()));
        if (c != label1 && c != label2)
            QVERIFY2(c->width() >= c->sizeHint().width(), qPrintable(c->objectName()));
    }
    for (QLabel* l : {label1, label2})
        QVERIFY2(l->height() >= l->heightForWidth(l->width()), qPrintable(l->objectName()));
    QTRY_VERIFY2((n->frameGeometry().center() - w.frameGeometry().center()).manhattanLength() <= 2,
                 qPrintable(QString("notice at %1,%2, main window centre %3,%4")
                                .arg(n->frameGeometry().center().x())
                                .arg(n->frameGeometry().center().y())
                                .arg(w.frameGeometry().center().x())
                                .arg(w.frameGeometry().center().y())));
}

void TestLifecycle::switchIsStoredAtEveryClose() {
    TestContext t;
    ReturningUser(*t.store);
    t.PutFile("000001__Frage.jpg", SmallJpeg());
    t.PutFile("000001__Frage.wav", "RIFF");
    {
        MainWindow w(*t.app);
        w.Form_Load();
        Find<QTimer>(w, "Timer1")->stop();
        w.show();

        w.OpenNotice();
        Find<QCheckBox>(Notice(w), "sevCheck1")->setChecked(true);
        QTest::mouseClick(Find<QPushButton>(Notice(w), "Command1"), Qt::LeftButton);
        QTRY_VERIFY(w.CurrentNotice() == nullptr);
        QCOMPARE(t.store->Read(keys::kHinweis, keys::kAktiv, "?"), std::string("0"));
        QVERIFY(!t.app->state.noticeEnabled);

        // Opened again it starts unticked; closing it by its frame switches the notice on.
        w.OpenNotice();
        QVERIFY(!Find<QCheckBox>(Notice(w), "sevCheck1")->isChecked());
        Notice(w)->close();
        QTRY_VERIFY(w.CurrentNotice() == nullptr);
        QCOMPARE(t.store->Read(keys::kHinweis, keys::kAktiv, "?"), std::string("1"));
        QVERIFY(t.app->state.noticeEnabled);

        w.OpenNotice();
        Find<QCheckBox>(Notice(w), "sevCheck1")->setChecked(true);
        Notice(w)->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Notice(w)));
        QTest::keyClick(Notice(w), Qt::Key_S, Qt::AltModifier);  // the button's access key
        QTRY_VERIFY(w.CurrentNotice() == nullptr);
        QCOMPARE(t.store->Read(keys::kHinweis, keys::kAktiv, "?"), std::string("0"));

        // Esc does what the button does, whichever control has the focus.
        for (bool tick : {false, true}) {
            w.OpenNotice();
            Find<QCheckBox>(Notice(w), "sevCheck1")->setChecked(tick);
            Notice(w)->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(Notice(w)));
            Find<QCheckBox>(Notice(w), "sevCheck1")->setFocus();
            QSignalSpy pressed(Find<QPushButton>(Notice(w), "Command1"), &QPushButton::clicked);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QCOMPARE(pressed.count(), 1);
            QTRY_VERIFY(w.CurrentNotice() == nullptr);
            QCOMPARE(t.store->Read(keys::kHinweis, keys::kAktiv, "?"),
                     std::string(tick ? "0" : "1"));
        }
    }
    // A later run over the same store: the deck has sounds, but the notice stays shut.
    t.app->state.noticeEnabled = true;
    MainWindow again(*t.app);
    again.Form_Load();
    QVERIFY(!t.app->state.noticeEnabled);
    again.show();
    Fire(again, "Timer1");
    QVERIFY(!Find<QTimer>(again, "Timer1")->isActive());
    QVERIFY(again.CurrentNotice() == nullptr);
}

void TestLifecycle::openingAnOpenNoticeBringsItToTheFront() {
    TestContext t;
    ReturningUser(*t.store);
    MainWindow w(*t.app);
    w.Form_Load();
    w.show();
    w.OpenNotice();
    QPointer<QWidget> first = w.CurrentNotice();
    first->findChild<QCheckBox*>("sevCheck1")->setChecked(true);
    w.OpenNotice();
    QCOMPARE(w.CurrentNotice(), first.data());
    QCOMPARE(w.findChildren<NoticeWindow*>().size(), 1);
    QVERIFY(Find<QCheckBox>(Notice(w), "sevCheck1")
                ->isChecked());  // the same window, as the user left it
}

void TestLifecycle::timer2InformsThenLoadsTheShippedDeckOnlyOnTheFirstStart() {
    TestContext t;
    auto watching = std::make_unique<WatchingMessages>();
    WatchingMessages& messages = *watching;
    t.app->messages = std::move(watching);
    t.store->Write(keys::kEinstellung, keys::kUpdateSwitch, keys::kOff);
    // A first run that ends before its deck is in place, because the program ends while it
    // greets, or because the shipped deck is missing, is not over: the next start greets and
    // tries again.
    for (bool answered : {false, true}) {
        MainWindow w(*t.app);
        w.Form_Load();
        QVERIFY(w.FirstRun());
        if (answered) Fire(w, "Timer2");
        QCOMPARE(int(messages.shown.size()), answered ? 1 : 0);
        QCOMPARE(t.store->Read(keys::kNeuinstall, keys::kNeu, "?"), std::string("?"));
    }
    messages.shown.clear();
    {
        ZipWriter zip(QString::fromStdString(t.app->paths.DefaultDeck()));
        for (const char* name :
             {"000001__Frage.jpg", "000001_Antwort.jpg", "000001_Beidseitig.jpg",
              "000002__Frage.jpg", "000002_Antwort.jpg", "000002_Beidseitig.jpg"})
            QVERIFY(zip.AddFile(name, SmallJpeg()));
        QVERIFY(zip.AddFile("000002_Antwort.wav", "RIFF"));
        QVERIFY(zip.Finish());
    }
    const QString loaded =
        " Diaserie Graffiti.dia enthält 2 Fragen, 2 Antworten, 2 Frage-Antwort-Kombinationen";
    {
        MainWindow w(*t.app);
        QString statusWhileShown;
        std::string firstRunMarkWhileShown;
        messages.whileShown = [&] {
            statusWhileShown = Find<QLabel>(w, "status")->text();
            firstRunMarkWhileShown = t.store->Read(keys::kNeuinstall, keys::kNeu, "?");
        };
        w.Form_Load();
        QVERIFY(w.FirstRun());
        QVERIFY(Find<QTimer>(w, "Timer2")->isActive());
        QCOMPARE(Find<QTimer>(w, "Timer2")->interval(), 500);
        // Keep the notice timer out of the way: the notice below must come from the load.
        Find<QTimer>(w, "Timer1")->stop();
        w.show();

        Fire(w, "Timer2");
        QCOMPARE(int(messages.shown.size()), 1);
        QCOMPARE(messages.shown[0].title, std::string("Information"));
        QCOMPARE(messages.shown[0].text, std::string(kInformation));
        QCOMPARE(messages.shown[0].icon, MessageIcon::Information);
        QVERIFY(statusWhileShown != loaded);  // the deck is loaded only after OK
        QCOMPARE(firstRunMarkWhileShown, std::string("?"));
        QTRY_COMPARE(Find<QLabel>(w, "status")->text(), loaded);
        QVERIFY(!w.FirstRun());
        QVERIFY(!Find<QTimer>(w, "Timer2")->isActive());
        QCOMPARE(QDir(t.Extraction()).entryList(QDir::Files).size(), 7);
        // The shipped deck has a sound, so loading it opened the notice.
        QTRY_VERIFY(Notice(w) && Notice(w)->isVisible());
    }
    // The next start of the same user runs no first-run timer and keeps the deck.
    QCOMPARE(t.store->Read(keys::kNeuinstall, keys::kNeu, "?"), std::string("1"));
    messages.shown.clear();
    messages.whileShown = nullptr;
    MainWindow w(*t.app);
    w.Form_Load();
    QVERIFY(!w.FirstRun());
    QVERIFY(!Find<QTimer>(w, "Timer2")->isActive());
    w.show();
    QVERIFY(messages.shown.empty());
    QCOMPARE(Find<QLabel>(w, "status")->text(), loaded);
}

void TestLifecycle::closingClosesTheOtherWindowsThenSavesThenSaysBereit() {
    TestContext t;
    auto logging = std::make_unique<LoggingStore>();
    LoggingStore& store = *logging;
    t.app->settings = std::move(logging);
    // The app now uses the logging store, so the settings must go there and not to the store that
    // came with the context.
    ReturningUser(store);
    MainWindow w(*t.app);
    w.Form_Load();
    w.show();
    w.OpenNotice();
    OtherWindow show("backform", [&] { store.log.push_back("backform closed"); });
    show.show();
    // Drops the writes of the setup and the start, so that what follows comes from closing alone.
    store.log.clear();

    w.close();
    QVERIFY(!show.isVisible());
    QTRY_VERIFY(w.CurrentNotice() == nullptr);
    const auto& log = store.log;
    // Gives the position of the first matching entry, or the log's size if there is none. A
    // missing entry therefore fails the "less than firstSave" checks, since firstSave is verified
    // to lie inside the log.
    auto at = [&](const std::string& entry) {
        return std::find(log.begin(), log.end(), entry) - log.begin();
    };
    // rfind with start position 0 can match only at the beginning, so this finds the first entry
    // of the section "Einstellung".
    auto firstSave =
        std::find_if(log.begin(), log.end(),
                     [](const std::string& e) { return e.rfind("Einstellung/", 0) == 0; }) -
        log.begin();
    QVERIFY2(firstSave < qsizetype(log.size()), "the options were not saved");
    QVERIFY(at("backform closed") < firstSave);
    // The notice was left unticked, so closing it along with the main window stores "1".
    QVERIFY(at("Hinweis1/aktiv=1") < firstSave);
    // The status must be the last write and appear once, so nothing is saved after it.
    QCOMPARE(log.back(), std::string("Update/Status=bereit"));
    QCOMPARE(std::count(log.begin(), log.end(), "Update/Status=bereit"), 1);
}

// A store whose writes do not reach the file, for the reason given.
class RefusingStore final : public SettingsStore {
  public:
    std::string problem;
    std::string Read(const std::string& s, const std::string& k, const std::string& d) override {
        return inner.Read(s, k, d);
    }
    void Write(const std::string& s, const std::string& k, const std::string& v) override {
        inner.Write(s, k, v);
    }
    std::string WriteProblem() override { return problem; }
    MemorySettingsStore inner;
};

void TestLifecycle::closingSaysOnceWhenTheSettingsDidNotReachTheStore() {
    for (const std::string problem : {"", "das Laufwerk ist voll"}) {
        TestContext t;
        auto refusing = std::make_unique<RefusingStore>();
        refusing->problem = problem;
        ReturningUser(*refusing);
        t.app->settings = std::move(refusing);
        auto watching = std::make_unique<WatchingMessages>();
        WatchingMessages& messages = *watching;
        t.app->messages = std::move(watching);
        MainWindow w(*t.app);
        w.Form_Load();
        w.show();
        w.close();
        if (problem.empty()) {
            QVERIFY(messages.shown.empty());
            continue;
        }
        QCOMPARE(int(messages.shown.size()), 1);
        QCOMPARE(messages.shown[0].title, std::string("Brisolo"));
        QCOMPARE(messages.shown[0].text,
                 std::string("Die Einstellungen konnten nicht gespeichert werden: das Laufwerk "
                             "ist voll."));
        QCOMPARE(messages.shown[0].icon, MessageIcon::Exclamation);
    }
}

void TestLifecycle::closingTheHiddenMainWindowEndsTheProgram() {
    TestContext t;
    ReturningUser(*t.store);
    MainWindow w(*t.app);
    w.Form_Load();
    w.show();
    // The show window: in front while the main window is hidden, and like the real one it
    // brings the main window back when it closes.
    OtherWindow show("backform", [&] { w.show(); });
    show.show();
    w.hide();
    // Queued so that the close happens inside exec(); a quit requested before the event loop runs
    // would have no effect. The callback above shows the main window again in the middle of this
    // close, and the program must end all the same.
    QTimer::singleShot(0, &w, &QWidget::close);
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });  // if nothing quits
    // If nothing quits, the five-second timer ends the loop with 99, so a hang becomes a failed
    // comparison.
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!show.isVisible());
    QCOMPARE(t.store->Read(keys::kUpdate, keys::kStatus, "?"), std::string("bereit"));
}

void TestLifecycle::resizeLimits_data() {
    QTest::addColumn<QSize>("asked");  // outer sizes, frame included
    QTest::addColumn<QSize>("got");
    // 11910 x 7380 twips are 794 x 492 pixels at 15 twips per pixel.
    QTest::newRow("larger both ways") << QSize(1200, 900) << QSize(794, 492);
    // Each direction is limited on its own: 1000 is cut to 794 while the height of 400 stays.
    QTest::newRow("wider only") << QSize(1000, 400) << QSize(794, 400);
    QTest::newRow("higher only") << QSize(600, 700) << QSize(600, 492);
    QTest::newRow("exactly the limit") << QSize(794, 492) << QSize(794, 492);
    QTest::newRow("smaller") << QSize(420, 260) << QSize(420, 260);
}

void TestLifecycle::resizeLimits() {
    QFETCH(QSize, asked);
    QFETCH(QSize, got);
    TestContext t;
    ReturningUser(*t.store);
    MainWindow w(*t.app);
    w.Form_Load();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Pins the scale the table's pixel numbers rest on: 11910 / 15 = 794.
    QCOMPARE(w.Tw(11910), 794);
    // resize() sets the size without the frame, while the table gives outer sizes, so the frame is
    // subtracted first. Without a frame the difference is zero.
    const QSize frame = w.frameGeometry().size() - w.size();
    w.resize(asked - frame);
    QTRY_COMPARE(w.frameGeometry().size(), got);
}

void TestLifecycle::aMinimisedWindowIsLeftAlone() {
    TestContext t;
    ReturningUser(*t.store);
    MainWindow w(*t.app);
    w.Form_Load();
    // Not yet shown, so the platform takes the size as it is given.
    w.setWindowState(Qt::WindowMinimized);
    w.resize(1200, 900);
    // Called directly, so the limit is put to the test even if the platform sends no resize event
    // to a window not yet shown.
    w.Form_Resize();
    QCOMPARE(w.size(), QSize(1200, 900));
    w.setWindowState(Qt::WindowNoState);
    // The same call now cuts the size, which shows that it was the minimised state that held the
    // limit off before.
    w.Form_Resize();
    QCOMPARE(w.frameGeometry().size(), QSize(794, 492));
}

QTEST_MAIN(TestLifecycle)
#include "support/base_fakes.h"
#include "test_lifecycle.moc"
