#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "platform/http_downloader.h"
#include "support/update_test_server.h"

namespace brisolo {
namespace {

using update_test::LocalHttpServer;

// One recorded signal. Numbers a signal does not carry are stored as 0: both for 'E', and read for
// 'C'.
struct Event {
    char kind;  // 'P'rogress, 'E'rror, 'C'omplete
    qint32 read;
    qint32 total;
    QString saveFile;
};

class UpdateHttpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // downloader and server without checking them again.
        ASSERT_TRUE(update_test::HaveWidgetApplication())
            << "the test main must make a QApplication";
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.listening());
        downloader = std::make_unique<Downloader>();
        downloader->SetStartFailureReporter([this](const QString& t) { startFailures << t; });
        QObject::connect(downloader.get(), &Downloader::DownloadProgress,
                         [this](qint32 r, qint32 t, const QString& f) {
                             events.push_back({'P', r, t, f});
                         });
        QObject::connect(downloader.get(), &Downloader::DownloadError, [this](const QString& f) {
            events.push_back({'E', 0, 0, f});
        });
        QObject::connect(downloader.get(), &Downloader::DownloadComplete,
                         [this](qint32 t, const QString& f) {
                             events.push_back({'C', 0, t, f});
                         });
    }

    // Fetches one path and waits for its DownloadComplete.
    void Fetch(const QString& url, const QString& file, qint64 maxBytes = 1 << 20) {
        // Without this the 'C' of the previous transfer would end the wait below at once, and the
        // test would look at old events.
        events.clear();
        ASSERT_TRUE(downloader->BeginDownload(url, file, maxBytes));
        ASSERT_TRUE(update_test::SpinUntil([&] {
            return !events.empty() && events.back().kind == 'C';
        })) << "no DownloadComplete for "
            << url.toStdString();
    }

    QByteArray Contents(const QString& file) {
        QFile f(file);
        // The marker keeps a missing file apart from an empty one in comparisons and shows up in
        // the failure message.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    LocalHttpServer server;
    std::unique_ptr<Downloader> downloader;
    std::vector<Event> events;
    QStringList startFailures;
};

TEST_F(UpdateHttpTest, FailedTransfersRaiseErrorThenCompleteAndWriteNothing) {
    server.Set("/empty", {200, ""});
    server.Set("/gone", {404, "<html>Not Found</html>"});
    server.Set("/broken", {500, "2.0.1\r\n"});  // a plain body must not pass for a version
    // 200 * 1024 is 204800 bytes, well over the 64 * 1024 = 65536 that Fetch allows below. The
    // unsized variant checks that the bound also holds when no length is announced beforehand.
    server.Set("/huge", {200, QByteArray(200 * 1024, 'x')});
    server.Set("/huge-unsized", {200, QByteArray(200 * 1024, 'x'), false});
    struct Case {
        const char* name;
        QString url;
    };
    const Case cases[] = {
        {"empty body", server.Url("/empty")},
        {"404", server.Url("/gone")},
        {"500", server.Url("/broken")},
        {"body beyond the bound", server.Url("/huge")},
        {"unsized body beyond the bound", server.Url("/huge-unsized")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath("out.bin");
        Fetch(c.url, file, 64 * 1024);
        // Progress may come before the error, so the checks look at the last two events. The size
        // has to be tested first, since size() - 2 would wrap around on a shorter vector.
        ASSERT_GE(events.size(), 2u);
        const Event& err = events[events.size() - 2];
        EXPECT_EQ(err.kind, 'E');
        EXPECT_EQ(err.saveFile, file);
        EXPECT_EQ(events.back().total, 0);
        EXPECT_EQ(events.back().saveFile, file);
        EXPECT_FALSE(QFile::exists(file));
    }
}

// The process's peak resident memory in bytes since the last ResetPeakMemory().
qint64 PeakMemory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return -1;
}

bool ResetPeakMemory() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

