#include <QAccessible>
#include <QBuffer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QtTest>
#include <thread>

#include "app/deck_panel.h"
#include "app/main_window.h"
#include "base/settings_keys.h"
#include "platform/zip_archive.h"
#include "support/deck_fakes.h"
#include "support/qt_test_support.h"
#include "support/zip_fixtures.h"

using namespace brisolo;
using brisolo::fakes::ScriptedChooser;
using brisolo::fakes::ScriptedColour;
using namespace brisolo::testing;
using brisolo::zipfixtures::Member;
using brisolo::zipfixtures::WriteZip;

namespace {

// A reader that takes its time and records whether the window showed progress meanwhile.
class SlowZip final : public ZipArchive {
  public:
    // Set by the test once the window exists and before the first load; extraction uses it without
    // a null check.
    QWidget* window = nullptr;
    bool progressShown = false;
    ZipResult CheckZipFile(const std::string&) override { return {}; }
    ZipResult ExtractChecked(const std::string&, const std::string&,
                             const ZipProgress& progress) override {
        // Twenty steps of 30 ms take at least 600 ms, long enough for a progress window that
        // appears only after a delay.
        for (int i = 1; i <= 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            progress(static_cast<uint64_t>(i), 20);
            // Looked up after each report, because the dialog may appear in any of them. Once
            // seen, progressShown stays true even if a later lookup finds nothing.
            auto* dialog = window->findChild<QProgressDialog*>("ladefortschritt");
            progressShown = progressShown || (dialog && dialog->isVisible());
        }
        return {};
    }
};

std::string Jpeg(QColor colour) {
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into bytes, so bytes holds the finished JPEG once save returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes.toStdString();
}

bool Shows(const QLabel* box, QColor colour) {
    const QImage image = box->pixmap().toImage();
    if (image.isNull()) return false;
    // One point near the corner is enough for single-coloured pictures, provided the picture
    // covers it. JPEG shifts colours slightly, so each channel may be off by up to 23; the test
    // colours differ by 255 in at least one channel and cannot be confused.
    const QColor c = image.pixelColor(20, 20);
    return std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
           std::abs(c.blue() - colour.blue()) < 24;
}

// One test's application, window and deck folder. The raw pointers refer to objects the
// application owns and are there to script answers and read what was recorded; they hold only as
// long as the application keeps those objects.
struct Rig {
    // Declared before w, so it is destroyed after it: the window refers to the application in here
    // until its end.
    TestContext t;
    ScriptedChooser* chooser;
    ScriptedColour* colour;
    RecordingOpener* opener;
    std::unique_ptr<MainWindow> w;
    std::string sets;

    Rig() {
        auto c = std::make_unique<ScriptedChooser>();
        // Taken before the move, which leaves the unique_ptr empty. The same goes for the two
        // below.
        chooser = c.get();
        t.app->archiveChooser = std::move(c);
        auto k = std::make_unique<ScriptedColour>();
        colour = k.get();
        t.app->colourChooser = std::move(k);
        auto o = std::make_unique<RecordingOpener>();
        opener = o.get();
        t.app->addressOpener = std::move(o);
        sets = t.dir.path().toStdString() + "/Sets";
        QDir().mkpath(QString::fromStdString(sets));
        // These settings are in the store before Start, so they are in place when the window is
        // built and Form_Load runs.
        t.store->Write(keys::kNeuinstall, keys::kNeu, "1");
        t.store->Write(keys::kEinstellung, keys::kUpdateSwitch, keys::kOff);
    }
    void Start() {
        w = std::make_unique<MainWindow>(*t.app);
        w->Form_Load();
    }
    // Writes an archive into the Sets folder and returns its full path, ready for Load. The name
    // is what the status line is expected to show later.
    std::string Deck(const std::string& name, const std::vector<Member>& members) {
        const std::string path = sets + "/" + name;
        WriteZip(path, members);
        return path;
    }
    void Load(const std::optional<std::string>& path) {
        // The answer has to be queued before the button is triggered, as the import asks for it
        // during that call. nullopt stands for a cancelled dialog. Load returns when the import is
        // done, so tests can check at once.
        chooser->answers.push_back(path);
        w->CoolbarButton("import")->trigger();
    }
};

const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kYellow(255, 255, 0),
    kMagenta(255, 0, 255), kCyan(0, 255, 255);

// Two cards of question, answer and combined picture. In deck order red is 1, green 2, blue 3,
// yellow 4, magenta 5 and cyan 6, which ties each "n von 6" below to a colour.
std::vector<Member> SixPictures() {
    return {{"000001__Frage.jpg", Jpeg(kRed)},      {"000001_Antwort.jpg", Jpeg(kGreen)},
            {"000001_Beidseitig.jpg", Jpeg(kBlue)}, {"000002__Frage.jpg", Jpeg(kYellow)},
            {"000002_Antwort.jpg", Jpeg(kMagenta)}, {"000002_Beidseitig.jpg", Jpeg(kCyan)}};
}

}  // namespace

