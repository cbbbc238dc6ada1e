/*
 * Splits text into tokens that point back into it by index and length, in two passes.
 * tokenize_affixes cuts at white space and hands each run to tokenize_chunk, which strips prefixes
 * and suffixes and leaves the middle to attach_middle; apply_special_cases then looks for special
 * cases across the finished tokens. The constructor runs the first pass on the special cases
 * themselves to learn which token sequences to look for, so the affix and infix rules must be
 * ready by then.
 */
#include "nlp/tokenizer.h"

#include "base/errors.h"
#include "base/text.h"

#include <algorithm>

namespace nlp {

namespace {

template <typename Regex>
std::optional<Regex> compile(const std::optional<QString> &pattern) {
    if (!pattern) return std::nullopt;
    return Regex(*pattern);
}

// A token that is just its slice of the text.
TokenSpan plain(qsizetype idx, qsizetype length) { return {idx, length, false, QString()}; }

struct SpanMatch {
    std::size_t start;
    std::size_t end;
};

}  // namespace

Tokenizer::Tokenizer(const TokenizerRules &rules)
    : prefix_(compile<PythonRegex>(rules.prefix_search)),
      suffix_(compile<SuffixSearch>(rules.suffix_search)),
      infix_(compile<PythonRegex>(rules.infix_finditer)),
      token_match_(compile<StartMatcher>(rules.token_match)),
      url_match_(compile<StartMatcher>(rules.url_match)) {
    for (const auto &[chunk, tokens] : rules.exceptions) {
        std::u32string spelled;
        // push_special advances through the text by the length of each orth, so the parts must add
        // up to the chunk, or spans would point at the wrong text.
        for (const auto &token : tokens) spelled += token.orth;
        if (spelled != chunk) {
            throw base::ValueError(
                QStringLiteral("special case \"%1\" has tokens that spell \"%2\"")
                    .arg(base::text::from_u32(chunk), base::text::from_u32(spelled)));
        }
        specials_[chunk] = tokens;
        longest_special_ = std::max(longest_special_, chunk.size());
    }
    // Special cases that affix or infix rules (or a space) would split are looked for again
    // after tokenization, as sequences of the tokens the rules make of them.
    for (const auto &[chunk, tokens] : specials_) {
        const bool needs_matcher = !rules.faster_heuristics || find_prefix(chunk) != 0 ||
                                   (infix_ && !infix_->finditer(chunk).empty()) ||
                                   find_suffix(chunk) != 0 || chunk.find(U' ') != chunk.npos;
        if (!needs_matcher) continue;
        std::vector<std::u32string> pattern;
        // Passing false keeps a special case from being returned as its own tokens: the pattern
        // must be what the rules alone make of it.
        for (const auto &span : tokenize_affixes(chunk, false)) {
            pattern.emplace_back(chunk.substr(std::size_t(span.idx), std::size_t(span.length)));
        }
        if (pattern.empty()) continue;  // an empty special case matches nothing
        // Indexed by first token, so apply_special_cases tries only patterns that can start at a
        // given token.
        patterns_by_first_token_[pattern.front()].push_back(match_patterns_.size());
        match_patterns_.push_back(std::move(pattern));
    }
}

// Only the length comes back, and callers cut it from the front of s, so the expression has to
// match at the start. An empty match counts as none.
qsizetype Tokenizer::find_prefix(std::u32string_view s) const {
    if (!prefix_) return 0;
    const auto m = prefix_->search(s);
    return m ? m->end - m->start : 0;
}

qsizetype Tokenizer::find_suffix(std::u32string_view s, std::u32string_view reversed_s) const {
    return suffix_ ? suffix_->find(s, reversed_s) : 0;
}

bool Tokenizer::has_token_match(std::u32string_view s) const {
    return token_match_ && token_match_->matches(s);
}

const std::vector<SpecialCaseToken> *Tokenizer::special(std::u32string_view s) const {
    // No special case is this long, so the lookup and the string copy it needs are skipped.
    if (s.size() > longest_special_) return nullptr;
    const auto it = specials_.find(std::u32string(s));
    return it == specials_.end() ? nullptr : &it->second;
}

std::vector<TokenSpan> Tokenizer::tokenize(std::u32string_view text) const {
    std::vector<TokenSpan> tokens = tokenize_affixes(text, true);
    apply_special_cases(text, tokens);
    return tokens;
}

std::vector<TokenSpan> Tokenizer::tokenize_affixes(std::u32string_view text,
                                                   bool with_specials) const {
    std::vector<TokenSpan> tokens;
    if (text.empty()) return tokens;
    const qsizetype length = qsizetype(text.size());
    // Runs of white space and of other characters alternate; one plain space after a word
    // becomes that word's trailing blank, any other white space is a token of its own.
    bool in_space = base::text::is_space(text[0]);
    qsizetype start = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char32_t c = text[std::size_t(i)];
        if (base::text::is_space(c) == in_space) continue;
        if (start < i) tokenize_chunk(text, start, i, with_specials, tokens);
        // In "a  b" the first blank marks "a" and is consumed, the second becomes a token, and "b"
        // follows. With a single blank, start already equals i at the next change, so no empty
        // chunk is made.
        if (c == U' ' && !tokens.empty()) {
            tokens.back().whitespace = true;
            start = i + 1;
        } else {
            start = i;
        }
        in_space = !in_space;
    }
    if (start < length) {
        tokenize_chunk(text, start, length, with_specials, tokens);
        if (!tokens.empty()) tokens.back().whitespace = text.back() == U' ' && !in_space;
    }
    return tokens;
}

