#include "core/anonymization/text_replacement.h"

#include "base/text.h"
#include "core/detection/text_normalizer.h"
#include "core/documents/readers/html_escape.h"

#include <QChar>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace core::anonymization {

namespace {

std::optional<char32_t> named_reference(QStringView name) {
    if (name == u"amp") return U'&';
    if (name == u"lt") return U'<';
    if (name == u"gt") return U'>';
    if (name == u"quot") return U'"';
    if (name == u"apos") return U'\'';
    if (name == u"nbsp") return U'\u00A0';
    return std::nullopt;
}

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
    if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return static_cast<char32_t>(value);
}

// The character reference starting at `at` (an ampersand): its character and its length.
std::optional<std::pair<char32_t, qsizetype>> reference_at(const QString &html, qsizetype at) {
    constexpr qsizetype kLongestBody = 10;  // "#x10FFFF" and the names above fit
    // Only the next few characters are looked at, so a text full of bare ampersands stays linear.
    const qsizetype length = QStringView(html).mid(at + 1, kLongestBody + 1).indexOf(u';');
    if (length < 0) return std::nullopt;
    const QStringView body = QStringView(html).mid(at + 1, length);
    const qsizetype semicolon = at + 1 + length;
    const std::optional<char32_t> ch =
        body.startsWith(u'#') ? numeric_reference(body.mid(1)) : named_reference(body);
    if (!ch) return std::nullopt;
    return std::make_pair(*ch, semicolon + 1 - at);
}

// Stands between texts that no needle may join: where a tag that is no inline formatting
// (a paragraph, a line break, a cell) or one tag and the next meet. No needle holds it.
constexpr char32_t kBreak = U'\uFFFF';

// A tag of an HTML text, as units of the text: [begin, end).
struct Tag {
    qsizetype begin;
    qsizetype end;
    bool inline_formatting;
};

bool is_inline_formatting(QStringView name) {
    static const QSet<QString> names = {
        "a",    "abbr", "b",   "bdi",   "bdo", "big",  "cite",   "code",   "del",  "dfn",
        "em",   "font", "i",   "ins",   "kbd", "mark", "q",      "s",      "samp", "small",
        "span", "strike", "strong", "sub", "sup", "tt", "u", "var", "wbr"};
    return names.contains(name.toString().toLower());
}

// Finds the tags of an HTML text, left to right. A search for the end of a tag resumes where
// the last one stopped, so that a text full of '<' that close nothing stays linear.
class TagScanner {
public:
    explicit TagScanner(const QString &html) : html_(html) {}

    // The tag that starts at `at` (a '<' followed by a letter, '/', '!' or '?'), or none when
    // the '<' is text. Comments and declarations count as inline: they show nothing.
    std::optional<Tag> tag_at(qsizetype at) {
        if (at + 1 >= html_.size()) return std::nullopt;
        const QChar next = html_[at + 1];
        if (next == u'!' || next == u'?') {
            const bool comment = QStringView(html_).mid(at, 4) == u"<!--";
            const qsizetype close =
                comment ? next_of(u"-->", at + 4, comment_end_) : next_of(u">", at + 2, gt_);
            if (close < 0) return std::nullopt;
            return Tag{at, close + (comment ? 3 : 1), true};
        }
        const qsizetype name_at = at + (next == u'/' ? 2 : 1);
        if (name_at >= html_.size() || !html_[name_at].isLetter()) return std::nullopt;
        const qsizetype close = next_of(u">", name_at, gt_);
        if (close < 0) return std::nullopt;
        qsizetype name_end = name_at;
        while (name_end < close && html_[name_end].isLetterOrNumber()) ++name_end;
        return Tag{at, close + 1,
                   is_inline_formatting(QStringView(html_).mid(name_at, name_end - name_at))};
    }

private:
    static constexpr qsizetype kUnknown = -2;