class TestDeck : public QObject {
    Q_OBJECT

  private slots:
    void importLoadsTheDeckShowsItsSummaryAndFirstPicture();
    void aLongDeckNameGivesWayToTheCounts();
    void theFourButtonsStepThroughQuestionsAndAnswers();
    void eachPreviewIsNamedForWhatItShows();
    void damagedArchiveIsRefusedAndKeepsTheDeckOnScreen();
    void cancelledDialogKeepsTheDeck();
    void undecodablePreviewShowsThePlaceholderAndSaysSo();
    void soundsEnableTheirOptionsAndOpenTheNotice();
    void toolbarKeysReachTheirCommandsOnlyWhenExact();
    void toolbarShortcutsRunTheirCommandsAndKeepTheCaptions();
    void infoPageOpensTheStoredAddressElseOursElseNamesIt_data();
    void infoPageOpensTheStoredAddressElseOursElseNamesIt();
    void colourButtonKeepsTheChoiceWhenCancelled();
    void longExtractionShowsProgress();
    void droppedDeckLoadsAsTheDialogsChoice();
    void otherDropsAreRefusedWithoutAMessage_data();
    void otherDropsAreRefusedWithoutAMessage();
};

void TestDeck::importLoadsTheDeckShowsItsSummaryAndFirstPicture() {
    Rig r;
    r.Start();
    const std::string path = r.Deck("Tiere.dia", SixPictures());
    r.Load(path);
    QCOMPARE(r.chooser->startedIn.at(0), r.t.app->paths.sharedDecks);
    QCOMPARE(
        Find<QLabel>(r.w, "status")->text(),
        QString(
            " Diaserie Tiere.dia enthält 2 Fragen, 2 Antworten, 2 Frage-Antwort-Kombinationen"));
    QCOMPARE(Find<QLabel>(r.w, "status2")->text(), QString(" Frage wird gezeigt: 1 von 6"));
    QVERIFY(Shows(Find<QLabel>(r.w, "fragepic"), kRed));
    // The window has not been shown here, so isVisible would be false for every widget; isHidden
    // tells whether the label itself was hidden.
    QVERIFY(!Find<QLabel>(r.w, "fragepic")->isHidden());
    QVERIFY(Find<QLabel>(r.w, "antwortpic")->isHidden());
    QVERIFY(Find<QPushButton>(r.w, "Command25")->isEnabled());
    QCOMPARE(TickedMode(r.w), 3);
    for (size_t i = 0; i < kDisplayModeCount; ++i) QVERIFY(Mode(r.w, i)->isEnabled());
    // Folder and file name are stored separately, the folder with its closing slash.
    QCOMPARE(r.t.store->Read(keys::kEinstellung, keys::kPfad, "?"), r.sets + "/");
    QCOMPARE(r.t.store->Read(keys::kEinstellung, keys::kLetzteDatei, "?"),
             std::string("Tiere.dia"));

    // A cancelled second import still shows where the dialog opens: in the folder of the last
    // deck, no longer in the shared one.
    r.Load(std::nullopt);
    QCOMPARE(r.chooser->startedIn.at(1), r.sets + "/");
}

