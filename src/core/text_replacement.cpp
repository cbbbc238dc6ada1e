/*
 * Replaces a list of needles in a text with a single search pass, and builds such a list from
 * mappings. The text is decoded to characters that remember their offsets, an Aho-Corasick
 * automaton finds the occurrences of all needles, and a map of taken ranges then decides which of
 * them count. Explicit spans claim their ranges first and the needles follow in list order, so a
 * needle's place in the list is its priority. The output is spliced from the original text, which
 * leaves everything outside the taken ranges as it was.
 */
#include "core/text_replacement.h"

#include "base/text.h"
#include "core/detectors/text_normalizer.h"
#include "core/document_readers/html_escape.h"

#include <QChar>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace core {

namespace {

// Names are matched with their case. An unlisted one yields nothing, and its ampersand is then
// read as an ordinary character.
std::optional<char32_t> named_reference(QStringView name) {
    if (name == u"amp") return U'&';
    if (name == u"lt") return U'<';
    if (name == u"gt") return U'>';
    if (name == u"quot") return U'"';
    if (name == u"apos") return U'\'';
    if (name == u"nbsp") return U'\u00A0';
    return std::nullopt;
}

// Takes what follows "#": "39" and "x27" both give the apostrophe.
std::optional<char32_t> numeric_reference(QStringView body) {
    const bool hex = body.startsWith(u'x') || body.startsWith(u'X');
    const QStringView digits = hex ? body.mid(1) : body;
    if (digits.isEmpty() || digits.size() > 8) return std::nullopt;
    // Only digits: the number conversion alone would also take a sign or blanks.
    for (const QChar c : digits) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool hex_letter = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!digit && !(hex && hex_letter)) return std::nullopt;
    }
    bool ok = false;
    const uint value = digits.toUInt(&ok, hex ? 16 : 10);
    // Zero, values beyond the Unicode range and surrogates are no usable characters, so such a
    // reference stays as raw text.
    if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return static_cast<char32_t>(value);
}

// The character reference starting at `at` (an ampersand): its character and its length.
std::optional<std::pair<char32_t, qsizetype>> reference_at(const QString &html, qsizetype at) {
    constexpr qsizetype kLongestBody = 10;  // "#x10FFFF" and the names above fit
    // Only the next few characters are looked at, so a text full of bare ampersands stays linear.
    const qsizetype length = QStringView(html).mid(at + 1, kLongestBody + 1).indexOf(u';');
    // The window is one unit longer than the longest body, to leave room for the semicolon.
    if (length < 0) return std::nullopt;
    const QStringView body = QStringView(html).mid(at + 1, length);
    const qsizetype semicolon = at + 1 + length;
    const std::optional<char32_t> ch =
        body.startsWith(u'#') ? numeric_reference(body.mid(1)) : named_reference(body);
    if (!ch) return std::nullopt;
    // The length covers the ampersand and the semicolon: for "&amp;" at 0 the semicolon is at 4
    // and the length is 5.
    return std::make_pair(*ch, semicolon + 1 - at);
}

// The characters of a text, less the invisible format characters, with where each starts and
// ends in `text`; in HTML a character reference is one character. `char_at_cp` (plain text
// only) gives for every code point, and the end, the index of the first character at or after
// it.
struct Decoded {
    // `chars`, `begins` and `ends` run in parallel. With an invisible character between "a" and
    // "b", `begins` is 0, 2, `ends` is 1, 3 and `char_at_cp` is 0, 1, 1, 2.
    std::vector<char32_t> chars;
    std::vector<qsizetype> begins;
    std::vector<qsizetype> ends;
    std::vector<size_t> char_at_cp;
};

