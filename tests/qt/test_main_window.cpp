#include <QAbstractItemView>
#include <QAccessible>
#include <QBuffer>
#include <QColorSpace>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "app/brisolo_main.h"
#include "app/main_window.h"
#include "app/placeholder_picture.h"
#include "app/preview_prefetch.h"
#include "base/settings_keys.h"
#include "platform/picture_image.h"
#include "support/deck_fakes.h"
#include "support/qt_test_support.h"

using namespace brisolo;
using namespace brisolo::testing;

namespace {

// A picture larger than any preview box, so that every preview of it is scaled down.
QByteArray LargeJpeg(int seed) {
    QImage image(1500, 1100, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x + seed) % 256, (y * 3 + seed) % 256, (x ^ y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

QImage Rgb32(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class TestHaupt : public QObject {
    Q_OBJECT

  private slots:
    void controlsCarryTheirNamesAndCaptions();
    void intervalFieldIsNamedByItsLabel();
    void intervalChoicesFollowTheLocale_data();
    void intervalChoicesFollowTheLocale();
    void loadSequenceOnAFreshStore();
    void loadSequenceOnAKnownUser();
    void extractionFolderIsCreatedAndListed();
    void closingSavesTheOptionsAndSaysBereit();
    void anExtractionFolderThatCannotBeCreatedLeavesAnEmptyDeck();
    void unloadOtherWindowsClosesAllButHaupt();
    void qtsOwnButtonsSpeakGerman();
    void tabReachesEveryControlInReadingOrder();
    void mainWindowCarriesTheProgramIcon();
    void toolbarAndButtonsShowTheProgramsOwnIcons();
    void everyCaptionFitsItsControl();
    void placeholderComesDrawnFromTheBuildWhereItFits();
    void previewsDecodedAheadAreHandedOutOnceForTheirFileAndBox();
    void aKnownDecksFirstCardIsDecodedWhileTheWindowIsBuilt();
};

void TestHaupt::controlsCarryTheirNamesAndCaptions() {
    TestContext t;
    MainWindow w(*t.app);
    QCOMPARE(w.objectName(), QString("haupt"));
    const char* const modes[] = {"nur Frage zeigen",
                                 "nur Antwort zeigen",
                                 "Frage mit Antwort zeigen",
                                 "erst Frage, dann Antwort zeigen",
                                 "erst Antwort, dann Frage zeigen",
                                 "erst Frage, dann Frage mit Antwort zeigen",
                                 "erst Antwort, dann Frage mit Antwort zeigen"};
    for (int i = 0; i < kDisplayModeCount; ++i) {
        auto* r = Find<QRadioButton>(w, qPrintable(QString("sevOption1_%1").arg(i)));
        QCOMPARE(r, Mode(w, static_cast<size_t>(i)));
        QCOMPARE(r->text(), QString::fromUtf8(ModeInfo(i).caption));
        if (i < std::ssize(modes)) QCOMPARE(r->text(), QString::fromUtf8(modes[i]));
    }
    const char* const effects[] = {"Kreis", "Pixel", "> aussen", "Vorhang", "Mühle", "Zeilen"};
    for (int i = 0; i < kTransitionCount; ++i) {
        auto* r = Find<QRadioButton>(w, qPrintable(QString("effekt_%1").arg(i)));
        QCOMPARE(r->text(), QString::fromUtf8(kTransitionTable[i].caption));
        if (i < std::ssize(effects)) QCOMPARE(r->text(), QString::fromUtf8(effects[i]));
        QCOMPARE(r->parentWidget(), static_cast<QWidget*>(Find<QGroupBox>(w, "sevFrame1")));
    }
    QCOMPARE(Find<QGroupBox>(w, "sevFrame1")->title(), QString("Einblendeffekte"));
    QVERIFY(Find<QGroupBox>(w, "sevFrame1")->isCheckable());
    QCOMPARE(Find<QLabel>(w, "effectHint")->text(), QString("wirksam ab 3 Sek. Einblenddauer"));
    QCOMPARE(Find<QCheckBox>(w, "sevCheck5")->text(), QString("zufällige Reihenfolge"));
    QCOMPARE(Find<QCheckBox>(w, "sevCheck1")->text(), QString("Ton für Frage aktivieren"));
    QCOMPARE(Find<QCheckBox>(w, "sevCheck2")->text(), QString("Ton für Antwort aktivieren"));
    QCOMPARE(Find<QLabel>(w, "intervalLabel")->text(), QString("Einblendung alle"));
    QCOMPARE(Find<QLabel>(w, "secondsLabel")->text(), QString("Sekunden"));
    QVERIFY(Find<QComboBox>(w, "sevText5")->isEditable());
    QCOMPARE(Find<QPushButton>(w, "Command25")->text(), QString("Diashow starten"));
    QCOMPARE(Find<QPushButton>(w, "Command28")->text(), QString("Hintergrundfarbe wählen"));
    QCOMPARE(Find<QLabel>(w, "status")->text(), QString("Status: keine Bilder geladen"));
    QCOMPARE(Find<QLabel>(w, "status2")->text(), QString("   Frage mit Antwort ausgewählt"));

    struct Tool {
        const char* key;
        const char* text;
        bool visible;
    };
    const Tool tools[] = {{"import", "DiaShow laden", true},
                          {"löschen", "DiaShow löschen", false},
                          {"einstellungen", "DiaShow starten", true},
                          {"info", "Infos  / News", true},
                          {"update", "Update", true},
                          {"hilfe", "Hilfe", false},
                          {"ende", "Ende", true}};
    const QList<QAction*> actions = Find<QToolBar>(w, "Coolbar1")->actions();
    QCOMPARE(actions.size(), 7);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(actions[i]->data().toString(), QString::fromUtf8(tools[i].key));
        QCOMPARE(actions[i]->text(), QString::fromUtf8(tools[i].text));
        QCOMPARE(actions[i]->isVisible(), tools[i].visible);
    }

    // Controls without a caption still have a German name for screen readers.
    for (const char* name : {"Command1", "Command2", "Command3", "Command4"})
        QVERIFY(!Find<QToolButton>(w, name)->accessibleName().isEmpty());
    for (const char* name : {"fragepic", "antwortpic", "beides"})
        QVERIFY(!Find<QLabel>(w, name)->accessibleName().isEmpty());

    // Design positions in twips at 15 twips per pixel.
    struct Place {
        const char* name;
        int left, top, width, height;
    };
    const Place places[] = {
        {"fragepic", 0, 2760, 5520, 3780}, {"antwortpic", 6120, 2760, 5520, 3780},
        {"beides", 0, 2760, 11640, 3780},  {"Command3", 4800, 1920, -1, -1},
        {"Command1", 5520, 1920, -1, -1},  {"Command2", 6240, 1920, -1, -1},
        {"Command4", 6960, 1920, -1, -1},  {"status2", 8040, 6555, -1, -1}};
    for (const Place& p : places) {
        const QRect g = Find<QWidget>(w, p.name)->geometry();
        QCOMPARE(g.left(), w.Tw(p.left));
        QCOMPARE(g.top(), w.Tw(p.top));
        if (p.width > 0) QCOMPARE(g.width(), w.Tw(p.width));
        if (p.height > 0) QCOMPARE(g.height(), w.Tw(p.height));
    }
    QCOMPARE(w.size(), QSize(w.Tw(11670), w.Tw(6840)));
    QVERIFY(!Find<QLabel>(w, "muster")->isVisibleTo(&w));
}

void TestHaupt::intervalFieldIsNamedByItsLabel() {
    TestContext t;
    MainWindow w(*t.app);
    w.Form_Load();
    w.show();
    auto* field = Find<QComboBox>(w, "sevText5");
    auto* label = Find<QLabel>(w, "intervalLabel");
    QCOMPARE(label->buddy(), field);
    // What a screen reader reads: the box and the editor the keys go to are both named by
    // the label; the number is their value.
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(field);
    QVERIFY(box);
    QCOMPARE(box->role(), QAccessible::ComboBox);
    QCOMPARE(box->text(QAccessible::Name), QString("Einblendung alle"));
    QCOMPARE(box->text(QAccessible::Value), QString("5"));
    QVERIFY(box->state().editable);
    const auto labelledBy = box->relations(QAccessible::Label);
    QVERIFY(std::any_of(labelledBy.begin(), labelledBy.end(),
                        [&](const auto& r) { return r.first->object() == label; }));
    QAccessibleInterface* editor = box->focusChild();
    QVERIFY(editor);
    QCOMPARE(editor->object(), field->lineEdit());
    QCOMPARE(editor->parent()->object(), field);
    QCOMPARE(box->indexOfChild(editor), 1);
    QCOMPARE(editor->role(), QAccessible::EditableText);
    QCOMPARE(editor->text(QAccessible::Name), QString("Einblendung alle"));
    field->setEditText("0,5");
    QCOMPARE(box->text(QAccessible::Value), QString("0,5"));
    QCOMPARE(editor->text(QAccessible::Value), QString("0,5"));
    // Its action opens and closes the choice list, as on any combo box.
    QAccessibleActionInterface* actions = box->actionInterface();
    QVERIFY(actions &&
            actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    QTRY_VERIFY(field->view()->isVisible());
    QVERIFY(box->state().expanded);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    QTRY_VERIFY(!field->view()->isVisible());
}

void TestHaupt::intervalChoicesFollowTheLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("fractions");
    QTest::newRow("German") << "de_DE"
                            << "0,1 0,2 0,5 0,8";
    QTest::newRow("English") << "en_US"
                             << "0.1 0.2 0.5 0.8";
}

void TestHaupt::intervalChoicesFollowTheLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, fractions);
    QLocale::setDefault(QLocale(locale));
    TestContext t;
    MainWindow w(*t.app);
    w.Form_Load();
    QStringList entries;
    for (int i = 0; i < Find<QComboBox>(w, "sevText5")->count(); ++i)
        entries << Find<QComboBox>(w, "sevText5")->itemText(i);
    QCOMPARE(entries.join(' '), fractions + " 1 2 3 5 7 10 15 20 25 30 35 40 45 50 55 60");
    QCOMPARE(entries.size(), 20);
    // The stored interval (default "5") replaces the "10" the list step puts there.
    QCOMPARE(Find<QComboBox>(w, "sevText5")->currentText(), QString("5"));
    QLocale::setDefault(QLocale::c());
}

void TestHaupt::loadSequenceOnAFreshStore() {
    TestContext t;
    MainWindow w(*t.app);
    w.Form_Load();
    QCOMPARE(w.windowTitle(), QString("Brisolo V.2.0.0"));
    QVERIFY(w.FirstRun());
    QVERIFY(Find<QTimer>(w, "Timer2")->isActive());
    QCOMPARE(Find<QTimer>(w, "Timer2")->interval(), 500);
    QVERIFY(Find<QTimer>(w, "Timer1")->isActive());
    QCOMPARE(Find<QTimer>(w, "Timer1")->interval(), 1000);
    QVERIFY(Find<QTimer>(w, "updtimer")->isActive());
    QCOMPARE(Find<QTimer>(w, "updtimer")->interval(), 5000);
    QCOMPARE(t.app->state.updateStage, 1);
    QVERIFY(t.app->state.noticeEnabled);
    QCOMPARE(w.CurrentDeck().lastFileName, std::string("unbekannt"));
    // The first run is over only once its deck is loaded.
    QCOMPARE(t.store->Read(keys::kNeuinstall, keys::kNeu, "?"), std::string("?"));
    QCOMPARE(t.store->Read(keys::kUpdate, keys::kStatus, "?"), std::string("stop"));
    // Empty deck: mode 3 as the window starts, transition 1, frame checked, defaults.
    QCOMPARE(TickedMode(w), 3);
    QCOMPARE(TickedEffect(w), 1);
    QVERIFY(Find<QGroupBox>(w, "sevFrame1")->isChecked());
    QVERIFY(!Find<QCheckBox>(w, "sevCheck5")->isChecked());
    QVERIFY(Find<QCheckBox>(w, "sevCheck1")->isChecked() &&
            Find<QCheckBox>(w, "sevCheck2")->isChecked());
    QCOMPARE(w.BackgroundColour(), 4210688);
    QCOMPARE(Find<QLabel>(w, "status")->text(), QString("keine Voxtrel-Dias geladen"));
    QVERIFY(!Find<QPushButton>(w, "Command25")->isEnabled());
    QVERIFY(!Find<QLabel>(w, "fragepic")->isVisibleTo(&w) &&
            !Find<QLabel>(w, "antwortpic")->isVisibleTo(&w));
    QCOMPARE(Find<QLabel>(w, "beides")->pixmap().cacheKey(),
             Find<QLabel>(w, "muster")->pixmap().cacheKey());
}

void TestHaupt::loadSequenceOnAKnownUser() {
    TestContext t;
    t.store->Write(keys::kNeuinstall, keys::kNeu, "1");
    t.store->Write(keys::kEinstellung, keys::kUpdateSwitch, "aus");
    t.store->Write(keys::kHinweis, keys::kAktiv, "0");
    t.store->Write(keys::kEinstellung, keys::kLetzteDatei, "Tiere.dia");
    t.store->Write(keys::kEinstellung, keys::kFragen, "6");
    t.store->Write(keys::kEinstellung, keys::kEffekt, "0");
    t.store->Write(keys::kEinstellung, keys::kIntervall, "12");
    t.store->Write(keys::kEinstellung, keys::kFarbe, "0");
    t.store->Write(keys::kEinstellung, keys::kZufall, "An");
    MainWindow w(*t.app);
    w.Form_Load();
    QVERIFY(!w.FirstRun());
    QVERIFY(!Find<QTimer>(w, "Timer2")->isActive());
    QVERIFY(!Find<QTimer>(w, "updtimer")->isActive());
    QCOMPARE(t.app->state.updateStage, 0);
    QVERIFY(!t.app->state.noticeEnabled);
    QCOMPARE(w.CurrentDeck().lastFileName, std::string("Tiere.dia"));
    QCOMPARE(TickedMode(w), 6);
    QCOMPARE(TickedEffect(w), 0);
    QCOMPARE(Find<QComboBox>(w, "sevText5")->currentText(), QString("12"));
    QCOMPARE(w.BackgroundColour(), 0);
    QVERIFY(!Find<QCheckBox>(w, "sevCheck5")->isChecked());
}

void TestHaupt::extractionFolderIsCreatedAndListed() {
    TestContext t;
    QVERIFY(!QDir(t.Extraction()).exists());
    {
        MainWindow w(*t.app);
        w.Form_Load();
        QVERIFY(QDir(t.Extraction()).exists());
        QVERIFY(w.CurrentDeck().pictures.empty());
    }
    t.PutFile("000001__Frage.jpg");
    t.PutFile("000001_Antwort.jpg");
    t.PutFile("000001__Frage.wav");
    t.PutFile(".hidden.jpg");
    QDir(t.Extraction()).mkdir("sub.jpg");
    t.store->Write(keys::kEinstellung, keys::kLetzteDatei, "Tiere.dia");
    MainWindow w(*t.app);
    w.Form_Load();
    QCOMPARE(w.CurrentDeck().pictures.size(), size_t(2));
    QCOMPARE(w.CurrentDeck().sounds.size(), size_t(1));
    QVERIFY(w.CurrentDeck().deckHasSounds);
    QVERIFY(Find<QCheckBox>(w, "sevCheck1")->isEnabled());
    QCOMPARE(Find<QLabel>(w, "status")->text(),
             QString(" Diaserie Tiere.dia enthält 1 Fragen, 1 Antworten"));
    QVERIFY(Find<QPushButton>(w, "Command25")->isEnabled());
}

void TestHaupt::closingSavesTheOptionsAndSaysBereit() {
    TestContext t;
    t.store->Write(keys::kNeuinstall, keys::kNeu, "1");
    MainWindow w(*t.app);
    w.Form_Load();
    TickMode(w, 5);
    TickEffect(w, 4);
    Find<QGroupBox>(w, "sevFrame1")->setChecked(false);
    Find<QCheckBox>(w, "sevCheck5")->setChecked(true);
    Find<QComboBox>(w, "sevText5")->setEditText("0,5");
    auto colour = std::make_unique<fakes::ScriptedColour>();
    colour->answers = {255};
    t.app->colourChooser = std::move(colour);
    QTest::mouseClick(Find<QPushButton>(w, "Command28"), Qt::LeftButton);
    w.show();
    QVERIFY(w.close());
    const auto read = [&](const char* key) { return t.store->Read(keys::kEinstellung, key, "?"); };
    QCOMPARE(read(keys::kFragen), std::string("5"));
    QCOMPARE(read(keys::kEffekt), std::string("4"));
    QCOMPARE(read(keys::kEffektaktiv), std::string("aus"));
    QCOMPARE(read(keys::kZufall), std::string("an"));
    QCOMPARE(read(keys::kIntervall), std::string("0,5"));
    QCOMPARE(read(keys::kFarbe), std::string("255"));
    QCOMPARE(t.store->Read(keys::kUpdate, keys::kStatus, "?"), std::string("bereit"));
}

void TestHaupt::anExtractionFolderThatCannotBeCreatedLeavesAnEmptyDeck() {
    TestContext t;
    // A plain file where the data folder should be: no folder can be made below it.
    QFile blocker(QString::fromStdString(t.app->paths.dataFolder) + "/blocked");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    t.app->paths.extractionFolder = blocker.fileName().toStdString() + "/Diatemp";
    MainWindow w(*t.app);
    w.Form_Load();
    QVERIFY(!QFileInfo::exists(QString::fromStdString(t.app->paths.extractionFolder)));
    QVERIFY(w.CurrentDeck().pictures.empty());
    QCOMPARE(Find<QLabel>(w, "status")->text(), QString("keine Voxtrel-Dias geladen"));
    QCOMPARE(w.windowTitle(), QString("Brisolo V.2.0.0"));
}

void TestHaupt::unloadOtherWindowsClosesAllButHaupt() {
    TestContext t;
    MainWindow w(*t.app);
    w.show();
    UnloadOtherWindows();  // alone: nothing happens
    QVERIFY(w.isVisible());
    QWidget show;
    show.setObjectName("backform");
    show.show();
    QWidget notice;
    notice.setObjectName("hinweis");
    notice.show();
    UnloadOtherWindows();
    QVERIFY(w.isVisible());
    QVERIFY(!show.isVisible());
    QVERIFY(!notice.isVisible());
}

void TestHaupt::qtsOwnButtonsSpeakGerman() {
    QVERIFY(InstallGermanQtTexts());
    QMessageBox box(QMessageBox::Critical, "FEHLER", "x",
                    QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
    QCOMPARE(box.button(QMessageBox::Abort)->text().remove('&'), QString("Abbrechen"));
    QCOMPARE(box.button(QMessageBox::Retry)->text().remove('&'), QString("Wiederholen"));
    QCOMPARE(box.button(QMessageBox::Ignore)->text().remove('&'), QString("Ignorieren"));
    QMessageBox yesNo(QMessageBox::Question, "t", "x", QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(yesNo.button(QMessageBox::Yes)->text().remove('&'), QString("Ja"));
    QCOMPARE(yesNo.button(QMessageBox::No)->text().remove('&'), QString("Nein"));
}

void TestHaupt::tabReachesEveryControlInReadingOrder() {
    TestContext t;
    t.store->Write(keys::kNeuinstall, keys::kNeu, "1");
    t.store->Write(keys::kEinstellung, keys::kUpdateSwitch, keys::kOff);
    t.store->Write(keys::kEinstellung, keys::kFragen, "3");
    t.store->Write(keys::kEinstellung, keys::kEffekt, "4");
    for (const char* f : {"000001__Frage.jpg", "000001_Antwort.jpg", "000001_Beidseitig.jpg"})
        t.PutFile(f);
    t.PutFile("000001__Frage.wav");  // sounds: their two options are enabled
    MainWindow w(*t.app);
    w.Form_Load();
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto name = [](const QWidget* c) {
        if (!c) return QString("(none)");
        auto* b = qobject_cast<const QToolButton*>(c);
        return b && b->defaultAction() ? b->defaultAction()->objectName() : c->objectName();
    };
    // The toolbar from left to right, then the columns from top to bottom; a group of
    // options is entered once, at its ticked option.
    const QStringList order = {
        "import",    "einstellungen", "info",      "update",   "ende",      "sevOption1_3",
        "sevCheck5", "sevCheck1",     "sevCheck2", "sevText5", "Command3",  "Command1",
        "Command2",  "Command4",      "sevFrame1", "effekt_4", "Command25", "Command28"};
    Find<QToolBar>(w, "Coolbar1")->widgetForAction(w.CoolbarButton("ende"))->setFocus();
    QStringList seen;
    for (int i = 0; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << name(QApplication::focusWidget());
    }
    QCOMPARE(seen, order.mid(5) + order.mid(0, 5));
    // Backwards the same way.
    seen.clear();
    for (int i = 0; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        seen << name(QApplication::focusWidget());
    }
    QStringList back = order.mid(0, 4);
    std::reverse(back.begin(), back.end());
    QStringList rest = order.mid(4);
    std::reverse(rest.begin(), rest.end());
    QCOMPARE(seen, back + rest);
}

// The icon comes from the resources linked into the program; a dropped resource gives a null icon.
void TestHaupt::mainWindowCarriesTheProgramIcon() {
    TestContext t;
    MainWindow w(*t.app);
    QVERIFY(!w.windowIcon().isNull());
    QVERIFY(!w.windowIcon().pixmap(48, 48).isNull());
}

// The design's boxes were measured for a narrower font than ours: a caption that does not fit
// is cut off at its box's edge, or hidden under the control beside it.
void TestHaupt::everyCaptionFitsItsControl() {
    TestContext t;
    MainWindow w(*t.app);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QStringList cut;
    const auto check = [&](QWidget* c, const QString& text) {
        if (text.trimmed().isEmpty() || !c->isVisibleTo(&w)) return;
        if (c->sizeHint().width() > c->width())
            cut << QString("%1 \"%2\" needs %3 px, has %4")
                       .arg(c->objectName(), text)
                       .arg(c->sizeHint().width())
                       .arg(c->width());
    };
    for (QLabel* l : w.findChildren<QLabel*>()) check(l, l->text());
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        if (!qobject_cast<QToolButton*>(b)) check(b, b->text());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    // A caption that leads into its field ends before the field begins.
    const auto* label = Find<QLabel>(w, "intervalLabel");
    const auto* field = Find<QWidget>(w, "sevText5");
    QVERIFY(label->mapTo(&w, QPoint(label->width(), 0)).x() <= field->mapTo(&w, QPoint()).x());
}

QTEST_MAIN(TestHaupt)
// The icons come from the program's resources, not from the desktop's theme or style: each
// shows exactly the picture drawn for it, on a plain screen and on one of twice the density.
void TestHaupt::toolbarAndButtonsShowTheProgramsOwnIcons() {
    TestContext t;
    MainWindow w(*t.app);
    // At the size a control asks for: a button's larger icon room shows the picture unscaled.
    const auto same = [](const QIcon& icon, const char* name, QSize asked = QSize(16, 16)) {
        for (const auto& [ratio, file] : {std::pair{1.0, ""}, std::pair{2.0, "@2x"}}) {
            const QImage drawn =
                QImage(QString(BRISOLO_SOURCE_DIR "/data/icons/controls/%1%2.png").arg(name, file))
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QImage shown = icon.pixmap(asked, ratio)
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            if (drawn.isNull() || shown != drawn) return false;
        }
        return true;
    };
    const char* const toolbar[] = {"open", "delete", "start", "info", "update", "help", "quit"};
    const QList<QAction*> actions = Find<QToolBar>(w, "Coolbar1")->actions();
    QCOMPARE(actions.size(), 7);
    for (int i = 0; i < 7; ++i) QVERIFY2(same(actions[i]->icon(), toolbar[i]), toolbar[i]);
    const std::pair<const char*, const char*> buttons[] = {{"Command3", "first"},
                                                           {"Command1", "previous"},
                                                           {"Command2", "next"},
                                                           {"Command4", "last"}};
    for (const auto& [button, icon] : buttons) {
        const auto* b = Find<QToolButton>(w, button);
        QVERIFY2(same(b->icon(), icon, b->iconSize()), button);
    }
    QImage program = QImage(BRISOLO_SOURCE_DIR "/data/icons/brisolo.png")
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Pixels only: the file's colour space note does not travel with them.
    program.setColorSpace(QColorSpace());
    QCOMPARE(w.windowIcon()
                 .pixmap(program.size())
                 .toImage()
                 .convertToFormat(QImage::Format_ARGB32_Premultiplied),
             program);
}

void TestHaupt::placeholderComesDrawnFromTheBuildWhereItFits() {
    TestContext t;
    MainWindow w(*t.app);
    const QSize box = Find<QLabel>(w, "beides")->size();
    // The offscreen platform has the resolution the build draws at: the shipped picture fits.
    const QResource stored(":/brisolo/placeholder.rgb32");
    QCOMPARE(stored.compressionAlgorithm(), QResource::NoCompression);
    QCOMPARE(stored.size(), 8 + qint64{box.width()} * box.height() * 4);
    const QImage shown =
        Find<QLabel>(w, "muster")->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, DrawPlaceholder(box));
    // Any other box is drawn to its own size.
    const QSize other(box.width() + 37, box.height() + 11);
    QCOMPARE(Placeholder(other), DrawPlaceholder(other));
}

void TestHaupt::previewsDecodedAheadAreHandedOutOnceForTheirFileAndBox() {
    TestContext t;
    t.PutFile("a.jpg", LargeJpeg(0));
    t.PutFile("b.jpg", "kein Bild");
    const std::string a = (t.Extraction() + "/a.jpg").toStdString();
    const std::string b = (t.Extraction() + "/b.jpg").toStdString();
    const QSize box(368, 252);
    PreviewPrefetch ahead({{a, box}, {b, box}});
    // Another size or another file is not what was decoded.
    QVERIFY(!ahead.Take(a, QSize(367, 252)));
    QVERIFY(!ahead.Take(t.Extraction().toStdString() + "/c.jpg", box));
    // A file that does not decode is left to the caller, who reports it.
    QVERIFY(!ahead.Take(b, box));
    const std::optional<QImage> taken = ahead.Take(a, box);
    QVERIFY(taken);
    QCOMPARE(*taken, LoadPreview(QString::fromStdString(a), box));
    QVERIFY(!ahead.Take(a, box));
}

void TestHaupt::aKnownDecksFirstCardIsDecodedWhileTheWindowIsBuilt() {
    TestContext t;
    t.store->Write(keys::kNeuinstall, keys::kNeu, "1");
    t.PutFile("000001_Antwort.jpg", LargeJpeg(1));
    t.PutFile("000001__Frage.jpg", LargeJpeg(2));
    const QString answer = t.Extraction() + "/000001_Antwort.jpg";
    const QString question = t.Extraction() + "/000001__Frage.jpg";
    QImage answerNow, questionNow;
    {
        MainWindow w(*t.app);
        w.Form_Load();
        auto* answerBox = Find<QLabel>(w, "antwortpic");
        auto* questionBox = Find<QLabel>(w, "fragepic");
        answerNow = LoadPreview(answer, answerBox->size());
        questionNow = LoadPreview(question, questionBox->size());
        QVERIFY(!answerNow.isNull() && !questionNow.isNull());
        const bool answerFirst = Find<QLabel>(w, "status2")->text().startsWith("Antwort");
        if (answerFirst) QCOMPARE(Rgb32(answerBox->pixmap()), answerNow);
        QCOMPARE(Rgb32(questionBox->pixmap()), questionNow);
    }
    // Decoded before the load sequence asked: a file spoilt meanwhile still shows, once.
    MainWindow w(*t.app);
    w.WaitForEarlyPreviews();
    t.PutFile("000001_Antwort.jpg", "kein Bild");
    t.PutFile("000001__Frage.jpg", "kein Bild");
    w.Form_Load();
    QVERIFY(!Find<QLabel>(w, "status2")->text().contains("nicht lesbar"));
    QCOMPARE(Rgb32(Find<QLabel>(w, "fragepic")->pixmap()), questionNow);
    // Any later showing reads the file as it is then.
    QTest::mouseClick(Find<QToolButton>(w, "Command4"), Qt::LeftButton);
    QTest::mouseClick(Find<QToolButton>(w, "Command3"), Qt::LeftButton);
    QVERIFY(Find<QLabel>(w, "status2")->text().contains("nicht lesbar"));
}

#include "test_main_window.moc"
