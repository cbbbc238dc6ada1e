#include "nlp/spanish_lemmatizer.h"

#include "base/errors.h"
#include "expect_error.h"
#include "ner_fixtures.h"
#include "nlp/strings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kFixture = QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/spanish_lemmatizer");

// Every case of tools/make_spanish_lemma_cases.py: the published pipeline's tables (cut to what
// the cases read), tokens as its tagger tags them and hand-written forms for the rarer paths
// (attached pronouns, vowel alternations, accents, numerals, sentence starts), with the whole
// list of lemmas spaCy returns.
TEST(SpanishLemmatizer, GivesSpacysLemmasForEveryCase) {
    const auto lemmatizer = nlp::SpanishLemmatizer::load(kFixture, "lemmatizer");
    const auto cases = nlp::testing::read_json_file(kFixture + QStringLiteral("/cases.json"));
    std::vector<std::string> differences;
    for (const auto &c : cases.at("cases")) {
        nlp::Token token;
        token.text = QString::fromStdString(c.at("text").get<std::string>());
        token.lower = token.text.toLower();
        token.pos = QString::fromStdString(c.at("pos").get<std::string>());
        token.morph = QString::fromStdString(c.at("morph").get<std::string>());
        token.sent_start = c.at("sent_start").get<bool>() ? 1 : -1;
        nlohmann::json ours = nlohmann::json::array();
        for (const QString &lemma : lemmatizer->lemmatize(token)) ours.push_back(lemma.toStdString());
        if (ours != c.at("lemmas"))
            differences.push_back(c.dump() + ": ours " + ours.dump());
    }
    EXPECT_EQ(differences, std::vector<std::string>{});
    EXPECT_GT(cases.at("cases").size(), 100u);
}

QByteArray str(const QByteArray &utf8) { return char(0xa0 | utf8.size()) + utf8; }

QByteArray id(const char *name) {
    const std::uint64_t v = nlp::string_id(std::string_view(name));
    QByteArray out(1, char(0xcf));
    for (int shift = 56; shift >= 0; shift -= 8) out += char((v >> shift) & 0xff);
    return out;
}

TEST(SpanishLemmatizer, RefusesTablesItCannotFollow) {
    QTemporaryDir tmp;
    QFile::copy(kFixture + QStringLiteral("/config.cfg"), tmp.filePath(QStringLiteral("config.cfg")));
    QDir(tmp.path()).mkpath(QStringLiteral("lemmatizer/lookups"));
    const auto error_with = [&](const QByteArray &lookups) {
        QFile file(tmp.filePath(QStringLiteral("lemmatizer/lookups/lookups.bin")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lookups);
        file.close();
        return test_support::error_message<base::RuntimeError>(
            [&] { nlp::SpanishLemmatizer::load(tmp.path(), "lemmatizer"); });
    };
    const QByteArray empty_tables = str("lemma_rules_groups") + "\x80" + str("lemma_index") +
                                    "\x80" + str("lemma_exc") + "\x80";
    // A regular expression where spaCy's rules are literal suffixes.
    EXPECT_TRUE(error_with("\x84" + str("lemma_rules") + "\x81" + id("accents") + "\x91\x92" +
                           str("[áà]") + str("a") + empty_tables)
                    .contains(QLatin1String("not a literal suffix")));
    // A table spaCy requires is missing.
    EXPECT_TRUE(error_with("\x83" + empty_tables).contains(QLatin1String("no lemma_rules table")));
}

}  // namespace