Decoded decode(const QString &text, TextForm form) {
    Decoded d;
    d.chars.reserve(static_cast<size_t>(text.size()));
    d.begins.reserve(static_cast<size_t>(text.size()));
    d.ends.reserve(static_cast<size_t>(text.size()));
    if (form == TextForm::PLAIN) d.char_at_cp.reserve(static_cast<size_t>(text.size()) + 1);
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = 0;
        qsizetype length = 1;
        if (form == TextForm::HTML && text[i] == QLatin1Char('&')) {
            if (const auto reference = reference_at(text, i)) {
                c = reference->first;
                length = reference->second;
            }
        }
        // A recognised reference is longer than one unit, so a length of 1 means that none was
        // found and the text is read directly. An unpaired surrogate is kept as a character of its
        // own.
        if (length == 1) {
            const bool pair =
                text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(text[i].unicode());
            length = pair ? 2 : 1;
        }
        if (form == TextForm::PLAIN) d.char_at_cp.push_back(d.chars.size());
        // Applies to decoded references as well, so an invisible character written as a reference
        // does not break a match either.
        if (!detectors::is_invisible_format_char(c)) {
            d.chars.push_back(c);
            d.begins.push_back(i);
            d.ends.push_back(i + length);
        }
        i += length;
    }
    if (form == TextForm::PLAIN) d.char_at_cp.push_back(d.chars.size());
    return d;
}

// Drops the same characters as decode does; a needle that kept them could not match. The result
// may be empty.
std::u32string needle_chars(const QString &needle) {
    std::u32string chars = base::text::to_u32(needle);
    std::erase_if(chars, detectors::is_invisible_format_char);
    return chars;
}

