#pragma once

// spaCy's Matcher without a greedy filter: every (key, start, end) that one of the patterns
// matches, found as its state machine finds them (a "*" or "?" step yields the matches with
// and without the tokens it may take; the same span reached twice counts once; empty matches
// are dropped).

#include "nlp/token_pattern.h"

#include <vector>

namespace nlp {

struct MatcherPattern {
    std::vector<PatternStep> steps;
    int key = 0;
};

struct TokenMatch {
    int key = 0;
    int start = 0;
    int end = 0;  // exclusive
    auto operator<=>(const TokenMatch &) const = default;
};

// The matches, sorted by key, start and end.
std::vector<TokenMatch> find_token_matches(const std::vector<MatcherPattern> &patterns,
                                           const MatcherTokens &tokens, int token_count);

}  // namespace nlp
