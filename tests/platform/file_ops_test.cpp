#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/file_system.h"
#include "platform/instance_guard.h"

namespace brisolo {
namespace {

// A failed ASSERT leaves only this helper; the calling test goes on.
void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(FileOps, ExistenceTestsTellFilesFromFoldersAndHiddenFiles) {
    QTemporaryDir dir;
    const QString base = dir.path();
    Touch(base + "/deck.dia");
    Touch(base + "/.hidden.dia");
    QDir(base).mkdir("Dias");
    struct Case {
        QString path;
        bool file, path_;
    };
    // The two queries differ for hidden files and for folders: both exist as paths, but neither
    // counts as a file.
    const Case cases[] = {
        {base + "/deck.dia", true, true},
        {base + "/.hidden.dia", false, true},
        {base + "/Dias", false, true},
        {base + "/missing.dia", false, false},
        {"/no/such/drive/deck.dia", false, false},
        {"", false, false},
    };
    PosixFileSystem fs;
    for (const Case& c : cases) {
        EXPECT_EQ(fs.FileExists(c.path.toStdString()), c.file) << c.path.toStdString();
        EXPECT_EQ(fs.PathExists(c.path.toStdString()), c.path_) << c.path.toStdString();
    }
}

TEST(FileOps, MakeFolderCreatesParentsAndFailsBelowAFile) {
    QTemporaryDir dir;
    const QString base = dir.path();
    Touch(base + "/000001__Frage.jpg");
    PosixFileSystem fs;
    EXPECT_TRUE(fs.MakeFolder((base + "/a/b/c").toStdString()));
    EXPECT_TRUE(QDir(base + "/a/b/c").exists());
    // A regular file stands where a parent folder would be needed.
    EXPECT_FALSE(fs.MakeFolder((base + "/000001__Frage.jpg/sub").toStdString()));
    EXPECT_FALSE(fs.MakeFolder(""));
}

TEST(InstanceGuard, OneLivingInstancePerUserAndNoLockoutAfterACrash) {
    const QString lock =
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/brisolo.lock";
    QFile::remove(lock);
    // A run that dies without cleaning up leaves its lock file behind.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceGuard crashed;
        // Leaves without running destructors, so the guard cannot tidy up; the exit status tells
        // the parent whether Acquire worked.
        _exit(crashed.Acquire() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Without the leftover file the next Acquire would prove nothing about crashes.
    ASSERT_TRUE(QFile::exists(lock));

    // Stays alive to the end of the test, so the second guard meets a held lock, here even within
    // the same process.
    InstanceGuard first;
    EXPECT_TRUE(first.Acquire());
    InstanceGuard second;
    EXPECT_FALSE(second.Acquire());
}

// A runtime folder that takes no file must not let every start through: the lock moves to
// the data folder, and only where no folder takes it does the guard give way.
TEST(InstanceGuard, FallsBackToTheDataFolderWhenTheRuntimeFolderTakesNoFile) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString notAFolder = scratch.filePath("datei");
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString unwritable = notAFolder + "/runtime";  // below a file: nothing goes there
    const QString data = scratch.filePath("data");

    InstanceGuard first({unwritable, data});
    EXPECT_TRUE(first.Acquire());
    EXPECT_TRUE(QFile::exists(data + "/brisolo.lock"));
    InstanceGuard second({unwritable, data});
    EXPECT_FALSE(second.Acquire());

    InstanceGuard nowhere({unwritable, notAFolder + "/data"});
    EXPECT_TRUE(nowhere.Acquire()) << "no place for a lock locked the user out";
}

}  // namespace
}  // namespace brisolo
