#include "log_capture.h"
#include "ui/updater/download_update.h"
#include "ui/updater/updater_internal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <gtest/gtest.h>
#include "scratch_files.h"

using namespace ui::updater;

namespace {

// A fresh Ed25519 key pair made for the test.
struct TestKey {
    TestKey() {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &key);
        EVP_PKEY_CTX_free(context);
    }
    // The struct owns the raw key pointer, so a TestKey must not be copied: both copies would free
    // the same key.
    ~TestKey() { EVP_PKEY_free(key); }
    QByteArray public_key() const {
        // A raw Ed25519 public key is 32 bytes; size goes in as the buffer's capacity and must
        // match raw.
        size_t size = 32;
        QByteArray raw(32, '\0');
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(raw.data()), &size);
        return raw;
    }
    QByteArray sign(const QByteArray &message) const {
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        // The digest argument stays null because Ed25519 hashes internally, and the message is
        // signed in one EVP_DigestSign call, not in updates.
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
        size_t size = 64;
        QByteArray signature(64, '\0');
        EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &size,
                       reinterpret_cast<const unsigned char *>(message.constData()),
                       static_cast<size_t>(message.size()));
        EVP_MD_CTX_free(context);
        return signature;
    }
    EVP_PKEY *key = nullptr;
};

class SignatureTest : public ::testing::Test {
protected:
    void write(const QString &name, const QByteArray &bytes) {
        test_support::write_file(path(name), bytes);
    }
    QString path(const QString &name) const { return QDir(dir_.path()).filePath(name); }
    std::optional<QString> launch(const QByteArray &key) {
        return internal::launch_installer(path("setup.exe"), key,
                                          [this](const QString &program, const QStringList &args) {
                                              started_program_ = program;
                                              started_args_ = args;
                                              return true;
                                          });
    }
    QTemporaryDir dir_;
    TestKey key_;
    QString started_program_;
    QStringList started_args_;
};

TEST_F(SignatureTest, AGoodSignatureStartsTheInstallerWithItsSilentSwitches) {
    const QByteArray installer = "#!/bin/sh\necho installing\n";
    write("setup.exe", installer);
    write("setup.exe.sig", key_.sign(installer));
    EXPECT_EQ(launch(key_.public_key()), std::nullopt);
    EXPECT_EQ(started_program_, path("setup.exe"));
    EXPECT_EQ(started_args_,
              QStringList({"/VERYSILENT", "/SUPPRESSMSGBOXES", "/FORCECLOSEAPPLICATIONS"}));
    EXPECT_TRUE(QFile::permissions(path("setup.exe")) & QFile::ExeOwner);
}

TEST_F(SignatureTest, NothingStartsWithoutAValidSignature) {
    const QByteArray installer(100000, 'i');
    write("setup.exe", installer);
    // Missing signature.
    const std::optional<QString> missing = launch(key_.public_key());
    // The test stops here when there is no message, since the next line dereferences it.
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->contains("firma mancante"));
    // Tampered file.
    write("setup.exe.sig", key_.sign(installer));
    write("setup.exe", installer + "x");
    ASSERT_TRUE(launch(key_.public_key()));
    // Another signer, a truncated signature, no key built in.
    write("setup.exe", installer);
    EXPECT_TRUE(launch(TestKey().public_key()));
    EXPECT_TRUE(launch(QByteArray()));
    // One byte short of the 64 that a full signature has.
    write("setup.exe.sig", key_.sign(installer).left(63));
    EXPECT_TRUE(launch(key_.public_key()));
    // The starter callback alone sets this field, so one check covers the five refused launches
    // above.
    EXPECT_TRUE(started_program_.isEmpty());
    // Back to the good pair: the same file starts.
    write("setup.exe.sig", key_.sign(installer));
    // setup.exe was not rewritten since the three refusals before this, so they must also have
    // left the installer in place.
    EXPECT_EQ(launch(key_.public_key()), std::nullopt);
}

TEST_F(SignatureTest, TheProgramCarriesOnWhenTheLaunchFails) {
    test_support::LogCapture log("ui.updater");
    // This call has to return when the launch fails; if it ended the process, the checks below
    // would never run.
    run_installer_and_exit(path("does-not-exist.exe"));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("ERROR Impossibile avviare l'installer: "));

    // Signed with a key that is not the one built into the program.
    write("setup.exe", "payload");
    write("setup.exe.sig", key_.sign("payload"));
    // Without this the line from the first failure would be counted again below.
    log.clear();
    run_installer_and_exit(path("setup.exe"));
    EXPECT_EQ(log.lines().size(), 1);
}

}  // namespace