// Marks count as part of a word, so a combining accent after a letter does not end it.
bool is_word_char(char32_t c) {
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// Whether the occurrence [start, end) of `needle` stands as a whole word in `chars`.
bool whole_word_at(const std::vector<char32_t> &chars, size_t start, size_t end,
                   const std::u32string &needle) {
    // An edge is tested only where the needle itself has a word character there: "Rossi" is
    // refused inside "Rossini", while a needle starting with "+" may follow a letter. The needle
    // must not be empty.
    if (is_word_char(needle.front()) && start > 0 && is_word_char(chars[start - 1])) return false;
    if (is_word_char(needle.back()) && end < chars.size() && is_word_char(chars[end]))
        return false;
    return true;
}

// Every place where each needle occurs in `chars`, overlapping ones included, by needle and
// in text order (Aho-Corasick).
class NeedleFinder {
public:
    explicit NeedleFinder(const std::vector<std::u32string> &needles) : needles_(needles.size()) {
        // Node 0 is the root, standing for "nothing matched yet".
        nodes_.emplace_back();
        for (size_t k = 0; k < needles.size(); ++k) {
            // An empty needle keeps its index but gets no node, so its list of occurrences stays
            // empty.
            if (needles[k].empty()) continue;
            int node = 0;
            for (const char32_t c : needles[k]) node = child_or_new(node, c);
            // Equal needles end at the same node, which therefore holds a list of indices.
            nodes_[node].needles.push_back(k);
        }
        // Failure links are found by walking existing edges, so the whole trie must be built
        // first.
        link_failures();
    }

    // Start offsets of each needle's occurrences, ascending.
    std::vector<std::vector<size_t>> find(const std::vector<char32_t> &chars,
                                          const std::vector<std::u32string> &needles) const {
        std::vector<std::vector<size_t>> starts(needles_);
        int node = 0;
        for (size_t i = 0; i < chars.size(); ++i) {
            node = step(node, chars[i]);
            // Several needles can end at one character. With "she" and "he" in "ushers", index 3
            // reports "she" at 3 + 1 - 3 = 1 and then "he" at 2.
            for (int out = node; out > 0; out = nodes_[out].next_output) {
                for (const size_t k : nodes_[out].needles)
                    starts[k].push_back(i + 1 - needles[k].size());
            }
        }
        return starts;
    }

private:
    struct Node {
        // The node for the longest proper suffix of this node's string that is also the start of
        // some needle.
        int failure = 0;
        int next_output = 0;  // nearest node on the failure chain that ends a needle
        std::vector<size_t> needles;
    };

    // The node fills the upper 32 bits and the character the lower 32, so two different edges
    // cannot share a key.
    static std::uint64_t key(int node, char32_t c) {
        return (static_cast<std::uint64_t>(node) << 32) | c;
    }

    int child(int node, char32_t c) const {
        const auto it = edges_.find(key(node, c));
        return it == edges_.end() ? -1 : it->second;
    }

    int child_or_new(int node, char32_t c) {
        // The new edge takes the next free node number, so that node has to be appended right away
        // when the edge was added.
        const auto [it, added] = edges_.try_emplace(key(node, c), static_cast<int>(nodes_.size()));
        if (added) {
            nodes_.emplace_back();
            children_.resize(nodes_.size());
            // `edges_` can only look up one known character; this list lets link_failures go
            // through all children of a node.
            children_[node].emplace_back(c, it->second);
        }
        return it->second;
    }

    // Falls back to ever shorter suffixes until one continues with `c`. The root stays where it is
    // when no needle starts with `c`, which ends the loop.
    int step(int node, char32_t c) const {
        for (;;) {
            const int next = child(node, c);
            if (next >= 0) return next;
            if (node == 0) return 0;
            node = nodes_[node].failure;
        }
    }

    void link_failures() {
        // With no needle to store, child_or_new has not run, yet the loop below still reads the
        // root's entry.
        children_.resize(nodes_.size());
        std::vector<int> queue = {0};
        // Breadth first: a failure link points to a shallower node, whose own links are complete
        // by the time they are needed here.
        for (size_t head = 0; head < queue.size(); ++head) {
            const int node = queue[head];
            for (const auto &[c, next] : children_[node]) {
                // Children of the root fail to the root; a step from the root would lead such a
                // node back to itself.
                nodes_[next].failure = node == 0 ? 0 : step(nodes_[node].failure, c);
                const int failure = nodes_[next].failure;
                nodes_[next].next_output =
                    nodes_[failure].needles.empty() ? nodes_[failure].next_output : failure;
                queue.push_back(next);
            }
        }
    }

    // The number of needles, empty ones included, so that results line up with the caller's list.
    size_t needles_;
    std::vector<Node> nodes_;
    std::vector<std::vector<std::pair<char32_t, int>>> children_;
    std::unordered_map<std::uint64_t, int> edges_;
};

// Replaced ranges of characters, disjoint, by (start, end); each with the stretch of the text
// it replaces.
class Blocked {
public:
    struct Range {
        // Not owned: the string must outlive the Blocked object that holds the range.
        const QString *inserted;
        qsizetype text_begin;
        qsizetype text_end;
    };

    // Only the last range starting before `end` needs a look, since ranges are disjoint and
    // earlier ones end sooner. With [2, 5) and [8, 10) taken, [5, 8) is free because 5 is not past
    // 5, while [4, 6) overlaps.
    bool overlaps(size_t start, size_t end) const {
        auto it = ranges_.lower_bound({end, 0});
        return it != ranges_.begin() && (--it)->first.second > start;
    }
    void add(size_t start, size_t end, Range range) { ranges_[{start, end}] = range; }
    const std::map<std::pair<size_t, size_t>, Range> &ranges() const { return ranges_; }

private:
    std::map<std::pair<size_t, size_t>, Range> ranges_;
};

}  // namespace