    // The first `what` at or after `from`; `found` keeps the last answer, which stays right for
    // a later `from` that it does not lie before (-1: none after an earlier `from` either).
    qsizetype next_of(QStringView what, qsizetype from, qsizetype &found) const {
        if (found == kUnknown || (found >= 0 && found < from)) found = html_.indexOf(what, from);
        return found;
    }

    const QString &html_;
    qsizetype gt_ = kUnknown;
    qsizetype comment_end_ = kUnknown;
};

// The characters of a text, less the invisible format characters, with where each starts and
// ends in `text`; in HTML a character reference is one character. `char_at_cp` (plain text
// only) gives for every code point, and the end, the index of the first character at or after
// it, and `unit_at_cp` where the code point starts in `text`.
struct Decoded {
    std::vector<char32_t> chars;
    std::vector<qsizetype> begins;
    std::vector<qsizetype> ends;
    std::vector<size_t> char_at_cp;
    std::vector<qsizetype> unit_at_cp;

    void add(char32_t c, qsizetype begin, qsizetype end) {
        chars.push_back(c);
        begins.push_back(begin);
        ends.push_back(end);
    }
};

// What is searched: in HTML the text between the tags, through inline formatting, and apart
// from it the inside of each tag (attribute values), one tag never joined to the next.
// `loose` (for counting only) makes every run of blanks and breaks one blank.
struct Searched {
    Decoded content;
    Decoded in_tags;
    std::vector<Tag> tags;
};

// The character at `i` of `text` and its length in units; in HTML a reference is one.
std::pair<char32_t, qsizetype> char_at(const QString &text, qsizetype i, TextForm form) {
    if (form == TextForm::HTML && text[i] == QLatin1Char('&')) {
        if (const auto reference = reference_at(text, i)) return *reference;
    }
    const bool pair =
        text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    return {pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(text[i].unicode()),
            pair ? 2 : 1};
}

void decode_into(Decoded &d, const QString &text, qsizetype from, qsizetype to, TextForm form) {
    for (qsizetype i = from; i < to;) {
        const auto [c, length] = char_at(text, i, form);
        if (!detection::is_invisible_format_char(c)) d.add(c, i, i + length);
        i += length;
    }
}

bool is_blank(char32_t c) { return c == kBreak || QChar::isSpace(c); }

Searched decode(const QString &text, TextForm form, bool loose = false) {
    Searched s;
    Decoded &d = s.content;
    d.chars.reserve(static_cast<size_t>(text.size()));
    d.begins.reserve(static_cast<size_t>(text.size()));
    d.ends.reserve(static_cast<size_t>(text.size()));
    if (form == TextForm::PLAIN) {
        d.char_at_cp.reserve(static_cast<size_t>(text.size()) + 1);
        d.unit_at_cp.reserve(static_cast<size_t>(text.size()) + 1);
    }
    const auto add = [&d, loose](char32_t c, qsizetype begin, qsizetype end) {
        if (loose && is_blank(c)) {
            if (!d.chars.empty() && d.chars.back() == U' ') return;
            c = U' ';
        }
        d.add(c, begin, end);
    };
    TagScanner scanner(text);
    for (qsizetype i = 0; i < text.size();) {
        if (form == TextForm::HTML && text[i] == QLatin1Char('<')) {
            if (const std::optional<Tag> tag = scanner.tag_at(i)) {
                s.tags.push_back(*tag);
                if (!tag->inline_formatting) add(kBreak, tag->begin, tag->end);
                if (!loose) {
                    decode_into(s.in_tags, text, tag->begin, tag->end, form);
                    s.in_tags.add(kBreak, tag->end, tag->end);
                }
                i = tag->end;
                continue;
            }
        }
        const auto [c, length] = char_at(text, i, form);
        if (form == TextForm::PLAIN) {
            d.char_at_cp.push_back(d.chars.size());
            d.unit_at_cp.push_back(i);
        }
        if (!detection::is_invisible_format_char(c)) add(c, i, i + length);
        i += length;
    }
    if (form == TextForm::PLAIN) {
        d.char_at_cp.push_back(d.chars.size());
        d.unit_at_cp.push_back(text.size());
    }
    return s;
}

