#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "platform/qt_settings_store.h"

namespace brisolo {
namespace {

// Qt fixes the settings location once per process; each test starts from no file there.
class SettingsStoreTest : public ::testing::Test {
  protected:
    // Removing the whole folder also takes away a .beschaedigt copy from an earlier test, which
    // AHealthyFileIsNotCopied would otherwise find.
    void SetUp() override { QDir(Folder()).removeRecursively(); }
    static QString Folder() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Brisolo";
    }
    static QString File() { return Folder() + "/Brisolo.conf"; }
    static void WriteFile(const QByteArray& bytes) {
        // SetUp has removed the folder, and QFile::open creates a file but no missing folders.
        QDir().mkpath(Folder());
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(SettingsStoreTest, WritesTheUsersConfigFileAndReadsItBack) {
    {
        QtSettingsStore store;
        EXPECT_EQ(store.FileName(), File());
        EXPECT_EQ(store.Read("Einstellung", "Pfad", "default"), "default");
        store.Write("Einstellung", "letzte_Datei", "Tiere mit Ä.dia");
        store.Write("Update", "Status", "stop");
    }
    QtSettingsStore again;
    EXPECT_EQ(again.Read("Einstellung", "letzte_Datei", ""), "Tiere mit Ä.dia");
    EXPECT_EQ(again.Read("Update", "Status", ""), "stop");
    QFile f(File());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("[Einstellung]"));
    EXPECT_TRUE(text.contains("[Update]"));
}

TEST_F(SettingsStoreTest, EveryWriteReachesTheFileAtOnceForTheUpdater) {
    QtSettingsStore store;
    const auto text = [this] {
        QFile f(File());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    store.Write("Update", "Status", "bereit");
    // The store is still alive here, so a flush in its destructor cannot be what put the value
    // into the file.
    EXPECT_TRUE(text().contains("Status=bereit"));
    store.WriteAll({{"Update", "Status", "stop"}, {"Neuinstall", "neu", "1"}});
    const QByteArray both = text();
    EXPECT_TRUE(both.contains("Status=stop"));
    EXPECT_TRUE(both.contains("[Neuinstall]\nneu=1"));
}

TEST_F(SettingsStoreTest, AWriteFinishedMeanwhileIsReadAtOnceAndNeverOvertakesALaterOne) {
    const auto text = [this] {
        QFile f(File());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    {
        QtSettingsStore store;
        store.WriteAllSoon({{"Update", "Status", "stop"}, {"Neuinstall", "neu", "1"}});
        // Read must give the deferred values at once, whether or not they are on disk yet. The
        // file itself is checked after the scope, when the destroyed store must have finished
        // writing.
        EXPECT_EQ(store.Read("Update", "Status", ""), "stop");
        EXPECT_EQ(store.Read("Neuinstall", "neu", ""), "1");
    }
    EXPECT_TRUE(text().contains("Status=stop"));
    EXPECT_TRUE(text().contains("neu=1"));
    {
        QtSettingsStore store;
        store.WriteAllSoon({{"Update", "Status", "stop"}});
        // Same key as the deferred write: "bereit" must be in the file when Write returns and
        // still be there after the store is gone, so the older "stop" may not land late.
        store.Write("Update", "Status", "bereit");
        EXPECT_TRUE(text().contains("Status=bereit"));
    }
    EXPECT_TRUE(text().contains("Status=bereit"));
    EXPECT_EQ(QtSettingsStore().Read("Update", "Status", ""), "bereit");
}

TEST_F(SettingsStoreTest, ADamagedFileGivesDefaultsAndIsKeptAside) {
    // The length is passed because the literal holds zero bytes; without it QByteArray would stop
    // at the first one, right after "[Einstellung".
    const QByteArray junk("\xff\xfe[Einstellung\x00\x01\x02 Farbe=\xc3(\n\x00\x00=\x80\x81", 28);
    WriteFile(junk);
    QtSettingsStore store;
    EXPECT_EQ(store.Read("Einstellung", "Farbe", "4210688"), "4210688");
    store.Write("Update", "Status", "stop");
    QFile kept(File() + ".beschaedigt");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), junk);
    QtSettingsStore again;
    EXPECT_EQ(again.Read("Update", "Status", ""), "stop");
}

TEST_F(SettingsStoreTest, AHealthyFileIsNotCopied) {
    // The comment line and the blank line belong to an intact file and must not be taken for
    // damage.
    WriteFile("[Einstellung]\nFarbe=255\n; a comment\n\n[Neuinstall]\nneu=1\n");
    QtSettingsStore store;
    EXPECT_EQ(store.Read("Einstellung", "Farbe", ""), "255");
    EXPECT_FALSE(QFile::exists(File() + ".beschaedigt"));
}

// A configuration folder on a drive that is full or read-only takes none of the run's settings:
// the store says why, in German, for the message at the close. Each case runs in a child with
// a mount namespace of its own, the configuration folder a small tmpfs.
TEST(SettingsStoreOnADrive, AWriteThatDidNotReachTheFileSaysWhy) {
    struct Case {
        const char* name;
        unsigned long flags;
        bool fill;
        const char* problem;
    };
    const Case cases[] = {
        {"writable", 0, false, ""},
        {"full", 0, true, "das Laufwerk ist voll"},
        {"read-only", MS_RDONLY, false, "das Laufwerk ist schreibgeschützt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir disk;
        ASSERT_TRUE(disk.isValid());
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            const QByteArray path = QFile::encodeName(disk.path());
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("brisolo-test", path.constData(), "tmpfs", c.flags, "size=256k") != 0)
                ::_exit(77);
            if (c.fill) {
                std::ofstream filler(path.toStdString() + "/voll", std::ios::binary);
                const std::string block(4096, 'x');
                while (filler.write(block.data(), block.size()) && filler.flush()) {
                }
            }
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, disk.path());
            std::string problem;
            {
                QtSettingsStore store;
                store.Write("Einstellung", "Pfad", "/home/u/Saetze/");
                problem = store.WriteProblem();
            }
            const bool sent = ::write(pipeEnds[1], problem.data(), problem.size()) ==
                              static_cast<ssize_t>(problem.size());
            ::_exit(sent ? 0 : 1);
        }
        ::close(pipeEnds[1]);
        std::string problem;
        char buffer[256];
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            problem.append(buffer, n);
        ::close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace for a small tmpfs here";
        ASSERT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(problem, c.problem);
    }
}

}  // namespace
}  // namespace brisolo