void TestDeck::aLongDeckNameGivesWayToTheCounts() {
    Rig r;
    r.Start();
    const QString counts = " enthält 2 Fragen, 2 Antworten, 2 Frage-Antwort-Kombinationen";
    const QString name = "Französische Vokabeln für Anfänger und Fortgeschrittene, Teil 12.dia";
    r.Load(r.Deck(name.toStdString(), SixPictures()));
    const auto* status = Find<QLabel>(r.w, "status");
    const QString whole = " Diaserie " + name + counts;
    // Measured with the label's own font, so the text has to fit whatever the font on the machine
    // is.
    QVERIFY2(status->fontMetrics().horizontalAdvance(status->text()) <= status->width(),
             qPrintable(status->text()));
    // 0x2026 is the ellipsis. The start of the name and the full counts both have to survive, so
    // the cut can only fall inside the name.
    QVERIFY2(status->text().startsWith(" Diaserie Franz") && status->text().endsWith(counts) &&
                 status->text().contains(QChar(0x2026)),
             qPrintable(status->text()));
    QCOMPARE(status->toolTip(), whole);
    QCOMPARE(status->accessibleName(), whole);

    // A short name must also clear the tooltip left by the long one.
    r.Load(r.Deck("Tiere.dia", SixPictures()));
    QCOMPARE(status->text(), " Diaserie Tiere.dia" + counts);
    QCOMPARE(status->toolTip(), QString());
}

void TestDeck::theFourButtonsStepThroughQuestionsAndAnswers() {
    Rig r;
    r.Start();
    r.Load(r.Deck("Tiere.dia", SixPictures()));
    // isVisible is true only inside a window that is shown, and the checks below rely on it.
    r.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(r.w.get()));
    // From question 1 to its own answer, picture 2. The question stays on screen beside it.
    QTest::mouseClick(Find<QToolButton>(r.w, "Command2"), Qt::LeftButton);
    QCOMPARE(Find<QLabel>(r.w, "status2")->text(), QString("Antwort wird gezeigt: 2 von 6"));
    QVERIFY(Shows(Find<QLabel>(r.w, "antwortpic"), kGreen) &&
            Find<QLabel>(r.w, "antwortpic")->isVisible());
    QVERIFY(Shows(Find<QLabel>(r.w, "fragepic"), kRed));
    // From answer 2 to the next card's answer, picture 5. The question label has to follow to
    // picture 4, yellow, although only the answer is counted in the status.
    QTest::mouseClick(Find<QToolButton>(r.w, "Command4"), Qt::LeftButton);
    QCOMPARE(Find<QLabel>(r.w, "status2")->text(), QString("Antwort wird gezeigt: 5 von 6"));
    QVERIFY(Shows(Find<QLabel>(r.w, "fragepic"), kYellow) &&
            Shows(Find<QLabel>(r.w, "antwortpic"), kMagenta));
    // Back from answer 5 to its question 4, which hides the answer label again.
    QTest::mouseClick(Find<QToolButton>(r.w, "Command1"), Qt::LeftButton);
    QCOMPARE(Find<QLabel>(r.w, "status2")->text(), QString(" Frage wird gezeigt: 4 von 6"));
    QVERIFY(!Find<QLabel>(r.w, "antwortpic")->isVisible());
    // From question 4 to the previous question, picture 1; answers and combined pictures are
    // passed over.
    QTest::mouseClick(Find<QToolButton>(r.w, "Command3"), Qt::LeftButton);
    QCOMPARE(Find<QLabel>(r.w, "status2")->text(), QString(" Frage wird gezeigt: 1 von 6"));
    QVERIFY(Shows(Find<QLabel>(r.w, "fragepic"), kRed));
}

