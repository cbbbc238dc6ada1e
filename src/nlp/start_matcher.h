#pragma once

// Whether a Python pattern matches at the start of a text (re.match(pattern, text) is not None),
// for the tokenizer's token_match and url_match, which ask nothing more.
//
// Since only the existence of a match counts, not which alternative gives it, the pattern's
// top-level alternatives may be regrouped: those that end alike share one copy of their common
// ending, (?:A X)|(?:B X) becoming (?:A|B)X, which accepts the same texts. French token_match
// repeats three character classes of thousands of code points in some 480 alternatives, and
// PCRE2 compiles each copy anew; regrouped, it keeps a handful and compiles in a few
// milliseconds instead of a third of a second. A pattern with anything whose meaning depends on
// its place (groups that capture, back-references, conditionals, inline flags past the start,
// verbose mode) is compiled as it stands.

#include "nlp/python_regex.h"

#include <QString>

#include <string_view>

namespace nlp {

// The regrouped pattern (Python syntax), or the pattern itself when it cannot be regrouped.
// Exposed for tests.
QString regroup_alternatives(const QString &python_pattern);

class StartMatcher {
public:
    // Throws base::ValueError as PythonRegex does.
    explicit StartMatcher(const QString &python_pattern);

    bool matches(std::u32string_view text) const { return regex_.match(text).has_value(); }

private:
    PythonRegex regex_;
};

}  // namespace nlp