QString replace_in_order(const QString &text, const std::vector<Replacement> &replacements,
                         TextForm form, const ReplacementRules &rules) {
    // Spans are given in code points, and `char_at_cp`, which translates them, is filled for plain
    // text only.
    Q_ASSERT(rules.spans.empty() || form == TextForm::PLAIN);
    const Decoded d = decode(text, form);

    std::vector<std::u32string> needles;
    std::vector<QString> inserted;
    needles.reserve(replacements.size());
    inserted.reserve(replacements.size());
    for (const Replacement &r : replacements) {
        needles.push_back(needle_chars(r.needle));
        // Only the inserted text is escaped. Needles are compared with decoded characters and so
        // stay raw.
        inserted.push_back(form == TextForm::HTML ? document_readers::html_escape(r.replacement)
                                                  : r.replacement);
    }

    Blocked blocked;
    // Spans are entered before any needle and without an overlap test, so they win over needles
    // and must not overlap each other. Their ends are used directly as indices and must lie within
    // the text.
    if (!rules.spans.empty()) {
        const base::text::OffsetMap offsets(text);
        for (const SpanReplacement &span : rules.spans) {
            blocked.add(d.char_at_cp[span.start], d.char_at_cp[span.end],
                        {&span.replacement, offsets.to_utf16(span.start),
                         offsets.to_utf16(span.end)});
        }
    }
    const std::vector<std::vector<size_t>> starts = NeedleFinder(needles).find(d.chars, needles);
    // Taking each needle's occurrences left to right, an occurrence that overlaps one taken
    // before, of this needle or an earlier one, is passed over.
    for (size_t k = 0; k < needles.size(); ++k) {
        for (const size_t start : starts[k]) {
            const size_t end = start + needles[k].size();
            // An occurrence refused here claims no range, so a later needle may still use those
            // characters.
            if (rules.whole_words && !whole_word_at(d.chars, start, end, needles[k])) continue;
            // The replaced stretch runs from the first matched character to the last, taking in
            // invisible characters between them but not those just outside.
            if (!blocked.overlaps(start, end))
                blocked.add(start, end, {&inserted[k], d.begins[start], d.ends[end - 1]});
        }
    }
    if (blocked.ranges().empty()) return text;

    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;  // units of `text` written so far
    // The map yields ranges in text order, so one forward pass is enough. For "Ciao Rossi!" with 5
    // to 10 taken, it copies "Ciao ", adds the replacement and leaves "!" for the final copy.
    for (const auto &[chars, range] : blocked.ranges()) {
        out += QStringView(text).mid(copied, range.text_begin - copied);
        out += *range.inserted;
        copied = range.text_end;
    }
    out += QStringView(text).mid(copied);
    return out;
}

// Turns the mappings that pass the filters into needles, originals to aliases, ordered so that
// replace_in_order prefers the longer ones.
std::vector<Replacement> mapping_replacements(const std::vector<Mapping> &mappings,
                                              const QSet<QString> &excluded_originals,
                                              const QSet<QString> &excluded_categories,
                                              const std::optional<QStringList> &enabled_types) {
    std::vector<const Mapping *> ordered;
    ordered.reserve(mappings.size());
    for (const Mapping &mapping : mappings) {
        if (mapping.original.isEmpty() || excluded_originals.contains(mapping.original) ||
            excluded_categories.contains(mapping.entity_type))
            continue;
        // Without a list of enabled types all pass. "FORCED" passes even when not listed, but the
        // exclusions above still apply to it.
        if (enabled_types && !enabled_types->contains(mapping.entity_type) &&
            mapping.entity_type != QStringLiteral("FORCED"))
            continue;
        ordered.push_back(&mapping);
    }
    std::vector<Replacement> replacements;
    replacements.reserve(ordered.size());
    for (const Mapping *mapping : ordered)
        replacements.push_back({mapping->original, mapping->alias});
    // An original of several words also written without its blanks ("Giovanna<ZWSP>Ferraresi",
    // a phone number or an IBAN written compact) is the same original.
    for (const Mapping *mapping : ordered) {
        QString joined = mapping->original;
        joined.removeIf([](QChar c) { return c.isSpace(); });
        // An unchanged size means there was no blank to remove, and the needle would only repeat
        // the one already added.
        if (!joined.isEmpty() && joined.size() != mapping->original.size())
            replacements.push_back({joined, mapping->alias});
    }
    // Earlier needles win, so "Mario Rossi" (11) must come before "Rossi" (5), or the surname
    // alone would be taken first. The sort is stable: at equal length, full originals stay ahead
    // of joined forms and mappings keep their order.
    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const Replacement &a, const Replacement &b) {
                         return base::text::cp_length(a.needle) > base::text::cp_length(b.needle);
                     });
    return replacements;
}

}  // namespace core