// The previews on screen as a screen reader names them, those without a name left out.
QStringList PreviewNames(const Rig& r) {
    QStringList names;
    for (const char* box : {"fragepic", "antwortpic", "beides"}) {
        auto* label = Find<QLabel>(r.w, box);
        const QString name = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
        if (label->isVisible() && !name.isEmpty()) names << name;
    }
    return names;
}

void TestDeck::eachPreviewIsNamedForWhatItShows() {
    Rig r;
    r.Start();
    r.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(r.w.get()));
    QCOMPARE(PreviewNames(r), QStringList{"Keine Vorschau"});
    // Questions and answers: the combined box lies empty beneath their boxes.
    r.Load(r.Deck("Tiere.dia", SixPictures()));
    QCOMPARE(PreviewNames(r), QStringList{"Vorschau Frage"});
    QTest::mouseClick(Find<QToolButton>(r.w, "Command2"), Qt::LeftButton);
    QCOMPARE(PreviewNames(r), (QStringList{"Vorschau Frage", "Vorschau Antwort"}));
    r.Load(r.Deck("Beide.dia",
                  {{"000001_Beidseitig.jpg", Jpeg(kBlue)}, {"000002__Frage.jpg", Jpeg(kRed)}}));
    QVERIFY(Shows(Find<QLabel>(r.w, "beides"), kBlue));
    QCOMPARE(PreviewNames(r), QStringList{"Vorschau Frage mit Antwort"});
    QTest::mouseClick(Find<QToolButton>(r.w, "Command2"), Qt::LeftButton);
    QCOMPARE(PreviewNames(r), QStringList{"Vorschau Frage"});
    r.Load(r.Deck("Leer.dia", {{"liesmich.txt", "x"}}));
    QCOMPARE(PreviewNames(r), QStringList{"Keine Vorschau"});
}

