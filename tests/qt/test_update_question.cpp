#include <QFile>
#include <QTimer>
#include <QtTest>
#include <map>

#include "app/main_window.h"
#include "base/settings_keys.h"
#include "support/qt_test_support.h"
#include "support/update_fakes.h"

using namespace brisolo;
using namespace brisolo::testing;
using brisolo::testing_update::FakeProbe;

namespace {

// Transfers served from memory: the body is written to the save file and the outcome
// reported on the next turn of the event loop, as the real component reports it.
class ServedDownloads final : public DownloadService {
  public:
    std::map<std::string, std::string> bodies;  // by URL
    std::vector<std::string> urls;
    void BeginDownload(const std::string& url, const std::string& saveFile, int64_t) override {
        urls.push_back(url);
        const auto body = bodies.find(url);
        QTimer::singleShot(0, [this, saveFile,
                               body = body == bodies.end() ? std::optional<std::string>()
                                                           : std::optional(body->second)] {
            if (!body) {
                if (failed) failed(saveFile);
                if (complete) complete(0, saveFile);
                return;
            }
            QFile f(QString::fromStdString(saveFile));
            if (f.open(QIODevice::WriteOnly)) f.write(body->data(), qint64(body->size()));
            f.close();
            if (complete) complete(static_cast<int32_t>(body->size()), saveFile);
        });
    }
};

}  // namespace

// The update check with its adapters replaced through the context: no network at all.
class TestUpdateQuestion : public QObject {
    Q_OBJECT

  private slots:
    void aNewerVersionIsOfferedAndNoLeavesItForNow();
};

void TestUpdateQuestion::aNewerVersionIsOfferedAndNoLeavesItForNow() {
    TestContext t;
    t.store->Write(keys::kNeuinstall, keys::kNeu, "1");
    t.store->Write(keys::kEinstellung, keys::kUpdateHost, "updates.example");
    auto probe = std::make_unique<FakeProbe>();
    probe->reply = 12;
    FakeProbe* asked = probe.get();
    t.app->probe = std::move(probe);
    auto downloads = std::make_unique<ServedDownloads>();
    downloads->bodies["http://updates.example/brisolo/brisolo.ver"] = "2.0.1\r\n";
    ServedDownloads* served = downloads.get();
    t.app->downloads = std::move(downloads);
    t.messages->answers = {false};

    MainWindow w(*t.app);
    w.Form_Load();
    w.mupdaten();

    QTRY_COMPARE(t.messages->shown.size(), size_t(1));
    QCOMPARE(t.messages->shown[0].title, std::string("neues Update vorhanden"));
    QCOMPARE(t.messages->shown[0].icon, MessageIcon::None);
    QCOMPARE(asked->hosts, std::vector<std::string>{"updates.example"});
    QCOMPARE(served->urls, std::vector<std::string>{"http://updates.example/brisolo/brisolo.ver"});
    // No: nothing more is fetched and the check rests.
    QTest::qWait(50);
    QCOMPARE(served->urls.size(), size_t(1));
    QVERIFY(!Find<QTimer>(w, "updtimer")->isActive());
    QVERIFY(!QFile::exists(QString::fromStdString(t.app->paths.dataFolder) + "/brisolo.ver"));
}

QTEST_MAIN(TestUpdateQuestion)
#include "test_update_question.moc"
