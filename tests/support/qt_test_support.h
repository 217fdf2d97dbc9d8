#pragma once

#include <QDir>
#include <QtTest>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/posix_lister.h"
#include "app/app_context.h"

namespace brisolo::testing {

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
        app->lister = std::make_unique<PosixLister>();
        auto c = std::make_unique<FakeClock>();
        clock = c.get();
        app->clock = std::move(c);
        app->random = std::make_unique<Mt19937Random>(1);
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

}  // namespace brisolo::testing
