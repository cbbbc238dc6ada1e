/*
 * Checks how sessions are kept on disk: the key file, the encrypted session file, and the errors
 * for damaged or unsuitable input. Most tests get a key, save a session with it, then load the
 * file again or inspect its bytes and permissions. The key file lies at one fixed place shared by
 * all tests, while session files go into a temporary folder for each test. Stored vectors, and a
 * Python interpreter where one is found, check that the format matches Python's Fernet and JSON
 * output.
 */
#include "core/anonymization/session.h"
#include "core/anonymization/session_key.h"

#include "base/errors.h"
#include "base/paths.h"
#include "crypto/fernet.h"
#include "expect_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace core {
namespace {

using base::json::Json;

QString key_path() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("session.key"));
}

// Returns void because ASSERT macros need that. A failed open ends only this helper: the failure
// is recorded, but the calling test goes on. The bytes are flushed when `file` is destroyed on
// return.
void write_file(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray read_file(const QString &path) { return base::read_file_bytes(path); }

// Tokens and plaintexts made by Python's cryptography Fernet and json.dumps
// (tools/make_session_vectors.py).
const Json &vectors() {
    // Parsed on the first call and kept, so the reference handed out stays valid for the whole
    // run.
    static const Json data = base::json::loads(
        read_file(QStringLiteral(VELMORA_FIXTURES_DIR "/core/session_vectors.json")));
    return data;
}

QByteArray vector_key() { return QByteArray::fromStdString(vectors()["key"].get<std::string>()); }

class SessionFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The key file is not in the temporary folder, so one left by an earlier test has to go.
        // Each test then starts without a key; if there was none, the removal just fails quietly.
        QFile::remove(key_path());
    }
    QString path(const char *name) const { return dir_.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir_;
};

TEST_F(SessionFileTest, KeyFileIsCreatedOnceOwnerOnly) {
    const QByteArray key = anonymization::get_or_create_session_key();
    // A Fernet key is 32 bytes in base64: ten groups of three bytes give 40 characters, and the
    // last two bytes give three more and one "=", 44 in all.
    EXPECT_EQ(key.size(), 44);
    EXPECT_TRUE(key.endsWith('='));
    EXPECT_FALSE(key.contains('\n'));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(key_path()).constData(), &status), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // The second call must read the stored key; a new one would make sessions saved earlier
    // unreadable.
    EXPECT_EQ(anonymization::get_or_create_session_key(), key);
    EXPECT_NO_THROW(crypto::Fernet{key});
    // And its folder is the program's own.
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(key_path()).path()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(SessionFileTest, SessionFilesAreOwnerOnlyAlsoWhenTheyReplaceAnother) {
    const QString file = path("s.vmsession");
    write_file(file, "an earlier file anyone could read");
    // Starts from a file that group and others can read, so a save that kept the permissions of
    // the file it replaces would fail the check for 0600.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
    anonymization::Session("S").save_encrypted(file, anonymization::get_or_create_session_key());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(SessionFileTest, KeyFileIsReturnedAsItIsAndNeverRewritten) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(key_path()).path()));
    // An empty key file is handed back as an empty key instead of being filled with a new one.
    // That key is then refused on use, and the save leaves no session file behind.
    write_file(key_path(), "");
    EXPECT_EQ(anonymization::get_or_create_session_key(), QByteArray());
    anonymization::Session session("S");
    EXPECT_THROW(
        session.save_encrypted(path("s.vmsession"), anonymization::get_or_create_session_key()),
        base::ValueError);
    EXPECT_FALSE(QFile::exists(path("s.vmsession")));
    // The session file does not exist either, yet the error is ValueError and not
    // FileNotFoundError: the key is checked before the file is opened.
    EXPECT_THROW(anonymization::Session::load_encrypted(path("s.vmsession"),
                                                        anonymization::get_or_create_session_key()),
                 base::ValueError);
    EXPECT_EQ(read_file(key_path()), QByteArray());

    // Only a missing key file leads to a new key.
    QFile::remove(key_path());
    EXPECT_EQ(anonymization::get_or_create_session_key().size(), 44);
}

