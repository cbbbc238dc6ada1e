#pragma once

// The tokenizer's suffix search (Python's suffix_search(text): the leftmost match of
// alternatives that each end in "$") at a cost that does not grow with the text's length
// beyond the suffix found; see nlp/suffix_alternatives.h. A pattern that cannot be taken apart is
// searched as it stands.

#include "nlp/python_regex.h"

#include <QString>

#include <optional>
#include <string_view>

namespace nlp {

class SuffixSearch {
public:
    // Throws base::ValueError as PythonRegex does.
    explicit SuffixSearch(const QString &python_pattern);

    // The length of the suffix of text the pattern matches, 0 for none. reversed_text: text read
    // backwards, which keeps the cost bounded on a long text (without it, the whole pattern is
    // searched).
    qsizetype find(std::u32string_view text, std::u32string_view reversed_text) const;
    // Whether find() needs reversed_text for a text of this length.
    bool reads_backwards(std::size_t length) const;

private:
    PythonRegex whole_;
    std::optional<PythonRegex> bounded_;
    qsizetype longest_bounded_ = 0;
    std::optional<PythonRegex> unbounded_reversed_;
    bool split_ = false;
};

}  // namespace nlp