void Tokenizer::push_special(const std::vector<SpecialCaseToken> &tokens, qsizetype idx,
                             std::vector<TokenSpan> &out) const {
    for (const auto &token : tokens) {
        const qsizetype length = qsizetype(token.orth.size());
        out.push_back({idx, length, false, token.norm});
        idx += length;
    }
}

// Strips affixes from both ends until nothing more comes off, token_match accepts the rest, or the
// rest is a special case. With "(" as prefix and ")" and "." as suffixes, "(hello)." loses "(" and
// "." in the first round and ")" in the second, and the third changes nothing.
void Tokenizer::tokenize_chunk(std::u32string_view text, qsizetype begin, qsizetype end,
                               bool with_specials, std::vector<TokenSpan> &out) const {
    const auto slice = [&](qsizetype b, qsizetype e) {
        return text.substr(std::size_t(b), std::size_t(e - b));
    };
    if (with_specials) {
        if (const auto *tokens = special(slice(begin, end))) {
            push_special(*tokens, begin, out);
            return;
        }
    }
    std::vector<TokenSpan> prefixes;
    std::vector<TokenSpan> suffixes;
    // The chunk read backwards, made for a long chunk only: text[b, e) is reversed[chunk_end - e,
    // chunk_end - b).
    const qsizetype chunk_end = end;
    std::u32string reversed;
    if (suffix_ && suffix_->reads_backwards(std::size_t(end - begin)))
        reversed.assign(text.rbegin() + std::ptrdiff_t(text.size() - std::size_t(end)),
                        text.rbegin() + std::ptrdiff_t(text.size() - std::size_t(begin)));
    const auto reversed_slice = [&](qsizetype b, qsizetype e) {
        return reversed.empty() ? std::u32string_view()
                                : std::u32string_view(reversed).substr(std::size_t(chunk_end - e),
                                                                       std::size_t(e - b));
    };
    qsizetype last_size = 0;
    while (begin < end && end - begin != last_size) {
        const std::u32string_view s = slice(begin, end);
        if (has_token_match(s)) break;
        if (with_specials && special(s)) break;
        // Recorded before stripping: if this round takes nothing off, the sizes are equal and the
        // loop ends.
        last_size = end - begin;
        const qsizetype pre = find_prefix(s);
        // Taking the prefix alone may expose a special case, which a suffix taken in the same
        // round would break up.
        if (pre != 0 && begin + pre < end && with_specials && special(slice(begin + pre, end))) {
            prefixes.push_back(plain(begin, pre));
            begin += pre;
            break;
        }
        // The suffix is looked for behind the prefix, so that the two cannot claim the same
        // characters.
        const qsizetype suf =
            find_suffix(s.substr(std::size_t(pre)), reversed_slice(begin + pre, end));
        if (suf != 0 && begin < end - suf && with_specials && special(slice(begin, end - suf))) {
            suffixes.push_back(plain(end - suf, suf));
            end -= suf;
            break;
        }
        if (pre != 0 && suf != 0 && pre + suf <= end - begin) {
            prefixes.push_back(plain(begin, pre));
            suffixes.push_back(plain(end - suf, suf));
            begin += pre;
            end -= suf;
        } else if (pre != 0) {
            prefixes.push_back(plain(begin, pre));
            begin += pre;
        } else if (suf != 0) {
            suffixes.push_back(plain(end - suf, suf));
            end -= suf;
        }
    }
    // Affixes were collected from the outside in. That is text order for prefixes, but suffixes
    // have to be appended backwards: "." then ")" comes out as ")" and ".". No middle is left when
    // affixes took the whole chunk.
    out.insert(out.end(), prefixes.begin(), prefixes.end());
    if (begin < end) attach_middle(text, begin, end, with_specials, out);
    out.insert(out.end(), suffixes.rbegin(), suffixes.rend());
}

