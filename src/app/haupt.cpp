#include "app/haupt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include "platform/file_ops.h"
#include "base/settings_keys.h"
#include "base/version.h"

namespace brisolo {

namespace {

// The design's client area in twips.
constexpr int kClientWidthTw = 11670;
constexpr int kClientHeightTw = 6840;

const char* const kModeCaptions[kDisplayModeCount] = {
    "nur Frage zeigen",
    "nur Antwort zeigen",
    "Frage mit Antwort zeigen",
    "erst Frage, dann Antwort zeigen",
    "erst Antwort, dann Frage zeigen",
    "erst Frage, dann Frage mit Antwort zeigen",
    "erst Antwort, dann Frage mit Antwort zeigen",
};

const char* const kEffectCaptions[kTransitionCount] = {"Kreis",   "Pixel", "> aussen",
                                                       "Vorhang", "Mühle", "Zeilen"};

struct ToolbarEntry {
    const char* key;
    const char* text;
    QStyle::StandardPixmap icon;
    bool visible;
};

const ToolbarEntry kToolbar[] = {
    {"import", "DiaShow laden", QStyle::SP_DialogOpenButton, true},
    {"löschen", "DiaShow löschen", QStyle::SP_TrashIcon, false},
    {"einstellungen", "DiaShow starten", QStyle::SP_MediaPlay, true},
    {"info", "Infos  / News", QStyle::SP_MessageBoxInformation, true},
    {"update", "Update", QStyle::SP_BrowserReload, true},
    {"hilfe", "Hilfe", QStyle::SP_DialogHelpButton, false},
    {"ende", "Ende", QStyle::SP_DialogCloseButton, true},
};

// The placeholder of the combined box: a quiet card with the program's name, drawn
// here so that it is ours and fits the box exactly.
QPixmap MakePlaceholder(QSize size) {
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0x2f, 0x5d, 0x62));
    g.setColorAt(1, QColor(0x1b, 0x3a, 0x3e));
    p.fillRect(pm.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 60), 2));
    const QRect card = pm.rect().adjusted(size.width() / 3, size.height() / 5, -size.width() / 3,
                                          -size.height() / 5);
    p.drawRoundedRect(card.translated(-8, -8), 8, 8);
    p.setBrush(QColor(255, 255, 255, 30));
    p.drawRoundedRect(card, 8, 8);
    QFont f = p.font();
    f.setPointSize(20);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(240, 240, 232));
    p.drawText(card, Qt::AlignCenter, "Brisolo");
    f.setPointSize(9);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(220, 230, 228));
    p.drawText(pm.rect().adjusted(0, 0, 0, -12), Qt::AlignHCenter | Qt::AlignBottom,
               "Lernkarten als Diashow");
    return pm;
}

}  // namespace

QStringList IntervalChoices(const QLocale& locale) {
    QStringList out;
    for (double v : {0.1, 0.2, 0.5, 0.8}) out << locale.toString(v, 'g', 3);
    for (int v : {1, 2, 3, 5, 7}) out << locale.toString(v);
    for (int v = 10; v <= 60; v += 5) out << locale.toString(v);
    return out;
}

void UnloadOtherWindows() {
    static bool sweeping = false;
    if (sweeping) return;
    sweeping = true;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != "haupt" && w->isVisible()) w->close();
    }
    sweeping = false;
}

haupt::haupt(AppContext& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("haupt");
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    BuildControls();
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(500);
    updtimer = new QTimer(this);
    updtimer->setObjectName("updtimer");
    updtimer->setInterval(5000);
    WireDeck();
    WireShow();
    WireUpdate();
    WireLifecycle();
}

haupt::~haupt() = default;

int haupt::Tw(int twips) const {
    // 1440 twips to the inch; Qt keeps logical DPI at 96 and scales through the device
    // pixel ratio, so this is 15 twips per pixel on every screen.
    return static_cast<int>(std::lround(twips * logicalDpiX() / 1440.0));
}

