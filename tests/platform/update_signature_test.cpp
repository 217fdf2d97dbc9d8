/*
 * Checks how an update is verified, stored and started. Detached Ed25519 signatures are made and
 * verified over the updater's bytes, a launcher runs such bytes from a private copy, and the file
 * operations read an updater only when folder and file belong to us alone. The launcher tests
 * start real shell scripts and look for the copies under XDG_RUNTIME_DIR, so that variable has to
 * name a usable folder. They share it, and one of them clears the copies, so they must not run
 * side by side against the same folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "platform/ed25519_signature.h"
#include "platform/file_system.h"
#include "platform/updater_process.h"
#include "update/key_text.h"

namespace brisolo {
namespace {

TEST(UpdateSignature, OnlyTheVendorsUnalteredFileVerifies) {
    const auto vendor = GenerateSigningKeyPair();
    const auto stranger = GenerateSigningKeyPair();
    ASSERT_TRUE(vendor && stranger);
    const std::string updater = "#!/bin/sh\necho neu\n";
    const auto signature = SignDetached(updater, vendor->secretKey);
    ASSERT_TRUE(signature);
    ASSERT_EQ(signature->size(), 64u);
    EXPECT_EQ(PublicKeyOf(vendor->secretKey), vendor->publicKey);

    // One bit changes and the length stays 64, so this case reaches the signature check itself and
    // cannot fail on length alone.
    std::vector<uint8_t> flipped = *signature;
    flipped[0] ^= 0x80;
    SodiumSignatureVerifier verifier;
    struct Case {
        const char* name;
        std::string data;
        std::vector<uint8_t> signature;
        std::vector<uint8_t> key;
        bool valid;
    };
    // Each refusal differs from the valid case in one input: one added space, one flipped bit, 63
    // bytes instead of 64. In the hex case 32 key bytes become text and come back; a failed decode
    // yields an empty key, which makes that case fail.
    const Case cases[] = {
        {"valid", updater, *signature, vendor->publicKey, true},
        {"key from its hex text", updater, *signature,
         DecodeKeyText(ToHex(vendor->publicKey), 32).value_or(std::vector<uint8_t>{}), true},
        {"wrong key", updater, *signature, stranger->publicKey, false},
        {"altered file", updater + " ", *signature, vendor->publicKey, false},
        {"altered signature", updater, flipped, vendor->publicKey, false},
        {"short signature", updater, std::vector<uint8_t>(signature->begin(), signature->end() - 1),
         vendor->publicKey, false},
        {"no key", updater, *signature, {}, false},
        {"empty file", "", *signature, vendor->publicKey, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(verifier.VerifyDetached(c.data, c.signature, c.key), c.valid) << c.name;
    }
}

TEST(UpdateLauncher, RunsAPrivateCopyOfTheGivenBytesInTheWorkingFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath("ran");
    // The script reports its own path, its folder and its argument count. It writes to a relative
    // name, so the marker appears in dir only if the launcher set the working folder.
    const std::string program = "#!/bin/sh\necho \"$0\" > ran\npwd >> ran\necho \"$#\" >> ran\n";
    DetachedUpdaterLauncher launcher;
    ASSERT_TRUE(launcher.StartVerifiedUpdater(program, dir.path().toStdString()));
    QElapsedTimer waited;
    waited.start();
    QStringList lines;
    // The updater runs on its own, so the test polls. The script appends line by line, and a read
    // may catch one or two lines; the loop goes on until there are three or ten seconds have
    // passed.
    while (lines.size() < 3 && waited.elapsed() < 10000) {
        QThread::msleep(20);
        QFile ran(marker);
        if (ran.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(ran.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    ASSERT_EQ(lines.size(), 3) << "the updater did not run";
    const QFileInfo copy(lines[0]);
    // The copy lies in a folder of its own inside the runtime folder, which only we may enter.
    EXPECT_EQ(QDir(copy.absolutePath() + "/..").canonicalPath(),
              QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).canonicalPath());
    struct stat folder {};
    // The mask 0777 drops the file type bits from st_mode and leaves the permissions to compare.
    ASSERT_EQ(stat(copy.absolutePath().toLocal8Bit().constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    QFile copied(copy.absoluteFilePath());
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll().toStdString(), program);
    // Both sides are resolved, since pwd may print a path with links followed.
    EXPECT_EQ(QDir(lines[1]).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(lines[2], "0") << "no arguments";
    EXPECT_FALSE(launcher.StartVerifiedUpdater("", dir.path().toStdString()));
}

TEST(UpdateLauncher, CopiesOfEarlierUpdatesAreRemovedAndNothingElse) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    DetachedUpdaterLauncher launcher;
    QTemporaryDir work;
    ASSERT_TRUE(launcher.StartVerifiedUpdater("#!/bin/sh\n", work.path().toStdString()));
    // Shares the start "brisolo-" with the copies but not "brisolo-update-", so it shows that the
    // removal goes by the longer name.
    const QString other = runtime + "/brisolo-deck-other";
    ASSERT_TRUE(QDir().mkpath(other));
    const auto copies = [&] {
        return QDir(runtime).entryList({"brisolo-update-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    };
    // Without a copy present beforehand, the check after the removal would prove nothing.
    ASSERT_FALSE(copies().isEmpty());
    RemoveUpdaterCopies();
    EXPECT_TRUE(copies().isEmpty());
    EXPECT_TRUE(QFileInfo(other).isDir());
    QDir(other).removeRecursively();
}

TEST(UpdateFileOps, UpdaterIsReadOnlyFromAFolderAndFileOfOurOwn) {
    using Status = UpdateFiles::PrivateRead::Status;
    struct Case {
        const char* name;
        std::function<void(const QString& folder, const QString& file)> prepare;
        Status status;
        bool needsRoot = false;
    };
    // An ASSERT leaves only this lambda; the test that called it goes on.
    const auto mode = [](const QString& path, mode_t m) {
        ASSERT_EQ(chmod(path.toLocal8Bit().constData(), m), 0);
    };
    // Giving a file to another user takes root, hence needsRoot. lchown changes a link itself, not
    // what it points to.
    const auto owner = [](const QString& path) {
        ASSERT_EQ(lchown(path.toLocal8Bit().constData(), 65534, 65534), 0);
    };
    const Case cases[] = {
        {"ours", [](const QString&, const QString&) {}, Status::Ok},
        {"file writable by others", [&](auto, auto f) { mode(f, 0602); }, Status::NotPrivate},
        {"file writable by the group", [&](auto, auto f) { mode(f, 0620); }, Status::NotPrivate},
        {"folder writable by others", [&](auto d, auto) { mode(d, 0777); }, Status::NotPrivate},
        {"folder writable by the group", [&](auto d, auto) { mode(d, 0770); }, Status::NotPrivate},
        {"a link to a file of ours",
         [](auto d, auto f) {
             // The real file stays in the same private folder with mode 0600, so the link is the
             // only ground for refusal.
             QFile::rename(f, d + "/real");
             QFile::link(d + "/real", f);
         },
         Status::NotPrivate},
        {"file of another user", [&](auto, auto f) { owner(f); }, Status::NotPrivate, true},
        {"folder of another user", [&](auto d, auto) { owner(d); }, Status::NotPrivate, true},
        {"missing", [](auto, auto f) { QFile::remove(f); }, Status::Missing},
        {"a folder in its place",
         [](auto, auto f) {
             QFile::remove(f);
             QDir().mkdir(f);
         },
         Status::NotPrivate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0) continue;
        QTemporaryDir dir;
        const QString folder = dir.filePath("data");
        const QString file = folder + "/brupd.exe";
        ASSERT_TRUE(QDir().mkdir(folder));
        // mkdir is subject to the umask, so the starting mode is set outright; each case then
        // spoils one thing.
        mode(folder, 0700);
        {
            // The inner block closes the file, so its bytes are on disk before the mode changes
            // and the read begins.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
        }
        mode(file, 0600);
        c.prepare(folder, file);
        const auto read = PosixFileSystem().ReadPrivate(file.toStdString(), 100);
        EXPECT_EQ(read.status, c.status);
        if (c.status == Status::Ok) {
            EXPECT_EQ(read.bytes, "#!/bin/sh\n");
            // The file has 10 bytes. A bound of 100 takes it, a bound of 5 gives Missing and no
            // shortened content.
            EXPECT_EQ(PosixFileSystem().ReadPrivate(file.toStdString(), 5).status, Status::Missing)
                << "longer than the bound";
        }
        mode(folder, 0700);  // so the temporary folder can go
    }
}

TEST(UpdateFileOps, ReadsWithinTheBoundAndRemovesQuietly) {
    QTemporaryDir dir;
    const QString file = dir.filePath("brisolo.ver");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Seven bytes, as the file is opened without text mode and keeps both line end characters.
        // A bound of 7 fits exactly; 6 gives nullopt, not the first six bytes.
        f.write("2.0.0\r\n");
    }
    PosixFileSystem files;
    EXPECT_TRUE(files.FileExists(file.toStdString()));
    EXPECT_FALSE(files.FileExists(dir.path().toStdString()));  // a folder is no file
    EXPECT_EQ(files.ReadAll(file.toStdString(), 7), std::optional<std::string>("2.0.0\r\n"));
    EXPECT_EQ(files.ReadAll(file.toStdString(), 6), std::nullopt);
    files.Remove(file.toStdString());
    EXPECT_FALSE(files.FileExists(file.toStdString()));
    files.Remove(file.toStdString());  // already gone: no failure
    EXPECT_EQ(files.ReadAll(file.toStdString(), 100), std::nullopt);
}

}  // namespace
}  // namespace brisolo