void TestDeck::damagedArchiveIsRefusedAndKeepsTheDeckOnScreen() {
    Rig r;
    r.Start();
    r.Load(r.Deck("Tiere.dia", SixPictures()));
    QTest::mouseClick(Find<QToolButton>(r.w, "Command2"), Qt::LeftButton);
    const QString status = Find<QLabel>(r.w, "status")->text();
    const QString status2 = Find<QLabel>(r.w, "status2")->text();
    const QStringList files =
        QDir(r.t.Extraction()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const std::string bad = r.Deck("Kaputt.dia", SixPictures());
    QFile::resize(QString::fromStdString(bad), 3000);
    r.Load(bad);
    QCOMPARE(r.t.messages->shown.size(), size_t(1));
    QCOMPARE(r.t.messages->shown[0].text, std::string("Ungültiges Zip-File!"));
    QCOMPARE(r.t.messages->shown[0].title, std::string("Brisolo"));
    QCOMPARE(r.t.messages->shown[0].icon, MessageIcon::Exclamation);
    QCOMPARE(Find<QLabel>(r.w, "status")->text(), status);
    QCOMPARE(Find<QLabel>(r.w, "status2")->text(), status2);
    QVERIFY(Find<QPushButton>(r.w, "Command25")->isEnabled());
    QVERIFY(Shows(Find<QLabel>(r.w, "antwortpic"), kGreen) &&
            Shows(Find<QLabel>(r.w, "fragepic"), kRed));
    QCOMPARE(r.t.store->Read(keys::kEinstellung, keys::kLetzteDatei, "?"),
             std::string("Tiere.dia"));
    QCOMPARE(
        QDir(r.t.Extraction()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        files);
    // Nothing of the staging folder stays beside the deck, once its removal beside the window
    // is done.
    QTRY_COMPARE(QDir(r.t.Extraction() + "/..")
                     .entryList(QStringList{".Diatemp-*"}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
}

void TestDeck::cancelledDialogKeepsTheDeck() {
    Rig r;
    r.Start();
    r.Load(r.Deck("Tiere.dia", SixPictures()));
    QTest::mouseClick(Find<QToolButton>(r.w, "Command2"), Qt::LeftButton);
    const QString status = Find<QLabel>(r.w, "status")->text(),
                  status2 = Find<QLabel>(r.w, "status2")->text();
    // Comes after a step to the answer, so the comparison shows that the position is kept and not
    // just the deck.
    r.Load(std::nullopt);
    QCOMPARE(Find<QLabel>(r.w, "status")->text(), status);
    QCOMPARE(Find<QLabel>(r.w, "status2")->text(), status2);
    QCOMPARE(r.w->CurrentDeck().pictures.size(), size_t(6));
    // The extracted files have to survive as well, since the target may be cleared only once a new
    // deck has been chosen.
    QVERIFY(QFile::exists(r.t.Extraction() + "/000001__Frage.jpg"));
    QVERIFY(r.t.messages->shown.empty());
}

void TestDeck::undecodablePreviewShowsThePlaceholderAndSaysSo() {
    Rig r;
    r.Start();
    // The archive is sound and only the picture is not, so the deck still loads; the status line
    // reports the fault and no message box appears.
    r.Load(r.Deck("Halb.dia", {{"000001__Frage.jpg", "kein Bild, nur Text"}}));
    QCOMPARE(Find<QLabel>(r.w, "status2")->text(), QString("Bild 1 von 1 ist nicht lesbar"));
    QVERIFY(!Find<QLabel>(r.w, "fragepic")->pixmap().isNull());
    // The placeholder fills the label exactly, unlike an empty or leftover pixmap.
    QCOMPARE(Find<QLabel>(r.w, "fragepic")->pixmap().size(), Find<QLabel>(r.w, "fragepic")->size());
    QVERIFY(r.t.messages->shown.empty());
}

void TestDeck::soundsEnableTheirOptionsAndOpenTheNotice() {
    Rig r;
    r.Start();
    // Attached before the first load, so the count covers each request for the notice.
    QSignalSpy notices(Find<DeckPanel>(r.w, "deckPanel"), &DeckPanel::soundNoticeWanted);
    r.t.app->state.noticeEnabled = true;
    // The four bytes are no playable sound; the file counts as one by its name alone.
    r.Load(r.Deck("Ton.dia", {{"000001__Frage.jpg", Jpeg(kRed)}, {"000001__Frage.wav", "RIFF"}}));
    QVERIFY(Find<QCheckBox>(r.w, "sevCheck1")->isEnabled() &&
            Find<QCheckBox>(r.w, "sevCheck2")->isEnabled());
    QCOMPARE(notices.count(), 1);
    QVERIFY(r.w->CurrentNotice() && r.w->CurrentNotice()->isVisible());
    // With the notice switched off the same deck leaves the count at 1, while the sound options do
    // not depend on this switch.
    r.t.app->state.noticeEnabled = false;
    r.Load(r.Deck("Ton.dia", {{"000001__Frage.jpg", Jpeg(kRed)}, {"000001__Frage.wav", "RIFF"}}));
    QCOMPARE(notices.count(), 1);
    // A deck without sounds has to disable what the one before it enabled.
    r.Load(r.Deck("Still.dia", {{"000001__Frage.jpg", Jpeg(kRed)}}));
    QVERIFY(!Find<QCheckBox>(r.w, "sevCheck1")->isEnabled() &&
            !Find<QCheckBox>(r.w, "sevCheck2")->isEnabled());
}

void TestDeck::toolbarKeysReachTheirCommandsOnlyWhenExact() {
    Rig r;
    r.Start();
    r.Load(r.Deck("Tiere.dia", SixPictures()));
    // The update window is a top-level window of its own, so it is searched for among those and
    // not among the main window's children.
    auto updateWindowOpen = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "update" && top->isVisible()) return true;
        return false;
    };
    QSignalSpy starts(Find<QPushButton>(r.w, "Command25"), &QPushButton::clicked);

    // Near misses: wrong case, the keys of the two hidden buttons, and an empty key. The chooser's
    // count of 1 below comes from the deck loaded above.
    for (const char* key : {"Import", "löschen", "hilfe", "INFO", ""})
        r.w->Coolbar1_ButtonClick(key);
    QCOMPARE(r.chooser->startedIn.size(), size_t(1));
    QVERIFY(r.opener->opened.empty());
    QVERIFY(!updateWindowOpen());
    QCOMPARE(starts.count(), 0);

    r.w->CoolbarButton("info")->trigger();
    QCOMPARE(r.opener->opened.back(), std::string("https://www.brisolo.de/Info.htm"));
    // The address is read at each click: a changed setting takes effect in the running window.
    r.t.store->Write(keys::kEinstellung, keys::kInfoAddress, "https://example.org/karten/Info.htm");
    r.w->CoolbarButton("info")->trigger();
    QCOMPARE(r.opener->opened.back(), std::string("https://example.org/karten/Info.htm"));

    r.w->CoolbarButton("update")->trigger();
    QVERIFY(updateWindowOpen());
    r.w->CoolbarButton("einstellungen")->trigger();
    // This button works by way of Command25, so its clicked signal is counted.
    QCOMPARE(starts.count(), 1);

    r.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(r.w.get()));
    r.w->CoolbarButton("ende")->trigger();
    QVERIFY(!r.w->isVisible());
    QCOMPARE(r.t.store->Read(keys::kUpdate, keys::kStatus, "?"), std::string("bereit"));
}

void TestDeck::toolbarShortcutsRunTheirCommandsAndKeepTheCaptions() {
    Rig r;
    r.Start();
    r.Load(r.Deck("Tiere.dia", SixPictures()));
    r.w->show();
    r.w->activateWindow();
    // Shortcuts reach only the active window, so merely being exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(r.w.get()));
    QSignalSpy starts(Find<QPushButton>(r.w, "Command25"), &QPushButton::clicked);
    auto updateWindow = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "update" && top->isVisible()) return top;
        return static_cast<QWidget*>(nullptr);
    };
    // Undoes what a case opened or closed: other windows go away, and the main window returns even
    // after "ende" has hidden it. Without this the next key would not reach it.
    auto backToMain = [&] {
        if (QWidget* u = updateWindow()) u->close();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "backform" && top->isVisible()) top->close();
        r.w->show();
        r.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(r.w.get()));
    };

    // ran is asked twice, before the key and after it, so it has to turn from false to true by
    // that one key press.
    struct Case {
        const char* key;
        const char* caption;
        Qt::Key code;
        Qt::KeyboardModifiers modifiers;
        std::function<bool()> ran;
    };
    // The import case waits for a count of 2, as loading the deck above already used the chooser
    // once. "ende" comes last because it closes the main window.
    const Case cases[] = {
        {"import", "DiaShow laden", Qt::Key_O, Qt::ControlModifier,
         [&] { return r.chooser->startedIn.size() == 2; }},
        {"einstellungen", "DiaShow starten", Qt::Key_F5, Qt::NoModifier,
         [&] { return starts.count() == 1; }},
        {"info", "Infos  / News", Qt::Key_I, Qt::ControlModifier,
         [&] { return r.opener->opened.size() == 1; }},
        {"update", "Update", Qt::Key_U, Qt::ControlModifier,
         [&] { return updateWindow() != nullptr; }},
        {"ende", "Ende", Qt::Key_Q, Qt::ControlModifier, [&] { return !r.w->isVisible(); }},
    };
    for (const Case& c : cases) {
        QAction* button = r.w->CoolbarButton(c.key);
        QVERIFY2(button, c.key);
        const QKeySequence keys(c.modifiers | c.code);
        QCOMPARE(button->text(), QString::fromUtf8(c.caption));
        QCOMPARE(button->shortcut(), keys);
        // Compared in the platform's own spelling of the keys, which is what the tooltip shows.
        QVERIFY2(button->toolTip().contains(keys.toString(QKeySequence::NativeText)),
                 qPrintable(button->toolTip()));
        QVERIFY2(!c.ran(), c.key);
        QTest::keyClick(r.w.get(), c.code, c.modifiers);
        QVERIFY2(c.ran(), c.key);
        backToMain();
    }
    // The hidden buttons take no key.
    for (const char* key : {"löschen", "hilfe"})
        QVERIFY(r.w->CoolbarButton(QString::fromUtf8(key))->shortcut().isEmpty());
}