TEST_F(SessionFileTest, KeyFileThatIsNoRegularFileIsRefused) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(key_path()).path()));
    ASSERT_TRUE(QFile::link("/dev/zero", key_path()));
    EXPECT_THROW(anonymization::get_or_create_session_key(),
                 base::OSError);  // read until memory ran out
    // Removes the link itself, not the device it points to.
    QFile::remove(key_path());
}

TEST_F(SessionFileTest, SaveAndLoadKeepEverything) {
    const QByteArray key = anonymization::get_or_create_session_key();
    anonymization::Session session;
    // The text holds what JSON has to escape, such as quotes, a backslash and a line break, plus a
    // character beyond 16 bits. The next two lines add a second original with the same alias and
    // an empty alias, neither of which may be merged or dropped.
    session.register_("PERSON", QString::fromUtf8("Niccolò \"N\" \\ Ü\n😀"), "A\tB");
    session.register_("PERSON", "Anna", "A\tB");
    session.register_("LOCATION", "Roma", "");
    session.save_encrypted(path("a.vmsession"), key);
    const QByteArray first = read_file(path("a.vmsession"));
    session.save_encrypted(path("b.vmsession"), key);
    EXPECT_NE(read_file(path("b.vmsession")), first);  // a fresh IV and time every save
    // The file is one bare token, with no line break at its end or inside.
    EXPECT_FALSE(first.contains('\n'));

    for (const char *name : {"a.vmsession", "b.vmsession"}) {
        const anonymization::Session back = anonymization::Session::load_encrypted(path(name), key);
        EXPECT_EQ(back.id(), session.id());
        EXPECT_EQ(back.created_at(), session.created_at());
        EXPECT_EQ(back.to_dict(), session.to_dict());
    }
}

TEST_F(SessionFileTest, DamagedFileOrOtherKeyFailsWithInvalidToken) {
    anonymization::Session("S").save_encrypted(path("s.vmsession"),
                                               anonymization::get_or_create_session_key());
    QByteArray token = read_file(path("s.vmsession"));
    // Picks a letter that surely differs from the present one. Both are valid base64, so the token
    // still decodes and it is the signature check that has to notice the change.
    token[20] = token[20] == 'A' ? 'B' : 'A';
    write_file(path("damaged.vmsession"), token);
    const QString message = test_support::error_message<base::InvalidToken>([&] {
        anonymization::Session::load_encrypted(path("damaged.vmsession"),
                                               anonymization::get_or_create_session_key());
    });
    EXPECT_FALSE(message.isEmpty());  // a box that says only "Error:" helps nobody

    QFile::remove(key_path());  // a lost key file gets a new key
    EXPECT_THROW(anonymization::Session::load_encrypted(path("s.vmsession"),
                                                        anonymization::get_or_create_session_key()),
                 base::InvalidToken);
    // With a usable key, a missing file is reported as such, unlike with the empty key above.
    EXPECT_THROW(anonymization::Session::load_encrypted(path("missing"),
                                                        anonymization::get_or_create_session_key()),
                 base::FileNotFoundError);
}

TEST_F(SessionFileTest, PlaintextThatIsNoSessionDocumentIsRefused) {
    const QByteArray key = anonymization::get_or_create_session_key();
    // The plaintexts are encrypted properly with the right key, so decryption succeeds and the
    // failure comes from reading the document.
    const crypto::Fernet fernet(key);
    struct Case {
        QByteArray plaintext;
        // True where the JSON is sound but a required field is missing, which raises KeyError;
        // otherwise ValueError is expected.
        bool key_error;
    };
    // After bad UTF-8 and text that is no JSON comes a number too large for a double, which must
    // be refused and not read as infinity. The last document lacks "created_at".
    const Case cases[] = {
        {QByteArray("{\"id\": \"\xff\"}"), false},  // not UTF-8
        {QByteArray("not json"), false},
        {QByteArray(R"({"id": 1e999999, "created_at": "2024-01-01T00:00:00"})"), false},
        {QByteArray(R"({"id": "X"})"), true},
    };
    for (const Case &c : cases) {
        write_file(path("p.vmsession"), fernet.encrypt(c.plaintext));
        if (c.key_error)
            EXPECT_THROW(anonymization::Session::load_encrypted(path("p.vmsession"), key),
                         base::KeyError);
        else
            EXPECT_THROW(anonymization::Session::load_encrypted(path("p.vmsession"), key),
                         base::ValueError);
    }
}