void haupt::BuildControls() {
    auto at = [this](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(Tw(x), Tw(y), Tw(width), Tw(height));
    };
    resize(Tw(kClientWidthTw), Tw(kClientHeightTw));

    Coolbar1 = new QToolBar(this);
    Coolbar1->setObjectName("Coolbar1");
    Coolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Coolbar1->setIconSize(QSize(16, 16));
    Coolbar1->setMovable(false);
    for (const auto& e : kToolbar) {
        QAction* a = Coolbar1->addAction(style()->standardIcon(e.icon), QString::fromUtf8(e.text));
        a->setObjectName(QString::fromUtf8(e.key));
        a->setData(QString::fromUtf8(e.key));
        a->setVisible(e.visible);
    }
    at(Coolbar1, 0, 0, kClientWidthTw, 450);

    status = new QLabel("Status: keine Bilder geladen", this);
    status->setObjectName("status");
    QFont bold = status->font();
    bold.setBold(true);
    status->setFont(bold);
    at(status, 90, 480, 11490, 270);

    modeGroup_ = new QButtonGroup(this);
    for (int i = 0; i < kDisplayModeCount; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(kModeCaptions[i]), this);
        r->setObjectName(QString("sevOption1_%1").arg(i));
        modeGroup_->addButton(r, i);
        at(r, 90, 780 + i * 270, 4560, 270);
        sevOption1[static_cast<size_t>(i)] = r;
    }

    sevCheck5 = new QCheckBox("zufällige Reihenfolge", this);
    sevCheck5->setObjectName("sevCheck5");
    at(sevCheck5, 4680, 780, 3000, 270);
    sevCheck1 = new QCheckBox("Ton für Frage aktivieren", this);
    sevCheck1->setObjectName("sevCheck1");
    at(sevCheck1, 4680, 1050, 3000, 270);
    sevCheck2 = new QCheckBox("Ton für Antwort aktivieren", this);
    sevCheck2->setObjectName("sevCheck2");
    at(sevCheck2, 4680, 1320, 3000, 270);

    intervalLabel = new QLabel("Einblendung alle", this);
    intervalLabel->setObjectName("intervalLabel");
    at(intervalLabel, 4680, 1620, 1470, 300);
    sevText5 = new QComboBox(this);
    sevText5->setObjectName("sevText5");
    sevText5->setEditable(true);
    sevText5->setInsertPolicy(QComboBox::NoInsert);
    sevText5->setMaxVisibleItems(20);
    sevText5->setAccessibleName("Einblendung alle … Sekunden");
    at(sevText5, 6165, 1590, 690, 330);
    intervalLabel->setBuddy(sevText5);
    secondsLabel = new QLabel("Sekunden", this);
    secondsLabel->setObjectName("secondsLabel");
    at(secondsLabel, 6915, 1620, 960, 300);

    sevFrame1 = new QGroupBox("Einblendeffekte", this);
    sevFrame1->setObjectName("sevFrame1");
    sevFrame1->setCheckable(true);
    sevFrame1->setChecked(true);
    at(sevFrame1, 7890, 720, 3690, 1170);
    effectGroup_ = new QButtonGroup(this);
    for (int i = 0; i < kTransitionCount; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(kEffectCaptions[i]), sevFrame1);
        r->setObjectName(QString("effekt_%1").arg(i));
        effectGroup_->addButton(r, i);
        r->setGeometry(Tw(120 + (i % 3) * 1185), Tw(300 + (i / 3) * 270), Tw(1170), Tw(270));
        effekt[static_cast<size_t>(i)] = r;
    }
    effectHint = new QLabel("wirksam ab 3 Sek. Einblenddauer", sevFrame1);
    effectHint->setObjectName("effectHint");
    effectHint->setGeometry(Tw(120), Tw(855), Tw(3540), Tw(270));
    QPalette hintPalette = effectHint->palette();
    hintPalette.setColor(QPalette::WindowText, QColor(0x50, 0x50, 0x50));
    effectHint->setPalette(hintPalette);

    Command25 = new QPushButton("Diashow starten", this);
    Command25->setObjectName("Command25");
    at(Command25, 7890, 1950, 3690, 360);
    Command28 = new QPushButton("Hintergrundfarbe wählen", this);
    Command28->setObjectName("Command28");
    at(Command28, 7890, 2340, 3690, 360);

    struct Nav {
        QToolButton** button;
        const char* name;
        const char* accessible;
        QStyle::StandardPixmap icon;
        int left;
    };
    const Nav navs[] = {
        {&Command3, "Command3", "Erstes Bild", QStyle::SP_MediaSkipBackward, 4800},
        {&Command1, "Command1", "Vorheriges Bild", QStyle::SP_MediaSeekBackward, 5520},
        {&Command2, "Command2", "Nächstes Bild", QStyle::SP_MediaSeekForward, 6240},
        {&Command4, "Command4", "Letztes Bild", QStyle::SP_MediaSkipForward, 6960},
    };
    for (const Nav& n : navs) {
        auto* b = new QToolButton(this);
        b->setObjectName(n.name);
        b->setIcon(style()->standardIcon(n.icon));
        b->setIconSize(QSize(20, 20));
        b->setAccessibleName(QString::fromUtf8(n.accessible));
        b->setToolTip(QString::fromUtf8(n.accessible));
        b->setAutoRaise(false);
        at(b, n.left, 1920, 600, 450);
        *n.button = b;
    }

    // The combined box lies underneath the question and answer boxes: created first.
    auto makeBox = [&](QLabel*& box, const char* name, const char* accessible) {
        box = new QLabel(this);
        box->setObjectName(name);
        box->setAccessibleName(QString::fromUtf8(accessible));
        box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        box->setScaledContents(false);
        box->setAutoFillBackground(true);
    };
    makeBox(beides, "beides", "Vorschau Frage mit Antwort");
    at(beides, 0, 2760, 11640, 3780);
    makeBox(fragepic, "fragepic", "Vorschau Frage");
    at(fragepic, 0, 2760, 5520, 3780);
    makeBox(antwortpic, "antwortpic", "Vorschau Antwort");
    at(antwortpic, 6120, 2760, 5520, 3780);

    muster = new QLabel(this);
    muster->setObjectName("muster");
    muster->setPixmap(MakePlaceholder(beides->size()));
    muster->hide();

    status2 = new QLabel("   Frage mit Antwort ausgewählt", this);
    status2->setObjectName("status2");
    at(status2, 8040, 6555, 3600, 270);

    // As the window starts: mode 3, transition 1, effects frame checked.
    TickDisplayMode(3);
    TickTransition(1);
}