void TestDeck::infoPageOpensTheStoredAddressElseOursElseNamesIt_data() {
    const QString ours = "https://www.brisolo.de/Info.htm";
    const QString theirs = "https://example.org/karten/Info.htm";
    QTest::addColumn<QString>("stored");  // "" : none stored
    QTest::addColumn<QStringList>("opens");
    QTest::addColumn<QStringList>("tried");
    QTest::addColumn<QString>("named");  // "" : no message
    QTest::newRow("ours opens") << "" << QStringList{ours} << QStringList{ours} << "";
    QTest::newRow("theirs opens") << theirs << QStringList{theirs} << QStringList{theirs} << "";
    QTest::newRow("theirs fails, ours opens")
        << theirs << QStringList{ours} << QStringList{theirs, ours} << "";
    QTest::newRow("no browser") << "" << QStringList{} << QStringList{ours} << ours;
    QTest::newRow("no browser for theirs")
        << theirs << QStringList{} << QStringList{theirs, ours} << theirs;
    QTest::newRow("stored is no web address")
        << "file:///etc/passwd" << QStringList{} << QStringList{"file:///etc/passwd", ours} << ours;
}

void TestDeck::infoPageOpensTheStoredAddressElseOursElseNamesIt() {
    QFETCH(QString, stored);
    QFETCH(QStringList, opens);
    QFETCH(QStringList, tried);
    QFETCH(QString, named);
    Rig r;
    r.Start();
    if (!stored.isEmpty())
        r.t.store->Write(keys::kEinstellung, keys::kInfoAddress, stored.toStdString());
    r.opener->opens.clear();
    for (const QString& a : opens) r.opener->opens.push_back(a.toStdString());
    r.w->CoolbarButton("info")->trigger();
    QStringList opened;
    for (const std::string& a : r.opener->opened) opened << QString::fromStdString(a);
    QCOMPARE(opened, tried);
    if (named.isEmpty()) {
        QVERIFY(r.t.messages->shown.empty());
        return;
    }
    // Without a browser the user is told where the page is, to open it elsewhere.
    QCOMPARE(r.t.messages->shown.size(), size_t(1));
    QCOMPARE(r.t.messages->shown[0].title, std::string("Brisolo"));
    QCOMPARE(r.t.messages->shown[0].icon, MessageIcon::Exclamation);
    QCOMPARE(QString::fromStdString(r.t.messages->shown[0].text),
             "Die Informationsseite lässt sich auf diesem Computer nicht öffnen. Sie finden sie "
             "im Internet unter:\n" +
                 named);
}

