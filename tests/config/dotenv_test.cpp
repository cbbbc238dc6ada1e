/*
 * Checks how .env text is parsed and how its values reach the process environment. The parser
 * tests hand text straight to parse_dotenv, while the loader tests write or pick a file, load it
 * and read the variables back. The loader tests prepare the names they use through ScopedEnv
 * before the values arrive, so whatever the loader sets is undone when the test ends. Warnings go
 * to one list shared by the whole process, so a test has to clear it before it looks at its own.
 */
#include "config/dotenv.h"

#include "base/errors.h"
#include "base/log.h"
#include "scoped_env.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using test_support::ScopedEnv;

QString write_env_file(const QTemporaryDir &dir, const QByteArray &content) {
    const QString path = dir.filePath(QStringLiteral(".env"));
    QFile file(path);
    // Without the Text flag the bytes reach the disk unchanged, which the line-end test depends
    // on. This is an EXPECT because the ASSERT macros need a function returning void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

TEST(Dotenv, ParsesStatementsLikePythonDotenv) {
    struct Case {
        const char *text;
        QList<config::DotenvBinding> expected;
    };
    // A hash starts a comment only after a blank, so a#b stays whole. BARE has no equals sign and
    // gives nullopt, while E= gives an empty string. In the last row the quoted value runs over
    // two lines, so the stray x drops both of them: B=2 is not read as a statement and parsing
    // resumes at C.
    const Case cases[] = {
        {"A=1\n# comment\n\n  export B = two  \n", {{"A", "1"}, {"B", "two"}}},
        {"U=unquoted value # comment\nH=a#b\n", {{"U", "unquoted value"}, {"H", "a#b"}}},
        {"S='a \\n \\' b'\n", {{"S", "a \\n ' b"}}},
        {"D=\"a\\nb\\t\\\"c\\\\ \\x\"\n", {{"D", "a\nb\t\"c\\ \\x"}}},
        {"M=\"line one\nline two\"\r\nN=3", {{"M", "line one\nline two"}, {"N", "3"}}},
        {"'Q K'=v\nBARE\nE=\n", {{"Q K", "v"}, {"BARE", std::nullopt}, {"E", ""}}},
        {"=nokey\nX=\"unterminated\nY=ok\n", {{"Y", "ok"}}},
        {"Z=\"quoted\" trailing\nW=è€😀\n", {{"W", "è€😀"}}},
        {"K='a\nB=2'x\nC=3\n", {{"C", "3"}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(config::parse_dotenv(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
}

// The warnings of the reader, caught by one handler for the whole process.
QStringList &dotenv_warnings() {
    class Capture : public base::log::Handler {
    public:
        QStringList lines;

    protected:
        void write_line(const QString &line) override { lines.append(line); }
    };
    // The static initialiser registers the handler once. Adding it on each call would record every
    // warning several times.
    static const std::shared_ptr<Capture> capture = [] {
        auto handler = std::make_shared<Capture>();
        handler->set_formatter(base::log::Formatter(QStringLiteral("%(levelname)s %(message)s")));
        base::log::get_logger("config.dotenv").add_handler(handler);
        return handler;
    }();
    return capture->lines;
}

TEST(Dotenv, UnparsableStatementIsReportedWithItsLine) {
    dotenv_warnings().clear();
    config::parse_dotenv("A=1\n\nB=\"open\nC=3\n");
    // The number is the line where the statement starts: A is on 1, the blank line is 2, B is on
    // 3.
    EXPECT_EQ(
        dotenv_warnings(),
        QStringList{"WARNING Impossibile interpretare l'istruzione del file .env alla riga 3"});
}

TEST(Dotenv, SetVariablesWinAndExpansionSeesThem) {
    QTemporaryDir dir;
    const QString path = write_env_file(dir,
                                        "VT_KEEP=from-file\n"
                                        "VT_NEW=new\n"
                                        "VT_REF=${VT_KEEP}/${VT_NEW}\n"
                                        "VT_DEF=${VT_UNSET:-fallback}|${VT_EMPTY:-fallback}\n"
                                        "VT_SINGLE='${VT_NEW}'\n"
                                        "VT_BARE\n"
                                        "VT_TWICE=first\nVT_TWICE=second\n");
    // VT_UNSET has to be absent and VT_EMPTY present but empty, because the expansion treats the
    // two differently.
    ScopedEnv env{
        {"VT_KEEP", "from-env"},   {"VT_EMPTY", ""},           {"VT_NEW", std::nullopt},
        {"VT_REF", std::nullopt},  {"VT_DEF", std::nullopt},   {"VT_SINGLE", std::nullopt},
        {"VT_BARE", std::nullopt}, {"VT_TWICE", std::nullopt}, {"VT_UNSET", std::nullopt}};
    config::load_dotenv(path);
    EXPECT_EQ(qgetenv("VT_KEEP"), "from-env");
    EXPECT_EQ(qgetenv("VT_NEW"), "new");
    EXPECT_EQ(qgetenv("VT_REF"), "from-env/new");
    // The default replaces only an unset variable. VT_EMPTY is set, so its half stays empty,
    // unlike the shell's own rule for ":-".
    EXPECT_EQ(qgetenv("VT_DEF"), "fallback|");
    EXPECT_EQ(qgetenv("VT_SINGLE"), "new");  // python-dotenv expands inside single quotes too
    EXPECT_FALSE(qEnvironmentVariableIsSet("VT_BARE"));
    EXPECT_EQ(qgetenv("VT_TWICE"), "second");
    EXPECT_FALSE(qEnvironmentVariableIsSet("VT_UNSET"));
}

TEST(Dotenv, MissingFileIsFineAndBrokenEncodingIsAnError) {
    QTemporaryDir dir;
    EXPECT_NO_THROW(config::load_dotenv(dir.filePath(QStringLiteral("absent.env"))));
    const QString path = write_env_file(dir, "VT_LATIN=caf\xe9\n");
    ScopedEnv env{{"VT_LATIN", std::nullopt}};
    // The byte E9 followed by a line feed is not valid UTF-8. The load fails as a whole and leaves
    // the variable unset.
    EXPECT_THROW(config::load_dotenv(path), base::ValueError);
    EXPECT_FALSE(qEnvironmentVariableIsSet("VT_LATIN"));
}

TEST(Dotenv, FileLineEndsAreReadAsLineFeeds) {
    QTemporaryDir dir;
    const QString path =
        write_env_file(dir, "VT_CRLF=\"one\r\ntwo\"\r\nVT_CR='three\rfour'\rVT_END=5\r");
    ScopedEnv env{{"VT_CRLF", std::nullopt}, {"VT_CR", std::nullopt}, {"VT_END", std::nullopt}};
    config::load_dotenv(path);
    EXPECT_EQ(qgetenv("VT_CRLF"), "one\ntwo");
    EXPECT_EQ(qgetenv("VT_CR"), "three\nfour");
    EXPECT_EQ(qgetenv("VT_END"), "5");
}

// The expected values come from python-dotenv (tools/make_dotenv_expectations.py).
TEST(Dotenv, SampleFileMatchesPythonDotenv) {
    const QString fixtures = QStringLiteral(VELMORA_FIXTURES_DIR) + "/config";
    QFile expected_file(fixtures + "/sample.env.expected.json");
    ASSERT_TRUE(expected_file.open(QIODevice::ReadOnly));
    const QJsonObject expected = QJsonDocument::fromJson(expected_file.readAll()).object();
    const QJsonObject preset = expected["environment"].toObject();
    const QJsonObject values = expected["values"].toObject();

    ScopedEnv env;
    // Names are unset first and the presets applied after, so a key found in both objects ends up
    // with its preset value. ScopedEnv restores in reverse order, which brings back the state from
    // before both steps.
    for (const QString &key : values.keys()) env.set(key.toUtf8().constData(), std::nullopt);
    for (const QString &key : preset.keys()) {
        env.set(key.toUtf8().constData(), preset[key].toString().toUtf8());
    }
    dotenv_warnings().clear();
    config::load_dotenv(fixtures + "/sample.env");
    EXPECT_EQ(dotenv_warnings().size(), 2);  // the lines python-dotenv cannot parse either
    // value() gives an empty string when the index is out of range, so a missing warning fails the
    // check instead of stopping the process.
    EXPECT_TRUE(dotenv_warnings().value(0).endsWith("riga 21"));
    EXPECT_TRUE(dotenv_warnings().value(1).endsWith("riga 22"));
    for (const QString &key : values.keys()) {
        const QJsonValue value = preset.contains(key) ? preset[key] : values[key];
        const QByteArray name = key.toUtf8();
        // A JSON null stands for a name without a value, which must not be created in the
        // environment.
        if (value.isNull()) {
            EXPECT_FALSE(qEnvironmentVariableIsSet(name.constData())) << name.constData();
        } else {
            EXPECT_EQ(qEnvironmentVariable(name.constData()), value.toString()) << name.constData();
        }
    }
}

}  // namespace