std::u32string needle_chars(const QString &needle) {
    std::u32string chars = base::text::to_u32(needle);
    std::erase_if(chars, detection::is_invisible_format_char);
    return chars;
}

bool is_word_char(char32_t c) {
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// Whether the occurrence [start, end) of `needle` stands as a whole word in `chars`.
bool whole_word_at(const std::vector<char32_t> &chars, size_t start, size_t end,
                   const std::u32string &needle) {
    if (is_word_char(needle.front()) && start > 0 && is_word_char(chars[start - 1])) return false;
    if (is_word_char(needle.back()) && end < chars.size() && is_word_char(chars[end]))
        return false;
    return true;
}

// Every place where each needle occurs in `chars`, overlapping ones included, by needle and
// in text order (Aho-Corasick). The edges of each node lie sorted in one flat array, and the
// root's edges for the common alphabets in a table, as the search runs once per character.
class NeedleFinder {
public:
    explicit NeedleFinder(const std::vector<std::u32string> &needles) : needles_(needles.size()) {
        // The trie is built level by level from the needles in sorted order: the needles below
        // a node are a run of that order, and its children the runs of their next character.
        std::vector<size_t> order;
        for (size_t k = 0; k < needles.size(); ++k) {
            if (!needles[k].empty()) order.push_back(k);
        }
        std::stable_sort(order.begin(), order.end(),
                         [&needles](size_t a, size_t b) { return needles[a] < needles[b]; });
        struct Run {
            int node;
            size_t begin;
            size_t end;
        };
        nodes_.emplace_back();
        std::vector<Run> level = {{0, 0, order.size()}};
        for (size_t depth = 0; !level.empty(); ++depth) {
            std::vector<Run> next_level;
            for (const Run &run : level) {
                Node &node = nodes_[static_cast<size_t>(run.node)];
                size_t i = run.begin;
                // A needle that ends here sorts before the longer ones it begins.
                for (; i < run.end && needles[order[i]].size() == depth; ++i)
                    node.needles.push_back(order[i]);
                node.first_edge = edge_chars_.size();
                while (i < run.end) {
                    const char32_t c = needles[order[i]][depth];
                    size_t j = i + 1;
                    while (j < run.end && needles[order[j]][depth] == c) ++j;
                    edge_chars_.push_back(c);
                    edge_targets_.push_back(static_cast<int>(nodes_.size() + next_level.size()));
                    next_level.push_back({edge_targets_.back(), i, j});
                    i = j;
                }
                node.edges_end = edge_chars_.size();
            }
            nodes_.resize(nodes_.size() + next_level.size());
            level = std::move(next_level);
        }
        root_table_.assign(kRootTable, 0);
        for (size_t e = nodes_[0].first_edge; e < nodes_[0].edges_end; ++e) {
            if (edge_chars_[e] < kRootTable) root_table_[edge_chars_[e]] = edge_targets_[e];
        }
        link_failures();
    }

    // Start offsets of each needle's occurrences, ascending.
    std::vector<std::vector<size_t>> find(const std::vector<char32_t> &chars,
                                          const std::vector<std::u32string> &needles) const {
        std::vector<std::vector<size_t>> starts(needles_);
        int node = 0;
        for (size_t i = 0; i < chars.size(); ++i) {
            node = step(node, chars[i]);
            for (int out = node; out > 0; out = nodes_[out].next_output) {
                for (const size_t k : nodes_[out].needles)
                    starts[k].push_back(i + 1 - needles[k].size());
            }
        }
        return starts;
    }

private:
    static constexpr char32_t kRootTable = 0x800;  // Latin, Greek, Cyrillic and the like

    struct Node {
        int failure = 0;
        int next_output = 0;  // nearest node on the failure chain that ends a needle
        size_t first_edge = 0;
        size_t edges_end = 0;
        std::vector<size_t> needles;
    };

    int child(int node, char32_t c) const {
        const auto edges = edge_chars_.begin();
        const auto begin = edges + static_cast<std::ptrdiff_t>(nodes_[node].first_edge);
        const auto end = edges + static_cast<std::ptrdiff_t>(nodes_[node].edges_end);
        const auto it = std::lower_bound(begin, end, c);
        return it != end && *it == c ? edge_targets_[static_cast<size_t>(it - edges)] : -1;
    }

    // The root's child for `c`, or the root itself.
    int root_step(char32_t c) const {
        if (c < kRootTable) return root_table_[c];
        const int next = child(0, c);
        return next >= 0 ? next : 0;
    }

    int step(int node, char32_t c) const {
        while (node != 0) {
            const int next = child(node, c);
            if (next >= 0) return next;
            node = nodes_[node].failure;
        }
        return root_step(c);
    }

    // Nodes are numbered level by level, so a node's failure is linked before its children's.
    void link_failures() {
        for (size_t node = 0; node < nodes_.size(); ++node) {
            for (size_t e = nodes_[node].first_edge; e < nodes_[node].edges_end; ++e) {
                const int next = edge_targets_[e];
                const int failure =
                    node == 0 ? 0 : step(nodes_[node].failure, edge_chars_[e]);
                nodes_[next].failure = failure;
                nodes_[next].next_output =
                    nodes_[failure].needles.empty() ? nodes_[failure].next_output : failure;
            }
        }
    }

    size_t needles_;
    std::vector<Node> nodes_;
    std::vector<char32_t> edge_chars_;
    std::vector<int> edge_targets_;
    std::vector<int> root_table_;
};

// Replaced ranges of characters, disjoint, by (start, end); each with the stretch of the text
// it replaces and the needle it stands for (none for a span).
class Blocked {
public:
    static constexpr size_t kSpan = SIZE_MAX;
    struct Range {
        const QString *inserted;
        qsizetype text_begin;
        qsizetype text_end;
        size_t needle;
    };

    bool overlaps(size_t start, size_t end) const {
        auto it = ranges_.lower_bound({end, 0});
        return it != ranges_.begin() && (--it)->first.second > start;
    }
    void add(size_t start, size_t end, Range range) { ranges_[{start, end}] = range; }
    const std::map<std::pair<size_t, size_t>, Range> &ranges() const { return ranges_; }

private:
    std::map<std::pair<size_t, size_t>, Range> ranges_;
};

struct Needles {
    std::vector<std::u32string> chars;
    std::vector<QString> inserted;
};

Needles needles_of(const std::vector<Replacement> &replacements, TextForm form, bool loose) {
    Needles n;
    n.chars.reserve(replacements.size());
    n.inserted.reserve(replacements.size());
    for (const Replacement &r : replacements) {
        std::u32string chars = needle_chars(r.needle);
        if (loose) {
            std::u32string collapsed;
            for (const char32_t c : chars) {
                if (!is_blank(c)) collapsed.push_back(c);
                else if (collapsed.empty() || collapsed.back() != U' ') collapsed.push_back(U' ');
            }
            chars = std::move(collapsed);
        }
        n.chars.push_back(std::move(chars));
        n.inserted.push_back(form == TextForm::HTML ? documents::readers::html_escape(r.replacement)
                                                    : r.replacement);
    }
    return n;
}

// Takes each needle's occurrences left to right; an occurrence that overlaps one taken before,
// of this needle or an earlier one (or a span), is passed over.
void take(Blocked &blocked, const Decoded &d, const Needles &n, const NeedleFinder &finder,
          bool whole_words) {
    const std::vector<std::vector<size_t>> starts = finder.find(d.chars, n.chars);
    for (size_t k = 0; k < n.chars.size(); ++k) {
        for (const size_t start : starts[k]) {
            const size_t end = start + n.chars[k].size();
            if (whole_words && !whole_word_at(d.chars, start, end, n.chars[k])) continue;
            if (!blocked.overlaps(start, end))
                blocked.add(start, end, {&n.inserted[k], d.begins[start], d.ends[end - 1], k});
        }
    }
}

std::vector<size_t> counts_of(const Blocked &blocked, size_t needles) {
    std::vector<size_t> counts(needles, 0);
    for (const auto &[chars, range] : blocked.ranges()) {
        if (range.needle != Blocked::kSpan) ++counts[range.needle];
    }
    return counts;
}

}  // namespace