void TestDeck::colourButtonKeepsTheChoiceWhenCancelled() {
    Rig r;
    r.Start();
    const int32_t start = r.w->BackgroundColour();
    r.colour->answers = {0x0000FF, std::nullopt};
    QTest::mouseClick(Find<QPushButton>(r.w, "Command28"), Qt::LeftButton);
    QCOMPARE(r.w->BackgroundColour(), int32_t(0x0000FF));
    QTest::mouseClick(Find<QPushButton>(r.w, "Command28"), Qt::LeftButton);
    QCOMPARE(r.w->BackgroundColour(), int32_t(0x0000FF));
    // A dialog that fails keeps the colour too.
    r.colour->fails = true;
    QTest::mouseClick(Find<QPushButton>(r.w, "Command28"), Qt::LeftButton);
    QCOMPARE(r.w->BackgroundColour(), int32_t(0x0000FF));
    QCOMPARE(r.colour->offered, (std::vector<int32_t>{start, 0x0000FF, 0x0000FF}));
}

void TestDeck::longExtractionShowsProgress() {
    Rig r;
    auto zip = std::make_unique<SlowZip>();
    SlowZip* slow = zip.get();
    // Exchanged before Start, so the window works with the slow reader from the beginning; the raw
    // pointer stays usable because the application now owns the object.
    r.t.app->zip = std::move(zip);
    r.Start();
    // The window exists only from here on, and the reader needs it before the load below.
    slow->window = r.w.get();
    r.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(r.w.get()));
    // No members are needed, since the slow reader never opens the archive.
    r.Load(r.Deck("Gross.dia", {}));
    QVERIFY(slow->progressShown);
    // No dialog of that name may be left as a child, not even a hidden one, or repeated loads
    // would pile them up.
    QVERIFY(!r.w->findChild<QProgressDialog*>("ladefortschritt"));
}

