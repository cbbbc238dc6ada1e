#include "config/dotenv.h"

#include "base/errors.h"
#include "base/log.h"
#include "scoped_env.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using test_support::ScopedEnv;

QString write_env_file(const QTemporaryDir &dir, const QByteArray &content) {
    const QString path = dir.filePath(QStringLiteral(".env"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

TEST(Dotenv, ParsesStatementsLikePythonDotenv) {
    struct Case {
        const char *text;
        QList<config::DotenvBinding> expected;
    };
    const Case cases[] = {
        {"A=1\n# comment\n\n  export B = two  \n", {{"A", "1"}, {"B", "two"}}},
        {"U=unquoted value # comment\nH=a#b\n", {{"U", "unquoted value"}, {"H", "a#b"}}},
        {"S='a \\n \\' b'\n", {{"S", "a \\n ' b"}}},
        {"D=\"a\\nb\\t\\\"c\\\\ \\x\"\n", {{"D", "a\nb\t\"c\\ \\x"}}},
        {"M=\"line one\nline two\"\r\nN=3", {{"M", "line one\nline two"}, {"N", "3"}}},
        {"'Q K'=v\nBARE\nE=\n", {{"Q K", "v"}, {"BARE", std::nullopt}, {"E", ""}}},
        {"=nokey\nX=\"unterminated\nY=ok\n", {{"Y", "ok"}}},
        {"Z=\"quoted\" trailing\nW=è€😀\n", {{"W", "è€😀"}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(config::parse_dotenv(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
}

TEST(Dotenv, UnparsableStatementIsReportedWithItsLine) {
    class Capture : public base::log::Handler {
    public:
        QStringList lines;

    protected:
        void write_line(const QString &line) override { lines.append(line); }
    };
    auto capture = std::make_shared<Capture>();
    capture->set_formatter(base::log::Formatter(QStringLiteral("%(levelname)s %(message)s")));
    base::log::get_logger("config.dotenv").add_handler(capture);
    config::parse_dotenv("A=1\n\nB=\"open\nC=3\n");
    EXPECT_EQ(
        capture->lines,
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
    ScopedEnv env{
        {"VT_KEEP", "from-env"},   {"VT_EMPTY", ""},           {"VT_NEW", std::nullopt},
        {"VT_REF", std::nullopt},  {"VT_DEF", std::nullopt},   {"VT_SINGLE", std::nullopt},
        {"VT_BARE", std::nullopt}, {"VT_TWICE", std::nullopt}, {"VT_UNSET", std::nullopt}};
    config::load_dotenv(path);
    EXPECT_EQ(qgetenv("VT_KEEP"), "from-env");
    EXPECT_EQ(qgetenv("VT_NEW"), "new");
    EXPECT_EQ(qgetenv("VT_REF"), "from-env/new");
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
    EXPECT_THROW(config::load_dotenv(path), base::ValueError);
    EXPECT_FALSE(qEnvironmentVariableIsSet("VT_LATIN"));
}

}  // namespace
