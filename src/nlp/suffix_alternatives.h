#pragma once

// A tokenizer's suffix pattern taken apart. spaCy searches the suffix pattern (alternatives that
// each end in "$") over the whole remaining token, which costs the token's length each time a
// suffix is stripped: a long run of punctuation is quadratic. Every match ends at the token's
// end, so which alternative matches does not matter, only the leftmost start: alternatives that
// take at most n code points need only be searched from n before the end, and the others (such
// as "\.\.+$") are read backwards, where the leftmost start is the longest match at the start
// of the reversed token.

#include <QString>

#include <optional>

namespace nlp {

struct SuffixAlternatives {
    QString bounded;         // the alternatives of limited length, as written; null if none
    qsizetype longest_bounded = 0;  // the most code points one of them takes
    // The other alternatives read backwards (Python syntax) and anchored at the start:
    // lookbehinds become lookaheads and the other way round. Null if none.
    QString unbounded_reversed;
};

// nullopt when some alternative does not end in "$" or uses something without a reversed form
// (back-references, conditionals, \A, \Z, inline flags past the start, possessive quantifiers).
std::optional<SuffixAlternatives> split_suffix_pattern(const QString &python_pattern);

}  // namespace nlp
