#pragma once

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "deck/display_modes.h"
#include "effects/transition.h"
#include "platform/file_system.h"
#include "support/base_fakes.h"

namespace brisolo::testing {

// Keeps the addresses it was asked to open instead of starting a browser.
class RecordingOpener final : public AddressOpener {
  public:
    std::vector<std::string> opened;
    std::vector<std::string> opens{"*"};  // the addresses that open; "*" for all, {} for none
    bool OpenAddress(const std::string& a) override {
        opened.push_back(a);
        return std::find(opens.begin(), opens.end(), "*") != opens.end() ||
               std::find(opens.begin(), opens.end(), a) != opens.end();
    }
};

// A context over a fresh folder, an in-memory store and recording message boxes.
struct TestContext {
    std::unique_ptr<AppContext> app = std::make_unique<AppContext>();
    MemorySettingsStore* store = nullptr;
    RecordingMessages* messages = nullptr;
    ScriptedErrorDialog* errors = nullptr;
    FakeClock* clock = nullptr;
    QTemporaryDir dir;

    TestContext() {
        app->paths.dataFolder = dir.path().toStdString() + "/data";
        app->paths.extractionFolder = app->paths.dataFolder + "/Diatemp";
        app->paths.sharedDecks = dir.path().toStdString() + "/share/Dias";
        QDir().mkpath(QString::fromStdString(app->paths.dataFolder));
        QDir().mkpath(QString::fromStdString(app->paths.sharedDecks));
        auto s = std::make_unique<MemorySettingsStore>();
        // An automatic update check that fires during a test stays on loopback.
        s->Write("Einstellung", "Updateserver", "127.0.0.1:9");
        store = s.get();
        app->settings = std::move(s);
        auto m = std::make_unique<RecordingMessages>();
        messages = m.get();
        app->messages = std::move(m);
        auto e = std::make_unique<ScriptedErrorDialog>();
        errors = e.get();
        app->errorDialog = std::move(e);
        app->lister = std::make_unique<PosixFileSystem>();
        auto c = std::make_unique<FakeClock>();
        clock = c.get();
        app->clock = std::move(c);
        app->random = std::make_unique<Xoshiro256Random>(1);
    }

    QString Extraction() const { return QString::fromStdString(app->paths.extractionFolder); }

    // Writes an (empty) file into the extraction folder.
    void PutFile(const QString& name, const QByteArray& bytes = {}) const {
        QDir().mkpath(Extraction());
        QFile f(Extraction() + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

inline const QObject* Root(const QObject& owner) { return &owner; }
inline const QObject* Root(const QObject* owner) { return owner; }
template <class P>
const QObject* Root(const std::unique_ptr<P>& owner) {
    return owner.get();
}

// A window's control by its object name, as the accessibility bus finds it; a missing one
// ends the test run at once.
template <class T, class Owner>
T* Find(const Owner& owner, const QString& name) {
    T* c = Root(owner)->template findChild<T*>(name);
    if (!c) qFatal("control %s is missing", qPrintable(name));
    return c;
}

// One tick of a window's timer, now, as its timeout would deliver it.
template <class Owner>
void Fire(const Owner& owner, const QString& timerName) {
    QTimer* timer = Find<QTimer>(owner, timerName);
    if (!QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection))
        qFatal("timer %s did not fire", qPrintable(timerName));
}

template <class Owner>
QRadioButton* Mode(const Owner& owner, size_t i) {
    return Find<QRadioButton>(owner, QString("sevOption1_%1").arg(i));
}
template <class Owner>
QRadioButton* Effect(const Owner& owner, size_t i) {
    return Find<QRadioButton>(owner, QString("effekt_%1").arg(i));
}

// Ticks one option of a group as a program would, disabled or not; -1 unticks all.
inline void TickIn(QRadioButton* any, int count, const std::function<QRadioButton*(int)>& at,
                   int index) {
    QButtonGroup* group = any->group();
    if (group) group->setExclusive(false);
    for (int i = 0; i < count; ++i) at(i)->setChecked(i == index);
    if (group) group->setExclusive(true);
}
template <class Owner>
void TickMode(const Owner& owner, int index) {
    TickIn(
        Mode(owner, 0), kDisplayModeCount,
        [&](int i) { return Mode(owner, static_cast<size_t>(i)); }, index);
}
template <class Owner>
void TickEffect(const Owner& owner, int index) {
    TickIn(
        Effect(owner, 0), kTransitionCount,
        [&](int i) { return Effect(owner, static_cast<size_t>(i)); }, index);
}
template <class Owner>
int TickedMode(const Owner& owner) {
    for (int i = 0; i < kDisplayModeCount; ++i)
        if (Mode(owner, static_cast<size_t>(i))->isChecked()) return i;
    return -1;
}
template <class Owner>
int TickedEffect(const Owner& owner) {
    for (int i = 0; i < kTransitionCount; ++i)
        if (Effect(owner, static_cast<size_t>(i))->isChecked()) return i;
    return -1;
}

}  // namespace brisolo::testing
