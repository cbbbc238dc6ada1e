#pragma once

// Python `re` patterns (as stored in spaCy's tokenizer files) run with PCRE2 on code points.
//
// The stored patterns use Python-only syntax: \uXXXX and \UXXXXXXXX escapes and the `u` inline
// flag. They are translated once, then compiled for 32-bit code units with UTF and Unicode
// properties, so every offset is a code-point offset. A pattern too large for one compiled
// program is split at its top-level alternation; the pieces are tried in order, which keeps
// Python's leftmost-first result.

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nlp {

// The PCRE2 spelling of a Python pattern. Throws base::ValueError on a malformed escape.
std::u32string translate_python_pattern(std::u32string_view python);

// The top-level alternatives of a pattern, each prefixed with the pattern's leading inline flag
// group (e.g. "(?i)") and joined into pieces of at most max_alternatives. A pattern without a
// top-level "|" comes back as one piece.
std::vector<std::u32string> split_top_level_alternation(std::u32string_view pattern,
                                                        std::size_t max_alternatives);

struct MatchSpan {
    qsizetype start = 0;  // code points
    qsizetype end = 0;
    bool operator==(const MatchSpan &) const = default;
};

class PythonRegex {
public:
    // max_alternatives > 0 compiles the top-level alternatives in pieces of that many from the
    // start; 0 uses one program, except for very large patterns (compiled in a few pieces side by
    // side) and patterns PCRE2 finds too large. Throws base::ValueError naming
    // the PCRE2 error and its offset.
    explicit PythonRegex(const QString &python_pattern, std::size_t max_alternatives = 0);
    ~PythonRegex();
    PythonRegex(PythonRegex &&) noexcept;
    PythonRegex &operator=(PythonRegex &&) noexcept;

    // re.search: the leftmost match anywhere in text.
    std::optional<MatchSpan> search(std::u32string_view text) const;
    // pattern.search(text, offset): the leftmost match that starts at offset or later; lookbehinds
    // see the text before offset.
    std::optional<MatchSpan> search_from(std::u32string_view text, std::size_t offset) const;
    // re.match: a match that starts at offset 0 (it need not reach the end).
    std::optional<MatchSpan> match(std::u32string_view text) const;
    // The length of the longest match that starts at offset 0 (every alternative and every
    // repetition count tried, not just the first that succeeds), or nullopt. Patterns with
    // back-references cannot be run this way (base::RuntimeError).
    std::optional<qsizetype> longest_match(std::u32string_view text) const;
    // re.finditer: successive non-overlapping matches; an empty match may follow a match
    // directly but never repeats at the same offset.
    std::vector<MatchSpan> finditer(std::u32string_view text) const;

    // Number of compiled pieces (1 unless the pattern had to be split).
    std::size_t piece_count() const;

    struct Compiled;  // one PCRE2 program

private:
    std::optional<MatchSpan> find(std::u32string_view text, std::size_t offset,
                                  unsigned options) const;
    std::vector<std::unique_ptr<Compiled>> pieces_;
};

}  // namespace nlp