TEST_F(SessionFileTest, FailedSaveKeepsTheEarlierFile) {
    const QByteArray key = anonymization::get_or_create_session_key();
    anonymization::Session("OLD").save_encrypted(path("s.vmsession"), key);
    const QByteArray before = read_file(path("s.vmsession"));
    // The unusable key must be noticed before the target is touched, or the earlier session would
    // be lost.
    EXPECT_THROW(anonymization::Session("NEW").save_encrypted(path("s.vmsession"), "short key"),
                 base::ValueError);
    EXPECT_EQ(read_file(path("s.vmsession")), before);
    // A missing folder is an error; saving does not create it.
    EXPECT_THROW(
        anonymization::Session("NEW").save_encrypted(path("no/such/folder/s.vmsession"), key),
        base::OSError);
}

TEST_F(SessionFileTest, LoadsSessionsEncryptedByPython) {
    for (const Json &vector : vectors()["vectors"]) {
        const QByteArray token = QByteArray::fromStdString(vector["token"].get<std::string>());
        write_file(path("py.vmsession"), token);
        const anonymization::Session session =
            anonymization::Session::load_encrypted(path("py.vmsession"), vector_key());
        // Compares the whole document, so a field lost or changed on loading shows up, not just
        // the mappings counted below.
        EXPECT_EQ(session.to_dict(), vector["document"]);
        EXPECT_EQ(session.mapping_count(),
                  static_cast<qsizetype>(vector["document"]["mappings"].size()));
    }
}

// Python's plaintext of the session file at `token_path`, or none when no python3 with the
// cryptography package is found (the one on PATH first, then Debian's).
std::optional<QByteArray> decrypt_in_python(const QString &key_path, const QString &token_path) {
    // findExecutable gives an empty string when nothing is found, which the loop skips.
    const QStringList candidates = {QStandardPaths::findExecutable(QStringLiteral("python3")),
                                    QStringLiteral("/usr/bin/python3")};
    for (const QString &python : candidates) {
        if (python.isEmpty() || !QFileInfo(python).isExecutable()) continue;
        QProcess process;
        process.start(python, {QStringLiteral(VELMORA_SOURCE_DIR "/tools/check_session_token.py"),
                               key_path, token_path});
        // False when the program did not start or is still running after 60 seconds; the next
        // candidate is then tried, and the QProcess destructor ends a process that still runs.
        if (!process.waitForFinished(60000)) continue;
        if (process.exitCode() == 3) continue;  // no cryptography package
        // Any other exit code fails the calling test, with the script's error output as the
        // message, but the output is still returned for comparison.
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }
    return std::nullopt;
}

// The plaintext is byte for byte what Python's json.dumps writes for the document, and Python's
// Fernet decrypts the file (when Python with cryptography is on this machine).
TEST_F(SessionFileTest, SavedFilesDecryptInPythonToTheExactDocument) {
    // The script takes paths, so the key has to be in a file as well.
    write_file(path("key"), vector_key());
    bool python_checked = false;
    for (const Json &vector : vectors()["vectors"]) {
        const QByteArray expected =
            QByteArray::fromStdString(vector["plaintext"].get<std::string>());
        // The session is rebuilt from the document and saved by the C++ code, so the comparison
        // covers the order of the fields, the spacing and the escapes of the written JSON, not
        // only its content.
        const anonymization::Session session =
            anonymization::Session::from_dict(vector["document"]);
        session.save_encrypted(path("cpp.vmsession"), vector_key());
        const QByteArray token = read_file(path("cpp.vmsession"));
        // The C++ check runs for each vector whether or not Python is there.
        EXPECT_EQ(crypto::Fernet(vector_key()).decrypt(token), expected);
        if (const auto plaintext = decrypt_in_python(path("key"), path("cpp.vmsession"))) {
            EXPECT_EQ(*plaintext, expected);
            python_checked = true;
        }
    }
    // Reached after all C++ checks have run; the test is marked as skipped so that the absent
    // Python check does not pass unnoticed.
    if (!python_checked)
        GTEST_SKIP() << "python3 with the cryptography package is missing: checked in C++ only";
}

}  // namespace
}  // namespace core
