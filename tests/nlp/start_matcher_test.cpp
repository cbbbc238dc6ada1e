/*
 * Checks that regrouping the alternatives of a pattern anchored at the start makes it smaller
 * without changing which texts it accepts. Small patterns are compared with the exact rewritten
 * form, using a placeholder for a long character class. The large test then takes the French
 * token_match, derives texts from the words inside it, and runs them through PythonRegex with the
 * pattern as written and through StartMatcher. The answer of PythonRegex is the reference, so no
 * list of expected matches is stored.
 */
#include "nlp/start_matcher.h"

#include "base/errors.h"
#include "base/text.h"
#include "nlp/tokenizer_file.h"
#include "nlp/utf8.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

using nlp::regroup_alternatives;

// A class long enough to be worth sharing.
const QString kClass =
    QStringLiteral("[a-z\\u00e0-\\u00ff") + QString(60, QLatin1Char('q')) + QStringLiteral("]");

// Used on both the input and the expected pattern, so the tables stay readable while the class is
// long enough for the regrouping to apply.
QString with_class(const char *pattern) {
    return QString::fromUtf8(pattern).replace(QStringLiteral("<C>"), kClass);
}

TEST(StartMatcher, RegroupsAlternativesThatEndAlike) {
    struct Case {
        const char *pattern;
        const char *regrouped;  // nullptr: left as it stands
    };
    // In the first row the heads ab-, cd and f- share the ending <C>+$ and merge at the place of
    // the first of them, while x and the alternative ending in <C>*$ stay apart. In the second,
    // ^<C>+- and the closing hyphen are common, so only la and en? remain in the group. In the
    // third, the repeated head a is kept once.
    const Case cases[] = {
        {"(?iu)(?:^ab-<C>+$)|(?:^cd<C>+$)|x|(?:^e<C>*$)|(?:^f-<C>+$)",
         "(?iu)(?:^(?:ab-|cd|f-)<C>+$)|x|(?:^e<C>*$)"},
        // Common first and last atoms of the heads are kept once.
        {"^<C>+-la-<C>+$|^<C>+-en?-<C>+$", "(?:^<C>+-(?:la|en?)-<C>+$)"},
        {"^a<C>|^b<C>|^a<C>", "(?:^(?:a|b)<C>)"},
        // Nothing worth sharing, or nothing shared.
        {"^ab|^cd", nullptr},
        {"^a<C>|^b<C>x", nullptr},
        // Constructs whose meaning depends on where they stand.
        {"^(a)<C>|^b<C>", nullptr},
        {"^(?P<n>a)<C>|^b<C>", nullptr},
        {"^(?:a)\\1<C>|^b<C>", nullptr},
        {"^a(?i:b)<C>|^b<C>", nullptr},
        {"(?x)^a<C>|^b<C>", nullptr},
        {"^a<C>|^b<C>\\", nullptr},
    };
    for (const Case &c : cases) {
        const QString pattern = with_class(c.pattern);
        // For a nullptr row the expected value is the input itself, so the pattern must come back
        // unchanged character for character.
        const QString expected = c.regrouped ? with_class(c.regrouped) : pattern;
        EXPECT_EQ(regroup_alternatives(pattern).toStdString(), expected.toStdString()) << c.pattern;
    }
}

TEST(StartMatcher, InvalidPatternRaisesItsOwnError) {
    // The group is never closed, so the constructor has to throw.
    EXPECT_THROW(nlp::StartMatcher(QStringLiteral("^(?:a")), base::ValueError);
}

