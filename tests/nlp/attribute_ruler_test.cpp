/*
 * Checks which token patterns AttributeRuler::load accepts and which it refuses. Each pattern
 * starts as JSON text, is wrapped in a single rule, written as msgpack into a fresh temporary
 * folder and loaded from there, so the reading of the file is exercised too. A refusal must say
 * what is wrong and where.
 */
#include "nlp/attribute_ruler.h"

#include "expect_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// A pipeline folder whose ruler holds one rule with the given pattern, written as spaCy writes
// it (msgpack).
QString ruler_with_pattern(const QTemporaryDir &tmp, const nlohmann::json &pattern) {
    // A brace list made up of string-and-value pairs becomes an object and other lists become
    // arrays, so this is an array holding one rule.
    const nlohmann::json rules = {{{"patterns", {pattern}}, {"attrs", {{"TAG", "X"}}}}};
    QDir(tmp.path()).mkpath(QStringLiteral("attribute_ruler"));
    QFile file(tmp.filePath(QStringLiteral("attribute_ruler/patterns")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    const std::vector<std::uint8_t> bytes = nlohmann::json::to_msgpack(rules);
    file.write(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    // The file is closed and flushed as the function returns, before the caller loads it.
    return tmp.path();
}

// What spaCy refuses (when the pattern is added or on the first doc) is refused at load, naming
// the pattern.
TEST(AttributeRuler, RefusesWhatSpacyRefusesNamingThePattern) {
    // The pattern is JSON text; the fragment is the part of the error message that tells this
    // refusal from the others.
    struct Case {
        const char *pattern;
        const char *fragment;
    };
    // "{3,1}" has its lower bound above the upper one, "{,}" has no bound at all, and "{0}" asks
    // for zero tokens, which leaves the pattern nothing to match.
    const Case cases[] = {
        {R"([{"_": {"is_name": true}}])", "custom attribute"},
        {R"([{"HEADX": "a"}])", "the attribute HEADX"},
        {R"([{"IS_SENT_START": {"IN": [true]}}])", "the attribute IS_SENT_START"},
        {R"([{"ORTH": 1.5}])", "not a string, a boolean"},
        {R"([{"ORTH": ["a"]}])", "not a string, a boolean"},
        {R"([{"LENGTH": -1}])", "not a string, a boolean"},
        {R"([{"ORTH": "a", "OP": "++"}])", "the operator ++"},
        {R"([{"ORTH": "a", "OP": "{3,1}"}])", "not n <= m"},
        {R"([{"ORTH": "a", "OP": "{,}"}])", "not n <= m"},
        {R"([{"ORTH": "a", "OP": "{x,2}"}])", "not numbers"},
        {R"([{"ORTH": "a", "OP": "{0}"}])", "no token left"},
        {R"([{"LENGTH": {">=": "3"}}])", "order comparison"},
        {R"([{"LOWER": {"REGEX": "(a"}}])", "invalid regular expression"},
        {R"([{"LOWER": {"REGEX": {"FUZZY": "a"}}}])", "FUZZY inside REGEX"},
        {R"([{"MORPH": {"REGEX": {"IN": ["a"]}}}])", "REGEX set on MORPH"},
        {R"([{"LOWER": {"IN": 3}}])", "without a list"},
        {R"([])", "not a non-empty list"},
        {R"(["a"])", "not a map"},
    };
    for (const Case &c : cases) {
        // A new folder for each case, so no earlier pattern file is left in it.
        QTemporaryDir tmp;
        const QString dir = ruler_with_pattern(tmp, nlohmann::json::parse(c.pattern));
        const QString message = test_support::error_message<base::RuntimeError>(
            [&] { nlp::AttributeRuler::load(dir, "attribute_ruler", QStringLiteral("en")); });
        EXPECT_TRUE(message.contains(QLatin1String(c.fragment))) << c.pattern << ": "
                                                                 << message.toStdString();
        // Rules are counted from zero and the file holds just one.
        EXPECT_TRUE(message.contains(QLatin1String("rule 0")) &&
                    message.contains(QLatin1String("in the pattern [")))
            << message.toStdString();
    }
}

// Predicates spaCy does not know are ignored (it only warns), lower-case keys are read as
// upper-case ones, and "IN" takes a string's characters as its items.
TEST(AttributeRuler, AcceptsWhatSpacyAccepts) {
    // REGEXP is an unknown predicate, unlike REGEX, and is skipped. "abc" under IN stands for a, b
    // and c, whereas the number 3 is refused above. Comparing LENGTH with a string is accepted for
    // "==" but not for ">=". An empty token {} is allowed, an empty pattern [] is not.
    for (const char *pattern :
         {R"([{"lower": {"REGEXP": "x"}}])", R"([{"orth": "a", "op": "{2,}"}])",
          R"([{"ORTH": {"IN": "abc"}}])", R"([{"LENGTH": {"==": "3"}, "TAG": {"!=": 1.5}}])",
          R"([{}, {"OP": "*"}, {"LIKE_URL": true, "LIKE_EMAIL": false, "IS_CURRENCY": false}])"}) {
        QTemporaryDir tmp;
        const QString dir = ruler_with_pattern(tmp, nlohmann::json::parse(pattern));
        // Only loading is checked here; no text is run through the ruler.
        EXPECT_NO_THROW(nlp::AttributeRuler::load(dir, "attribute_ruler", QStringLiteral("en")))
            << pattern;
    }
}

}  // namespace