void haupt::FillIntervalChoices() {
    sevText5->clear();
    sevText5->addItems(IntervalChoices(QLocale()));
    sevText5->setEditText("10");
}

void haupt::Form_Load() {
    const AppPaths& paths = app_.paths;
    if (!PathExists(paths.extractionFolder)) MakeFolder(paths.extractionFolder);
    deck.folder = paths.extractionFolder;
    deck.pictures = ListPictures(*app_.lister, deck.folder);
    deck.sounds = ListSounds(*app_.lister, deck.folder);

    SettingsStore& store = *app_.settings;
    app_.state.noticeEnabled = store.Read(keys::kHinweis, keys::kAktiv, "1") == "1";
    deck.lastFileName = store.Read(keys::kEinstellung, keys::kLetzteDatei, keys::kDefaultLastFile);

    FillIntervalChoices();

    beides->setPixmap(muster->pixmap());
    fragepic->hide();
    antwortpic->hide();

    UpdateDeckSummary();
    UpdateSoundOptions();

    Timer1->start();
    store.Write(keys::kUpdate, keys::kStatus, keys::kStatusRunning);
    if (store.Read(keys::kEinstellung, keys::kUpdateSwitch, keys::kOn) == keys::kOn) {
        app_.state.updateStage = 1;
        updtimer->start();
    }
    setWindowTitle(QString("Brisolo V.") + kProgramVersion);
    LoadSettings();
    if (store.Read(keys::kNeuinstall, keys::kNeu, "0") == "0") {
        store.Write(keys::kNeuinstall, keys::kNeu, "1");
        firstRun = true;
        Timer2->start();
    }
}

void haupt::TickDisplayMode(int index) {
    modeGroup_->setExclusive(false);
    for (int i = 0; i < kDisplayModeCount; ++i)
        sevOption1[static_cast<size_t>(i)]->setChecked(i == index);
    modeGroup_->setExclusive(true);
}

void haupt::TickTransition(int index) {
    effectGroup_->setExclusive(false);
    for (int i = 0; i < kTransitionCount; ++i)
        effekt[static_cast<size_t>(i)]->setChecked(i == index);
    effectGroup_->setExclusive(true);
}

int haupt::TickedDisplayMode() const {
    for (int i = 0; i < kDisplayModeCount; ++i)
        if (sevOption1[static_cast<size_t>(i)]->isChecked()) return i;
    return -1;
}

int haupt::TickedTransition() const {
    for (int i = 0; i < kTransitionCount; ++i)
        if (effekt[static_cast<size_t>(i)]->isChecked()) return i;
    return -1;
}

QAction* haupt::CoolbarButton(const QString& key) const {
    for (QAction* a : Coolbar1->actions())
        if (a->data().toString() == key) return a;
    return nullptr;
}

ShowControls haupt::ReadShowControls() const {
    ShowControls c;
    c.displayMode = TickedDisplayMode();
    c.transition = TickedTransition();
    c.effectsOn = sevFrame1->isChecked();
    c.randomOrder = sevCheck5->isChecked();
    c.questionSound = sevCheck1->isChecked();
    c.answerSound = sevCheck2->isChecked();
    c.interval = sevText5->currentText().toStdString();
    c.backgroundColor = backgroundColor;
    return c;
}

void haupt::ApplyShowControls(const ShowControls& c) {
    if (c.displayMode != TickedDisplayMode()) TickDisplayMode(c.displayMode);
    if (c.transition != TickedTransition()) TickTransition(c.transition);
    sevFrame1->setChecked(c.effectsOn);
    sevCheck5->setChecked(c.randomOrder);
    sevCheck1->setChecked(c.questionSound);
    sevCheck2->setChecked(c.answerSound);
    sevText5->setEditText(QString::fromStdString(c.interval));
    backgroundColor = c.backgroundColor;
}

void haupt::LoadSettings() {
    ShowControls c = ReadShowControls();
    brisolo::LoadSettings(*app_.settings, c);
    ApplyShowControls(c);
}

void haupt::SaveSettings() { brisolo::SaveSettings(*app_.settings, ReadShowControls()); }

void haupt::closeEvent(QCloseEvent* event) {
    // Closing cannot be cancelled; the other windows go first, then the options are
    // saved and the updater is told that we are gone.
    if (!closing_) {
        closing_ = true;
        UnloadOtherWindows();
        SaveSettings();
        app_.settings->Write(keys::kUpdate, keys::kStatus, keys::kStatusClosed);
        EndRun();
    }
    event->accept();
}

}  // namespace brisolo