QString replace_in_order(const QString &text, const std::vector<Replacement> &replacements,
                         TextForm form, const ReplacementRules &rules) {
    Q_ASSERT(rules.spans.empty() || form == TextForm::PLAIN);
    const Searched s = decode(text, form);
    const Decoded &d = s.content;
    const Needles n = needles_of(replacements, form, /*loose=*/false);
    const NeedleFinder finder(n.chars);

    Blocked blocked;
    for (const SpanReplacement &span : rules.spans) {
        blocked.add(d.char_at_cp[span.start], d.char_at_cp[span.end],
                    {&span.replacement, d.unit_at_cp[span.start], d.unit_at_cp[span.end],
                     Blocked::kSpan});
    }
    take(blocked, d, n, finder, rules.whole_words);
    Blocked in_tags;
    take(in_tags, s.in_tags, n, finder, rules.whole_words);
    if (blocked.ranges().empty() && in_tags.ranges().empty()) return text;

    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;  // units of `text` written so far
    auto tag_range = in_tags.ranges().begin();
    // Copies the text up to `to`, with the replacements found inside its tags.
    const auto copy_to = [&](qsizetype to) {
        for (; tag_range != in_tags.ranges().end() && tag_range->second.text_begin < to;
             ++tag_range) {
            const Blocked::Range &r = tag_range->second;
            if (r.text_begin < copied) continue;
            out += QStringView(text).mid(copied, r.text_begin - copied);
            out += *r.inserted;
            copied = r.text_end;
        }
        out += QStringView(text).mid(copied, to - copied);
        copied = to;
    };
    auto tag = s.tags.begin();
    for (const auto &[chars, range] : blocked.ranges()) {
        copy_to(range.text_begin);
        // The tags that a match runs across stay, and the text put in stands before the first
        // closing one: "<b>Mario</b> Rossi" and "Mario <b>Rossi</b>" become "<b>Alias</b>", and
        // the nesting of the tags is never changed.
        while (tag != s.tags.end() && tag->end <= range.text_begin) ++tag;
        bool inserted = false;
        for (; tag != s.tags.end() && tag->begin < range.text_end; ++tag) {
            if (!inserted && text[tag->begin + 1] == u'/') {
                out += *range.inserted;
                inserted = true;
            }
            copied = tag->begin;
            copy_to(tag->end);
        }
        if (!inserted) out += *range.inserted;
        copied = range.text_end;
    }
    copy_to(text.size());
    return out;
}

std::vector<size_t> needles_missed(const QString &text,
                                   const std::vector<Replacement> &replacements, TextForm form) {
    const auto count = [&](bool loose) {
        const Needles n = needles_of(replacements, form, loose);
        Blocked blocked;
        take(blocked, decode(text, form, loose).content, n, NeedleFinder(n.chars), false);
        return counts_of(blocked, n.chars.size());
    };
    const std::vector<size_t> strict = count(false);
    const std::vector<size_t> loose = count(true);
    std::vector<size_t> missed;
    for (size_t k = 0; k < replacements.size(); ++k) {
        if (loose[k] > strict[k]) missed.push_back(k);
    }
    return missed;
}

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
        if (!joined.isEmpty() && joined.size() != mapping->original.size())
            replacements.push_back({joined, mapping->alias});
    }
    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const Replacement &a, const Replacement &b) {
                         return base::text::cp_length(a.needle) > base::text::cp_length(b.needle);
                     });
    return replacements;
}

}  // namespace core::anonymization
