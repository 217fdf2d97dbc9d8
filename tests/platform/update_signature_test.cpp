#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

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

TEST(UpdateLauncher, StartsADownloadedScriptWithoutItsRunBit) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath("brupd.exe");
    const QString marker = dir.filePath("ran");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\npwd > ran\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner);
    DetachedUpdaterLauncher launcher;
    ASSERT_TRUE(launcher.StartUpdater(script.toStdString()));
    EXPECT_TRUE(QFile::permissions(script) & QFile::ExeOwner);
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(marker) && waited.elapsed() < 10000) QThread::msleep(20);
    QFile ran(marker);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly)) << "the updater did not run";
    // It runs in its own folder, where its files are.
    EXPECT_EQ(QDir(QString::fromUtf8(ran.readAll().trimmed())).canonicalPath(),
              QDir(dir.path()).canonicalPath());
    EXPECT_FALSE(launcher.StartUpdater(dir.filePath("missing").toStdString()));
}

TEST(UpdateFileOps, ReadsWithinTheBoundAndRemovesQuietly) {
    QTemporaryDir dir;
    const QString file = dir.filePath("brisolo.ver");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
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
