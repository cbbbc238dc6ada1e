#pragma once

// One token pattern of spaCy's Matcher (a list of token descriptions read from msgpack), compiled
// as the Matcher compiles it: each description becomes one or more steps with a quantifier
// ("+" is one then any number, "{2,4}" two then two optional ones), and each step holds the
// tests its token must pass: plain values compared as string IDs or numbers, and the REGEX,
// FUZZY, set and comparison predicates.
//
// What spaCy refuses is refused here, with a message naming the pattern: unknown attributes,
// custom "_" attributes (no pipeline file can define them), values of the wrong type, malformed
// operators. Predicate names spaCy does not know are ignored, as spaCy ignores them.

#include "nlp/matcher_attrs.h"
#include "nlp/msgpack_reader.h"
#include "nlp/python_regex.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace nlp {

class MatcherTokens;

enum class Quantifier { One, ZeroOne, ZeroPlus, Zero };

struct TokenTest {
    enum class Kind {
        Equal, Regex, Fuzzy, In, NotIn, IsSubset, IsSuperset, Intersects,
        Eq, Ne, Ge, Le, Gt, Lt,
    };
    // How a set predicate compares: by value, by regular expression or by fuzzy match.
    enum class Flavour { Plain, Regex, Fuzzy };

    MatchAttr attr = MatchAttr::Orth;
    Kind kind = Kind::Equal;
    Flavour flavour = Flavour::Plain;
    std::uint64_t id = 0;              // Equal
    std::vector<std::uint64_t> ids;    // set predicates
    std::vector<QString> texts;        // Fuzzy (one), fuzzy sets
    std::vector<std::shared_ptr<const PythonRegex>> regexes;  // Regex (one), regex sets
    int fuzzy = -1;                    // allowed edits; -1 scales with the pattern's length
    // Comparisons: the number, or a text operand (== is then false and != true).
    long double number = 0;
    bool number_operand = true;

    bool holds(const MatcherTokens &tokens, int token) const;
};

struct PatternStep {
    Quantifier quantifier = Quantifier::One;
    std::vector<TokenTest> tests;  // all must hold
};

// Throws base::RuntimeError "<where>: <what> in <pattern as JSON>".
std::vector<PatternStep> compile_token_pattern(const msgpack::Value &pattern,
                                               const QString &where);

// Levenshtein distance on code points at most max_edits (spaCy's FUZZY rule: -1 allows
// max(2, round(0.3 * pattern length)) edits).
bool fuzzy_equal(const QString &input, const QString &pattern, int fuzzy);

}  // namespace nlp