// French token_match (1.45 MB, ~480 alternatives) regrouped accepts exactly the texts the
// pattern as written accepts: the words it names, with hyphens, apostrophes, case changes and
// endings from its classes, and random mixes.
TEST(StartMatcher, FrenchTokenMatchAcceptsTheSameTexts) {
    QFile file(QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/pipelines/fr_smlike/tokenizer"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const nlp::TokenizerRules rules = nlp::parse_tokenizer_rules(
        std::string_view(bytes.constData(), std::size_t(bytes.size())), file.fileName());
    // The pattern is optional in the rules, and it is dereferenced on the next line.
    ASSERT_TRUE(rules.token_match);
    const QString pattern = *rules.token_match;
    // Guards against a regrouping that does nothing, which would make the comparison below
    // trivially true. A pattern of 1,000,000 characters must come out under 50,000.
    ASSERT_LT(regroup_alternatives(pattern).size(), pattern.size() / 20);

    std::set<QString> words;
    // Captures the literal text after a ^ up to the first bracket, bar, question mark or
    // backslash, if it has two characters or more: ^abc[xy] yields "abc". The set drops duplicates
    // and keeps a sorted order, on which the seeded picks below depend.
    static const QRegularExpression named(QStringLiteral("\\^([^\\[\\](|?\\\\]{2,})"));
    for (auto it = named.globalMatch(pattern); it.hasNext();) words.insert(it.next().captured(1));
    ASSERT_GT(words.size(), 200u);
    const QStringList joints = {QStringLiteral("-"), QStringLiteral("\u2011"),
                                QStringLiteral("'"), QStringLiteral("\u2019"),
                                QStringLiteral(""),  QStringLiteral(" ")};
    // Includes endings outside the plain Latin letters. The long s, for instance, counts as a form
    // of s when Unicode text is matched without regard to case.
    const QStringList endings = {QString(),
                                 QStringLiteral("x"),
                                 QStringLiteral("ées"),
                                 QStringLiteral("-ville"),
                                 QStringLiteral("-l'eau"),
                                 QStringLiteral("1"),
                                 QStringLiteral("\u4e2d\u6587"),
                                 QStringLiteral("ΣΑΣ"),
                                 QStringLiteral("ſ"),
                                 QStringLiteral("-les-bains"),
                                 QStringLiteral("-sur-mer"),
                                 QStringLiteral("K")};
    std::vector<QString> texts;
    for (const QString &word : words)
        for (const QString &joint : joints)
            for (const QString &ending : endings) {
                // Six joints, twelve endings and two casings give 144 texts for each word, so more
                // than 200 words make over 28,800 texts.
                texts.push_back(word + joint + ending);
                texts.push_back((word + joint + ending).toUpper());
            }
    std::mt19937 rng(7);
    const QString alphabet = QStringLiteral("abeilnorsuxzéèàÉ-\u2013'\u2019 K\u212a1\u4e2d");
    for (int i = 0; i < 3000; ++i) {
        // A set has no random access, so the pick walks from the beginning; its sorted order makes
        // the seeded choice repeatable.
        const QString &word = *std::next(words.begin(), std::ptrdiff_t(rng() % words.size()));
        // About half of the random texts start with a named word and the rest with nothing; 0 to
        // 11 characters from the alphabet follow, so an empty text can occur too.
        QString text = rng() % 2 ? word : QString();
        for (int n = int(rng() % 12); n > 0; --n)
            text += alphabet[qsizetype(rng() % alphabet.size())];
        texts.push_back(text);
    }

    const nlp::PythonRegex as_written(pattern);
    const nlp::StartMatcher regrouped(pattern);
    int accepted = 0;
    for (const QString &text : texts) {
        const std::u32string chars = text.toStdU32String();
        const bool expected = as_written.match(chars).has_value();
        accepted += expected;
        // Stops at the first text on which the two disagree and prints it.
        ASSERT_EQ(regrouped.matches(chars), expected) << text.toStdString();
    }
    // Agreement says little if nearly all texts get the same answer, so more than 2,000 have to be
    // accepted and more than 2,000 refused.
    EXPECT_GT(accepted, 2000);
    EXPECT_LT(accepted, int(texts.size()) - 2000);
}

}  // namespace
