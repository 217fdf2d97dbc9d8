/*
 * Checks QtSettingsStore against the real settings file, comparing the file's raw bytes with what
 * Read returns. SetUp empties the folder before a test, so a key is missing until the test writes
 * it or WriteFile plants a file. The tests cover immediate writes, deferred writes, a damaged file
 * and an intact one, and several open a second store to read back what the first one left.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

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

}  // namespace
}  // namespace brisolo