// A server may announce or stream far more than any version file: what it sends beyond the
// cap must neither be kept nor even be taken off the connection in bulk.
TEST_F(UpdateHttpTest, AnswersBeyondTheCapAreCutOffWithoutBeingHeld) {
    using Framing = update_test::FloodServer::Framing;
    constexpr qint64 kCap = 64 * 1024;
    constexpr quint64 kFlood = 1ull << 30;
    struct Case {
        const char* name;
        Framing framing;
        quint64 bodyBytes, announced;
        bool passes;
    };
    const Case cases[] = {
        {"a normal version file", Framing::Length, 30, 30, true},
        {"a gigabyte announced and sent", Framing::Length, kFlood, 2147483648ull, false},
        {"a stream of chunks without end", Framing::Chunked, kFlood, 0, false},
        {"a body without length until the server closes", Framing::UntilClose, kFlood, 0, false},
    };
    qint64 normalRise = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        update_test::FloodServer flood(c.framing, c.bodyBytes, c.announced);
        ASSERT_TRUE(flood.listening());
        const QString file = dir.filePath("brisolo.ver");
        QFile::remove(file);
        ASSERT_TRUE(ResetPeakMemory());
        const qint64 before = PeakMemory();
        Fetch(flood.Url("/brisolo/brisolo.ver"), file, kCap);
        const qint64 rise = PeakMemory() - before;
        std::printf("%-48s peak memory +%7.1f MB, %8.1f MB taken from the server\n", c.name,
                    rise / 1e6, flood.sent() / 1e6);
        ASSERT_GE(events.size(), 1u);
        EXPECT_EQ(events.back().total, c.passes ? 30 : 0);
        EXPECT_EQ(QFile::exists(file), c.passes);
        if (c.passes) {
            normalRise = rise;
            continue;
        }
        ASSERT_GE(normalRise, 0) << "the normal answer comes first";
        EXPECT_LE(rise, normalRise + kCap + (1 << 20));
    }
}

TEST_F(UpdateHttpTest, RefusedConnectionIsAFailedTransfer) {
    quint16 port;
    {
        // This server lives just long enough to obtain a port number; once it is destroyed nothing
        // listens there and the connection is refused.
        LocalHttpServer gone;
        port = gone.port();
    }
    const QString file = dir.filePath("v.ver");
    Fetch(QString("http://127.0.0.1:%1/brisolo/brisolo.ver").arg(port), file);
    // Exactly two events: with no connection there is no progress to report.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, 'E');
    EXPECT_EQ(events[1].total, 0);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(UpdateHttpTest, ShorterBodyReplacesALongerFileExactly) {
    const QString file = dir.filePath("brisolo.ver");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'o'));
    }
    // The first round must shrink the 5000-byte file, or old 'o' bytes would follow the new text.
    // The second round overwrites the 11 bytes left by the first.
    for (bool sized : {true, false}) {
        server.Set("/brisolo/brisolo.ver", {200, "2.0.1\r\nrest", sized});
        Fetch(server.Url("/brisolo/brisolo.ver"), file);
        EXPECT_EQ(Contents(file), QByteArray("2.0.1\r\nrest")) << "sized " << sized;
        // "2.0.1" is 5 bytes, the line end 2 and "rest" 4, which makes 11.
        EXPECT_EQ(events.back().total, 11);
        for (const Event& e : events) EXPECT_NE(e.kind, 'E');
    }
}

