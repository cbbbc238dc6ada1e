#pragma once

// spaCy's rule-based tokenizer: white-space split, special cases, prefix/suffix/infix rules,
// token_match and url_match, then the special-case matcher pass over the result. Every offset
// counts code points. Token texts are always slices of the input.

#include "nlp/python_regex.h"
#include "nlp/start_matcher.h"
#include "nlp/suffix_search.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nlp {

struct SpecialCaseToken {
    std::u32string orth;
    QString norm;  // null when the rule sets none
};

// The content of a serialized tokenizer (patterns in Python syntax).
struct TokenizerRules {
    std::optional<QString> prefix_search;
    std::optional<QString> suffix_search;
    std::optional<QString> infix_finditer;
    std::optional<QString> token_match;
    std::optional<QString> url_match;
    // Special cases: chunk text -> its tokens (their ORTHs concatenate to the chunk).
    std::vector<std::pair<std::u32string, std::vector<SpecialCaseToken>>> exceptions;
    bool faster_heuristics = true;
};

struct TokenSpan {
    qsizetype idx = 0;     // code points into the text
    qsizetype length = 0;  // code points
    bool whitespace = false;
    QString norm;  // set by a special case, else null

    bool operator==(const TokenSpan &) const = default;
};

class Tokenizer {
public:
    // Throws base::ValueError on a pattern that does not compile or a special case whose tokens
    // do not spell its text.
    explicit Tokenizer(const TokenizerRules &rules);

    std::vector<TokenSpan> tokenize(std::u32string_view text) const;

private:
    struct Affixes {
        std::vector<TokenSpan> prefixes;
        std::vector<TokenSpan> suffixes;  // in the order they were stripped (outermost first)
    };

    qsizetype find_prefix(std::u32string_view s) const;
    // reversed_s: s read backwards, for long texts.
    qsizetype find_suffix(std::u32string_view s, std::u32string_view reversed_s = {}) const;
    bool has_token_match(std::u32string_view s) const;
    const std::vector<SpecialCaseToken> *special(std::u32string_view s) const;

    std::vector<TokenSpan> tokenize_affixes(std::u32string_view text, bool with_specials) const;
    void tokenize_chunk(std::u32string_view text, qsizetype begin, qsizetype end,
                        bool with_specials, std::vector<TokenSpan> &out) const;
    void push_special(const std::vector<SpecialCaseToken> &tokens, qsizetype idx,
                      std::vector<TokenSpan> &out) const;
    void attach_middle(std::u32string_view text, qsizetype begin, qsizetype end, bool with_specials,
                       std::vector<TokenSpan> &out) const;
    void apply_special_cases(std::u32string_view text, std::vector<TokenSpan> &tokens) const;

    std::optional<PythonRegex> prefix_;
    std::optional<SuffixSearch> suffix_;
    std::optional<PythonRegex> infix_;
    std::optional<StartMatcher> token_match_;
    std::optional<StartMatcher> url_match_;
    std::unordered_map<std::u32string, std::vector<SpecialCaseToken>> specials_;
    std::size_t longest_special_ = 0;  // code points; no longer text is a special case
    // Special cases the matcher pass looks for: their tokens' texts without special cases.
    std::vector<std::vector<std::u32string>> match_patterns_;
    std::unordered_map<std::u32string, std::vector<std::size_t>> patterns_by_first_token_;
};

}  // namespace nlp
