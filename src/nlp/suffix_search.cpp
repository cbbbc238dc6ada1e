#include "nlp/suffix_search.h"

#include "base/errors.h"
#include "nlp/suffix_alternatives.h"

#include <algorithm>

namespace nlp {

namespace {

// Up to this length (code points) the pattern is searched as it stands, as Python does.
constexpr std::size_t kWholeSearch = 64;

}  // namespace

SuffixSearch::SuffixSearch(const QString &python_pattern) : whole_(python_pattern) {
    const std::optional<SuffixAlternatives> parts = split_suffix_pattern(python_pattern);
    if (!parts) return;
    try {
        if (!parts->bounded.isNull()) bounded_.emplace(parts->bounded);
        if (!parts->unbounded_reversed.isNull()) unbounded_reversed_.emplace(parts->unbounded_reversed);
    } catch (const base::ValueError &) {
        // A lookahead of varying length cannot become a lookbehind: search the whole pattern.
        bounded_.reset();
        unbounded_reversed_.reset();
        return;
    }
    longest_bounded_ = parts->longest_bounded;
    split_ = true;
}

bool SuffixSearch::reads_backwards(std::size_t length) const {
    return split_ && unbounded_reversed_ && length > kWholeSearch;
}

qsizetype SuffixSearch::find(std::u32string_view text, std::u32string_view reversed_text) const {
    const auto n = qsizetype(text.size());
    if (!split_ || text.size() <= kWholeSearch ||
        (unbounded_reversed_ && reversed_text.size() != text.size())) {
        const auto m = whole_.search(text);
        return m ? m->end - m->start : 0;
    }
    qsizetype start = n;  // of the leftmost match; n: none
    if (bounded_) {
        if (const auto m = bounded_->search_from(text, std::size_t(std::max<qsizetype>(0, n - longest_bounded_))))
            start = m->start;
    }
    if (unbounded_reversed_) {
        if (const auto length = unbounded_reversed_->longest_match(reversed_text))
            start = std::min(start, n - *length);
    }
    return n - start;
}

}  // namespace nlp