TEST_F(UpdateHttpTest, DownloadedFileIsTheUsersAloneWhateverTheUmask) {
    // Under this umask a file created with the usual 0666 would end up as 0664, so the 0600
    // expected below has to come from the downloader itself.
    const mode_t old = umask(002);
    server.Set("/brisolo/brupd.exe", {200, "#!/bin/sh\n"});
    const QString file = dir.filePath("brupd.exe");
    Fetch(server.Url("/brisolo/brupd.exe"), file);
    // Restored before the next assertion, which could leave the test early and hand the changed
    // umask to later tests.
    umask(old);
    struct stat info {};
    ASSERT_EQ(stat(file.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A link planted under a download's name must never carry the body to its target. In a folder
// others may write to, nothing is written at all: they could plant or swap entries at any
// time; in the user's own folder a link left there is replaced by the file.
TEST_F(UpdateHttpTest, DownloadsNeverFollowAPlantedLink) {
    struct Case {
        const char* name;
        QFile::Permissions folderMode;
        bool saved;
    };
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const Case cases[] = {
        {"group-writable folder",
         owner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup, false},
        {"world-writable folder", owner | QFileDevice::WriteOther | QFileDevice::ExeOther, false},
        {"the user's own folder", owner, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString folder = root.filePath("Brisolo");
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_TRUE(QFile::setPermissions(folder, c.folderMode));
        const QString victim = root.filePath("victim.txt");
        {
            QFile f(victim);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the user's own words");
        }
        ASSERT_TRUE(QFile::setPermissions(
            victim, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        const QFile::Permissions victimMode = QFile::permissions(victim);
        for (const char* name : {"brisolo.ver", "brupd.exe", "brupd.exe.sig"}) {
            SCOPED_TRACE(name);
            const QString file = folder + "/" + name;
            ASSERT_TRUE(QFile::link(victim, file));
            server.Set(QByteArray("/") + name, {200, "2.0.1\r\n"});
            Fetch(server.Url(QString("/") + name), file);
            EXPECT_EQ(Contents(victim), QByteArray("the user's own words"));
            EXPECT_EQ(QFile::permissions(victim), victimMode);
            EXPECT_EQ(events.back().total, c.saved ? 7 : 0);
            EXPECT_EQ(QFileInfo(file).isSymLink(), !c.saved);
            if (c.saved) {
                EXPECT_EQ(Contents(file), QByteArray("2.0.1\r\n"));
            }
            QFile::remove(file);
        }
        // No staging folder is left behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
    }
}

TEST_F(UpdateHttpTest, SameUrlTwiceIsTransferredTwice) {
    const QString file = dir.filePath("brisolo.ver");
    server.Set("/brisolo/brisolo.ver", {200, "2.0.0"});
    Fetch(server.Url("/brisolo/brisolo.ver"), file);
    // The body changes between the two fetches, so an answer served from a cache would show up as
    // the old version as well as in the hit count.
    server.Set("/brisolo/brisolo.ver", {200, "2.0.7"});
    Fetch(server.Url("/brisolo/brisolo.ver"), file);
    EXPECT_EQ(server.Hits("/brisolo/brisolo.ver"), 2);
    EXPECT_EQ(Contents(file), QByteArray("2.0.7"));
}

TEST_F(UpdateHttpTest, ProgressCarriesTheTotalAndCompleteComesLast) {
    const QByteArray body(300 * 1000, 'u');
    server.Set("/brisolo/brupd.exe", {200, body});
    const QString file = dir.filePath("brupd.exe");
    Fetch(server.Url("/brisolo/brupd.exe"), file, 1 << 20);
    ASSERT_GE(events.size(), 2u);
    qint32 last = 0;
    // Stops one short of the end, where the completion is. Everything before it must be progress,
    // with a count that may repeat but not fall and that reaches 300000 in the last report.
    for (size_t i = 0; i + 1 < events.size(); ++i) {
        ASSERT_EQ(events[i].kind, 'P');
        EXPECT_EQ(events[i].total, body.size());
        EXPECT_GE(events[i].read, last);
        EXPECT_EQ(events[i].saveFile, file);
        last = events[i].read;
    }
    EXPECT_EQ(last, body.size());
    EXPECT_EQ(events.back().kind, 'C');
    EXPECT_EQ(events.back().total, body.size());
    EXPECT_EQ(Contents(file), body);
}

TEST_F(UpdateHttpTest, AddressThatCannotBeRequestedIsReportedAndRaisesNothing) {
    for (const char* url : {"ftp://127.0.0.1/brisolo.ver", "http://", "not a url"}) {
        startFailures.clear();
        events.clear();
        EXPECT_FALSE(downloader->BeginDownload(url, dir.filePath("x")));
        // Comparing the whole list also demands exactly one report for each address.
        EXPECT_EQ(startFailures, QStringList{"5:Error in call to BeginDownload()"}) << url;
        // The condition never holds, so the event loop runs until the short limit is over and a
        // late signal would still be recorded.
        update_test::SpinUntil([] { return false; }, 50);
        EXPECT_TRUE(events.empty()) << url;
    }
}

TEST_F(UpdateHttpTest, TransferThatStallsOrTricklesFailsAfterTheTransferTimeout) {
    // Left at its default of 30 s, a stalled request would outlast SpinUntil's ten.
    downloader->SetTransferTimeout(300);
    server.Set("/silent", LocalHttpServer::Answer::Stall(QByteArray(100, 'v'), 0));
    server.Set("/halfway", LocalHttpServer::Answer::Stall(QByteArray(100, 'v'), 40));
    // A byte every 50 ms never lets the timeout run out; the whole would take five seconds.
    server.Set("/trickle", LocalHttpServer::Answer::Trickle(QByteArray(100, 'v'), 50));
    for (const char* path : {"/silent", "/halfway", "/trickle"}) {
        SCOPED_TRACE(path);
        const QString file = dir.filePath("stalled.bin");
        Fetch(server.Url(path), file);
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[events.size() - 2].kind, 'E');
        // Part of the body may have arrived by then, yet the total is 0 and no partial file stays
        // behind.
        EXPECT_EQ(events.back().total, 0);
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST_F(UpdateHttpTest, RedirectIsFollowedOnlyToTheSameServer) {
    LocalHttpServer other;
    other.Set("/brisolo/brisolo.ver", {200, "9.9.9"});
    server.Set("/moved", {200, "2.0.1"});
    using Answer = LocalHttpServer::Answer;
    server.Set("/here", Answer::Redirect(server.Url("/moved").toLatin1()));
    server.Set("/other-port", Answer::Redirect(other.Url("/brisolo/brisolo.ver").toLatin1()));
    // The same port on the same machine under another name: the host is compared as written, not
    // by the address it leads to.
    server.Set(
        "/other-host",
        Answer::Redirect(QString("http://localhost:%1/moved").arg(server.port()).toLatin1()));
    server.Set(
        "/other-scheme",
        Answer::Redirect(QString("https://127.0.0.1:%1/moved").arg(server.port()).toLatin1()));
    struct Case {
        const char* path;
        QByteArray body;  // empty: not followed
    };
    const Case cases[] = {
        {"/here", "2.0.1"}, {"/other-port", ""}, {"/other-host", ""}, {"/other-scheme", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString file = dir.filePath("brisolo.ver");
        // The "/here" case leaves a file under this name, which would break the check in later
        // cases that none exists.
        QFile::remove(file);
        Fetch(server.Url(c.path), file);
        if (!c.body.isEmpty()) {
            EXPECT_EQ(Contents(file), c.body);
            continue;
        }
        EXPECT_EQ(events[events.size() - 2].kind, 'E');
        EXPECT_FALSE(QFile::exists(file));
    }
    // No hit at all means a refused redirect is not even requested, rather than fetched and then
    // thrown away.
    EXPECT_EQ(other.Hits("/brisolo/brisolo.ver"), 0);
    EXPECT_EQ(server.Hits("/moved"), 1) << "only the same-server redirect arrived";
}

TEST_F(UpdateHttpTest, ComponentStaysThirtyTwoPixelsSquare) {
    QWidget owner;
    owner.resize(200, 100);
    auto* d = new Downloader(&owner);
    owner.show();
    EXPECT_EQ(d->size(), QSize(32, 32));
    // Asks for more than 32 in both directions, so width and height must each be held.
    d->resize(100, 40);
    EXPECT_EQ(d->size(), QSize(32, 32));
    // It sits outside the owner's client area: nothing of it is seen or clicked.
    EXPECT_FALSE(owner.rect().intersects(d->geometry()));
}

}  // namespace
}  // namespace brisolo
