/*
 * Compares the tokenizer with results recorded from spaCy and checks how it behaves on extreme and
 * damaged input. Rules are read from a tokenizer file or built by hand, then texts are tokenized
 * into spans whose offsets and lengths count code points. The comparisons cover whole token rows
 * for the stress and edge texts, and lengths alone for the many punctuation runs. Other tests
 * bound the running time, feed a megabyte without blanks, and require that malformed files raise
 * the expected errors.
 */
#include "nlp/tokenizer.h"

#include "base/errors.h"
#include "base/text.h"
#include "expect_error.h"
#include "ner_fixtures.h"
#include "nlp/lexeme_attrs.h"
#include "nlp/tokenizer_file.h"
#include "nlp/utf8.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <random>

namespace {

using nlp::testing::read_json_file;

// Built at first use and ends in a slash, so callers append a file name directly.
const QString &tokenizers_dir() {
    static const QString value = QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/tokenizers/");
    return value;
}

// The norm is passed separately because a span may carry a null one, which the caller has already
// replaced by the default.
std::string describe(const std::u32string &text, const nlp::TokenSpan &t, const QString &norm) {
    const QString piece =
        base::text::from_u32(text.substr(std::size_t(t.idx), std::size_t(t.length)));
    return QStringLiteral("[%1 \"%2\" ws=%3 norm=\"%4\"]")
        .arg(t.idx)
        .arg(piece)
        .arg(t.whitespace)
        .arg(norm)
        .toStdString();
}

// Compares with spaCy's [idx, length, whitespace, norm] rows; reports the first difference
// with its neighbourhood, since later tokens are shifted by it anyway.
void expect_tokens(const nlp::Tokenizer &tokenizer, const nlohmann::json &expected,
                   const std::string &label) {
    // Supplies the norm for tokens to which the tokenizer gives none of their own.
    const nlp::LexemeAttributes attrs({}, {});
    // spaCy's offsets count code points, while a QString would count a character beyond the BMP as
    // two units, so everything is indexed in UTF-32.
    const std::u32string text =
        nlp::decode_utf8(expected.at("text").get<std::string>()).toStdU32String();
    const std::vector<nlp::TokenSpan> tokens = tokenizer.tokenize(text);
    const auto &rows = expected.at("tokens");
    // Only the common length is compared row by row; missing or surplus tokens at the end are
    // caught by the size check after the loop.
    const std::size_t n = std::min(tokens.size(), rows.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto &row = rows[i];
        const nlp::TokenSpan &t = tokens[i];
        const QString piece =
            base::text::from_u32(text.substr(std::size_t(t.idx), std::size_t(t.length)));
        // A null norm means the tokenizer set none, so the general one for the piece is used, as
        // the expected rows always hold a norm.
        const QString norm = t.norm.isNull() ? attrs.norm(piece) : t.norm;
        // Its norm stays empty because the expected norm is compared and printed on its own.
        const nlp::TokenSpan want{row[0].get<qsizetype>(), row[1].get<qsizetype>(),
                                  row[2].get<bool>(), QString()};
        const QString want_norm = nlp::decode_utf8(row[3].get<std::string>());
        if (t.idx != want.idx || t.length != want.length || t.whitespace != want.whitespace ||
            norm != want_norm) {
            ADD_FAILURE() << label << ": token " << i << " is " << describe(text, t, norm)
                          << ", spaCy has " << describe(text, want, want_norm);
            return;
        }
    }
    EXPECT_EQ(tokens.size(), rows.size()) << label;
}

TEST(Tokenizer, StressTextsMatchSpacy) {
    for (const char *lang : {"it", "en", "de", "fr", "es"}) {
        // The language code picks both sides: "it" loads the rules of it_smlike and compares them
        // on it.json.
        const auto tokenizer = nlp::load_tokenizer(
            nlp::testing::tiny_pipeline_dir(std::string(lang) + "_smlike") + "/tokenizer");
        expect_tokens(*tokenizer, read_json_file(tokenizers_dir() + lang + ".json"), lang);
    }
}

// Runs of every punctuation character the rules name (long ones are searched for suffixes
// backwards), next to letters and digits that the rules' lookbehinds read.
TEST(Tokenizer, PunctuationRunsMatchSpacy) {
    for (const char *lang : {"it", "en", "de", "fr", "es"}) {
        const QString dir = nlp::testing::tiny_pipeline_dir(std::string(lang) + "_smlike");
        const auto tokenizer = nlp::load_tokenizer(dir + "/tokenizer");
        const auto runs = read_json_file(dir + "/punct_runs.json");
        // A recipe is a text before, a repeat count and a text after. With "a", 3 and "1", the
        // unit "." gives "a...1".
        const auto &recipes = runs.at("header").at("recipes");
        int compared = 0;
        for (const auto &entry : runs.at("units")) {
            const std::u32string unit =
                nlp::decode_utf8(entry[0].get<std::string>()).toStdU32String();
            for (std::size_t r = 0; r < recipes.size(); ++r) {
                std::u32string text =
                    nlp::decode_utf8(recipes[r][0].get<std::string>()).toStdU32String();
                for (int k = 0; k < recipes[r][1].get<int>(); ++k) text += unit;
                text += nlp::decode_utf8(recipes[r][2].get<std::string>()).toStdU32String();
                std::vector<qsizetype> want;
                // The expected lengths are stored as pairs of length and count, so [1, 3] followed
                // by [2, 1] expands to 1, 1, 1, 2. The results of a unit stand in the order of the
                // recipes, which is why r indexes both.
                for (const auto &run : entry[1][r])
                    want.insert(want.end(), run[1].get<std::size_t>(), run[0].get<qsizetype>());
                std::vector<qsizetype> got;
                for (const nlp::TokenSpan &t : tokenizer->tokenize(text)) got.push_back(t.length);
                EXPECT_EQ(got, want) << lang << ": \"" << base::text::from_u32(text).toStdString()
                                     << "\"";
                ++compared;
            }
        }
        // A fixture with few or no entries would pass without testing anything, so each language
        // has to bring more than 1,000 comparisons.
        EXPECT_GT(compared, 1000) << lang;
    }
}

// A run of punctuation without blanks costs its length, not its length squared.
TEST(Tokenizer, LongPunctuationRunsTakeLinearTime) {
    for (const char *lang : {"it", "en", "de", "fr", "es"}) {
        const auto tokenizer = nlp::load_tokenizer(
            nlp::testing::tiny_pipeline_dir(std::string(lang) + "_smlike") + "/tokenizer");
        for (const std::u32string unit : {U"%", U"`", U"-."}) {
            // The fastest of three runs: the machine may be busy with other work.
            const auto seconds = [&](std::size_t length) {
                // Both lengths are even, so even the two-character unit fills them exactly.
                std::u32string text;
                while (text.size() < length) text += unit;
                // Starts far above any real time, so the first run always replaces it.
                double best = 1e9;
                for (int run = 0; run < 3; ++run) {
                    const auto start = std::chrono::steady_clock::now();
                    const auto tokens = tokenizer->tokenize(text);
                    EXPECT_FALSE(tokens.empty());
                    best = std::min(best, std::chrono::duration<double>(
                                              std::chrono::steady_clock::now() - start)
                                              .count());
                }
                return best;
            };
            // 1 << 14 is 16,384 characters. The limit of 32 times lies between linear and
            // quadratic growth, and the extra 0.05 s absorbs noise in short timings. At 0.01 s
            // here the limit is 0.37 s, where linear growth needs about 0.08 s and quadratic 0.64
            // s.
            const double small = seconds(1 << 14);
            const double large = seconds(1 << 17);  // 8 times longer
            // Linear would be 8 times slower, quadratic 64 times.
            EXPECT_LT(large, 32 * small + 0.05)
                << lang << " \"" << base::text::from_u32(unit).toStdString() << "\": " << small
                << " s, " << large << " s";
        }
    }
}

// A megabyte-long token of digits and dots backtracks once per character in the URL and
// token patterns: it needs far more of the matcher's stack than ordinary text, and still ends.
TEST(Tokenizer, AMegabyteLongTokenOfDigitsAndDotsIsTokenized) {
    // Repeats the pair up to 1,048,576 characters without a blank, so white space never divides
    // the text for the tokenizer.
    std::u32string text;
    while (text.size() < (1u << 20)) text += U"1.";
    for (const char *lang : {"it", "en", "fr"}) {
        const auto tokenizer = nlp::load_tokenizer(
            nlp::testing::tiny_pipeline_dir(std::string(lang) + "_smlike") + "/tokenizer");
        EXPECT_FALSE(tokenizer->tokenize(text).empty()) << lang;
    }
}

TEST(Tokenizer, EveryBranchMatchesSpacyOnHandMadeRules) {
    const auto tokenizer = nlp::load_tokenizer(tokenizers_dir() + "edge/tokenizer");
    // The text of each case also serves as its label, which identifies a failing case in the
    // output.
    for (const auto &c : read_json_file(tokenizers_dir() + "edge.json")) {
        expect_tokens(*tokenizer, c, c.at("text").get<std::string>());
    }
}

TEST(Tokenizer, WithoutRulesSplitsOnWhiteSpaceOnly) {
    // No patterns are set, so apart from the two special cases white space alone decides the cuts.
    // The entry with an empty key and no tokens must do no harm, and "a b" contains a blank that
    // would otherwise split it.
    nlp::TokenizerRules rules;
    rules.faster_heuristics = false;  // every special case goes to the matcher pass
    rules.exceptions.push_back({U"", {}});
    rules.exceptions.push_back({U"a b", {{U"a b", QStringLiteral("ab")}}});
    const nlp::Tokenizer tokenizer(rules);
    // The leading blank, the no-break space and the newline become tokens of their own at 0, 2 and
    // 6. "a b" covers 3 to 5 as one token with the norm "ab". No token is directly followed by an
    // ordinary blank outside itself, so each whitespace flag is false.
    EXPECT_EQ(tokenizer.tokenize(U" x\u00a0a b\n"),
              (std::vector<nlp::TokenSpan>{{0, 1, false, {}},
                                           {1, 1, false, {}},
                                           {2, 1, false, {}},
                                           {3, 3, false, QStringLiteral("ab")},
                                           {6, 1, false, {}}}));
    // An empty text must give no tokens at all, not one empty token.
    EXPECT_TRUE(tokenizer.tokenize(U"").empty());
}

// "ab" becomes a2 61 62. The length shares a byte with the marker: at 32 its bit would vanish into
// the marker and the string would read as empty.
std::string msgpack_str(const std::string &s) {
    return std::string(1, char(0xa0 | s.size())) + s;  // fixstr, s shorter than 32 bytes
}

TEST(TokenizerFile, MalformedContentIsAClearError) {
    // One token description, reused below under a key it does not spell.
    const std::string orth = std::string("\x81\x41") + msgpack_str("ab");  // {65: "ab"}
    // Each row is valid up to a single defect. The last, for example, announces two entries but
    // ends inside the first, after the header of the exceptions map.
    const struct {
        const char *what;
        std::string data;
    } cases[] = {
        {"empty file", ""},
        {"not a map", "\x91\xc0"},
        {"pattern of the wrong type", "\x81" + msgpack_str("prefix_search") + "\x05"},
        {"pattern that does not compile", "\x81" + msgpack_str("prefix_search") + msgpack_str("(")},
        {"exceptions not a map", "\x81" + msgpack_str("exceptions") + "\x90"},
        {"tokens that do not spell the key",
         "\x81" + msgpack_str("exceptions") + "\x81" + msgpack_str("abc") + "\x91" + orth},
        {"token without ORTH", "\x81" + msgpack_str("exceptions") + "\x81" + msgpack_str("ab") +
                                   "\x91\x81\x43" + msgpack_str("x")},
        {"truncated", "\x82" + msgpack_str("exceptions") + "\x81"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tokenizer"));
    for (const auto &c : cases) {
        QFile file(path);
        // The same file is used for all cases, so Truncate has to remove what a longer earlier
        // case left behind.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.data.data(), qint64(c.data.size()));
        // QFile buffers its writes; without closing, the loader could read an incomplete file and
        // report the wrong defect.
        file.close();
        const QString message =
            test_support::error_message<base::RuntimeError>([&] { nlp::load_tokenizer(path); });
        // Whatever the defect, the message must begin with the path of the file that caused it.
        EXPECT_TRUE(message.startsWith(path)) << c.what << ": " << message.toStdString();
    }
    // A file that does not exist must raise the same error type as one with bad content.
    EXPECT_THROW(nlp::load_tokenizer(tokenizers_dir() + "missing/tokenizer"), base::RuntimeError);
}

TEST(TokenizerFile, RandomAndMutatedBytesNeverCrash) {
    QFile file(tokenizers_dir() + "edge/tokenizer");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string original = file.readAll().toStdString();
    // The seed is fixed, so the 3,000 inputs are the same in each run and a failing round can be
    // repeated.
    std::mt19937 rng(1234);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string data = original;
        // The rounds take turns, 1,000 of each kind: up to 199 random bytes, the original cut
        // short, and the original with at most four bytes changed.
        if (round % 3 == 0) {
            data.resize(rng() % 200);
            for (char &c : data) c = char(rng());
        } else if (round % 3 == 1) {
            data.resize(rng() % data.size());  // truncated
        } else {
            for (int k = 0; k < 4; ++k) data[rng() % data.size()] = char(rng());
        }
        try {
            // Parsing and construction are called directly, without load_tokenizer, so ValueError
            // is accepted here beside RuntimeError. Anything else escapes and fails the test.
            const nlp::Tokenizer tokenizer(
                nlp::parse_tokenizer_rules(data, QStringLiteral("fuzz")));
            // Altered rules that were accepted must also survive use, so a text with brackets, an
            // apostrophe, a web address and a number with a unit is run through them.
            tokenizer.tokenize(U"(can't) a b https://x.y/z 10km.");
            ++accepted;
        } catch (const base::RuntimeError &) {
        } catch (const base::ValueError &) {
        }
    }
    // At least one input has to be refused; otherwise the mutations would never have reached the
    // error paths.
    EXPECT_LT(accepted, 3000);
}

}  // namespace