void Tokenizer::attach_middle(std::u32string_view text, qsizetype begin, qsizetype end,
                              bool with_specials, std::vector<TokenSpan> &out) const {
    const std::u32string_view s = text.substr(std::size_t(begin), std::size_t(end - begin));
    if (with_specials) {
        if (const auto *tokens = special(s)) {
            push_special(*tokens, begin, out);
            return;
        }
    }
    // url_match is tried only here, after the affixes are off, while token_match also stops the
    // stripping in tokenize_chunk. A match keeps the piece whole, infixes included.
    if (has_token_match(s) || (url_match_ && url_match_->matches(s))) {
        out.push_back(plain(begin, end - begin));
        return;
    }
    const std::vector<MatchSpan> infixes = infix_ ? infix_->finditer(s) : std::vector<MatchSpan>{};
    qsizetype start = 0;
    for (const MatchSpan &m : infixes) {
        // start stays 0, so the skipped text joins the next piece: with "-" as infix, "-a-b" gives
        // "-a", "-" and "b".
        if (m.start == 0) continue;  // an infix at the very start does not split
        if (m.start != start) out.push_back(plain(begin + start, m.start - start));
        if (m.start != m.end) out.push_back(plain(begin + m.start, m.end - m.start));
        start = m.end;
    }
    if (start < end - begin) out.push_back(plain(begin + start, end - begin - start));
}

void Tokenizer::apply_special_cases(std::u32string_view text,
                                    std::vector<TokenSpan> &tokens) const {
    if (match_patterns_.empty()) return;
    const auto token_text = [&](const TokenSpan &t) {
        return text.substr(std::size_t(t.idx), std::size_t(t.length));
    };
    std::vector<SpanMatch> matches;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const auto candidates =
            patterns_by_first_token_.find(std::u32string(token_text(tokens[i])));
        if (candidates == patterns_by_first_token_.end()) continue;
        for (const std::size_t p : candidates->second) {
            const auto &pattern = match_patterns_[p];
            if (i + pattern.size() > tokens.size()) continue;
            bool equal = true;
            for (std::size_t k = 1; k < pattern.size() && equal; ++k) {
                equal = token_text(tokens[i + k]) == pattern[k];
            }
            if (equal) matches.push_back({i, i + pattern.size()});
        }
    }
    if (matches.empty()) return;

    // Longest first, then leftmost; a span whose first or last token was covered by an
    // earlier candidate is dropped.
    std::sort(matches.begin(), matches.end(), [](const SpanMatch &a, const SpanMatch &b) {
        const std::size_t la = a.end - a.start;
        const std::size_t lb = b.end - b.start;
        return la != lb ? la > lb : a.start < b.start;
    });
    std::vector<bool> seen(tokens.size(), false);
    std::vector<SpanMatch> kept;
    for (const SpanMatch &m : matches) {
        // Checking both ends is enough: earlier spans are at least as long, so none can lie
        // strictly inside this one.
        if (!seen[m.start] && !seen[m.end - 1]) kept.push_back(m);
        // Dropped spans are marked too and still block later ones: after [0,3) is kept and [2,5)
        // dropped, [4,6) is dropped as well.
        std::fill(seen.begin() + std::ptrdiff_t(m.start), seen.begin() + std::ptrdiff_t(m.end),
                  true);
    }
    // Back to text order, because the copying below walks the tokens once from left to right.
    std::sort(kept.begin(), kept.end(),
              [](const SpanMatch &a, const SpanMatch &b) { return a.start < b.start; });

    std::vector<TokenSpan> result;
    result.reserve(tokens.size());
    std::size_t i = 0;
    for (const SpanMatch &m : kept) {
        result.insert(result.end(), tokens.begin() + std::ptrdiff_t(i),
                      tokens.begin() + std::ptrdiff_t(m.start));
        const TokenSpan &first = tokens[m.start];
        const TokenSpan &last = tokens[m.end - 1];
        const auto *rule = special(
            text.substr(std::size_t(first.idx), std::size_t(last.idx + last.length - first.idx)));
        // Token texts leave out blanks, so the tokens of "a b" can match the pattern of a special
        // case "ab" that the rules split in two. If the slice with its blank is no special case,
        // the tokens stay as they are.
        if (rule == nullptr) {
            result.insert(result.end(), tokens.begin() + std::ptrdiff_t(m.start),
                          tokens.begin() + std::ptrdiff_t(m.end));
        } else {
            push_special(*rule, first.idx, result);
            // push_special sets no trailing blank, so that of the last replaced token is carried
            // over; otherwise the space after it would be lost.
            result.back().whitespace = last.whitespace;
        }
        i = m.end;
    }
    result.insert(result.end(), tokens.begin() + std::ptrdiff_t(i), tokens.end());
    tokens = std::move(result);
}

}  // namespace nlp