namespace {
// Drags the data over the window and lets it go there; true when the window took the drag.
bool DragAndDrop(QWidget& window, QMimeData& data) {
    const QPointF at(window.width() / 2.0, window.height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    // Qt sends no drop to a widget that refused the drag, so the helper stops here too. The data
    // remains the caller's and must outlive both events.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}
}  // namespace

void TestDeck::droppedDeckLoadsAsTheDialogsChoice() {
    Rig r;
    r.Start();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(r.Deck("Tiere.dia", SixPictures())))});
    QVERIFY(DragAndDrop(*r.w, data));
    // The deck may load after the drop has been answered, so this check is repeated until it holds
    // or times out; the ones below rely on it.
    QTRY_COMPARE(
        Find<QLabel>(r.w, "status")->text(),
        QString(
            " Diaserie Tiere.dia enthält 2 Fragen, 2 Antworten, 2 Frage-Antwort-Kombinationen"));
    QVERIFY(Shows(Find<QLabel>(r.w, "fragepic"), kRed));
    // The dialog was not opened, yet folder and file name are stored just as after a choice in it.
    QVERIFY(r.chooser->startedIn.empty());
    QCOMPARE(r.t.store->Read(keys::kEinstellung, keys::kPfad, "?"), r.sets + "/");
    QCOMPARE(r.t.store->Read(keys::kEinstellung, keys::kLetzteDatei, "?"),
             std::string("Tiere.dia"));
    QVERIFY(r.t.messages->shown.empty());
}

void TestDeck::otherDropsAreRefusedWithoutAMessage_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("text");
    // The files need not exist: the drag is refused by what it carries. Each row breaks one rule:
    // another file type, more than one deck, an address that is not local, or a path given as mere
    // text.
    const QString sets = QDir::tempPath();
    QTest::newRow("picture") << QList<QUrl>{QUrl::fromLocalFile(sets + "/Bild.jpg")} << QString();
    QTest::newRow("two decks") << QList<QUrl>{QUrl::fromLocalFile(sets + "/A.dia"),
                                              QUrl::fromLocalFile(sets + "/B.dia")}
                               << QString();
    QTest::newRow("remote deck") << QList<QUrl>{QUrl("https://example.org/Tiere.dia")} << QString();
    QTest::newRow("plain text") << QList<QUrl>{} << QString("/tmp/Tiere.dia");
}

void TestDeck::otherDropsAreRefusedWithoutAMessage() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, text);
    Rig r;
    r.Start();
    const QString before = Find<QLabel>(r.w, "status")->text();
    QMimeData data;
    // Only what the row provides is set, so the plain text row carries no list of addresses at
    // all, not an empty one.
    if (!urls.isEmpty()) data.setUrls(urls);
    if (!text.isEmpty()) data.setText(text);
    QVERIFY(!DragAndDrop(*r.w, data));
    // Gives a load that was put off until after the drop time to start; checking at once could
    // miss it.
    QTest::qWait(300);
    QCOMPARE(Find<QLabel>(r.w, "status")->text(), before);
    QVERIFY(r.t.messages->shown.empty());
    QVERIFY(r.chooser->startedIn.empty());
}

// Creates the QApplication the widgets need and runs the slots. The moc file follows because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestDeck)
#include "test_deck.moc"
