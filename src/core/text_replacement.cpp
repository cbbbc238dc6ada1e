#include "core/text_replacement.h"

#include "base/text.h"
#include "core/document_readers/html_escape.h"

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace core {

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

// The characters of a text and where each starts; in HTML a character reference is one
// character.
void decode(const QString &text, TextForm form, std::vector<char32_t> &chars,
            std::vector<qsizetype> &begins) {
    chars.reserve(static_cast<size_t>(text.size()));
    begins.reserve(static_cast<size_t>(text.size()) + 1);
    for (qsizetype i = 0; i < text.size();) {
        begins.push_back(i);
        if (form == TextForm::HTML && text[i] == QLatin1Char('&')) {
            if (const auto reference = reference_at(text, i)) {
                chars.push_back(reference->first);
                i += reference->second;
                continue;
            }
        }
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        chars.push_back(pair ? QChar::surrogateToUcs4(text[i], text[i + 1])
                             : char32_t(text[i].unicode()));
        i += pair ? 2 : 1;
    }
    begins.push_back(text.size());
}

// Every place where each needle occurs in `chars`, overlapping ones included, by needle and
// in text order (Aho-Corasick).
class NeedleFinder {
public:
    explicit NeedleFinder(const std::vector<std::u32string> &needles) : needles_(needles.size()) {
        nodes_.emplace_back();
        for (size_t k = 0; k < needles.size(); ++k) {
            if (needles[k].empty()) continue;
            int node = 0;
            for (const char32_t c : needles[k]) node = child_or_new(node, c);
            nodes_[node].needles.push_back(k);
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
    struct Node {
        int failure = 0;
        int next_output = 0;  // nearest node on the failure chain that ends a needle
        std::vector<size_t> needles;
    };

    static std::uint64_t key(int node, char32_t c) {
        return (static_cast<std::uint64_t>(node) << 32) | c;
    }

    int child(int node, char32_t c) const {
        const auto it = edges_.find(key(node, c));
        return it == edges_.end() ? -1 : it->second;
    }

    int child_or_new(int node, char32_t c) {
        const auto [it, added] = edges_.try_emplace(key(node, c), static_cast<int>(nodes_.size()));
        if (added) {
            nodes_.emplace_back();
            children_.resize(nodes_.size());
            children_[node].emplace_back(c, it->second);
        }
        return it->second;
    }

    int step(int node, char32_t c) const {
        for (;;) {
            const int next = child(node, c);
            if (next >= 0) return next;
            if (node == 0) return 0;
            node = nodes_[node].failure;
        }
    }

    void link_failures() {
        children_.resize(nodes_.size());
        std::vector<int> queue = {0};
        for (size_t head = 0; head < queue.size(); ++head) {
            const int node = queue[head];
            for (const auto &[c, next] : children_[node]) {
                nodes_[next].failure = node == 0 ? 0 : step(nodes_[node].failure, c);
                const int failure = nodes_[next].failure;
                nodes_[next].next_output =
                    nodes_[failure].needles.empty() ? nodes_[failure].next_output : failure;
                queue.push_back(next);
            }
        }
    }

    size_t needles_;
    std::vector<Node> nodes_;
    std::vector<std::vector<std::pair<char32_t, int>>> children_;
    std::unordered_map<std::uint64_t, int> edges_;
};

// Replaced ranges of characters, disjoint, by start.
class Blocked {
public:
    bool overlaps(size_t start, size_t end) const {
        auto it = ranges_.lower_bound(end);
        return it != ranges_.begin() && (--it)->second.end > start;
    }
    void add(size_t start, size_t end, const QString *inserted) {
        ranges_[start] = {end, inserted};
    }

    struct Range {
        size_t end;
        const QString *inserted;
    };
    const std::map<size_t, Range> &ranges() const { return ranges_; }

private:
    std::map<size_t, Range> ranges_;
};

}  // namespace

QString replace_in_order(const QString &text, const std::vector<Replacement> &replacements,
                         TextForm form) {
    std::vector<char32_t> chars;
    std::vector<qsizetype> begins;  // where each character starts in `text`, plus its end
    decode(text, form, chars, begins);

    std::vector<std::u32string> needles;
    std::vector<QString> inserted;
    needles.reserve(replacements.size());
    inserted.reserve(replacements.size());
    for (const Replacement &r : replacements) {
        needles.push_back(base::text::to_u32(r.needle));
        inserted.push_back(form == TextForm::HTML ? document_readers::html_escape(r.replacement)
                                                  : r.replacement);
    }

    const std::vector<std::vector<size_t>> starts = NeedleFinder(needles).find(chars, needles);
    Blocked blocked;
    // Taking each needle's occurrences left to right, an occurrence that overlaps one taken
    // before, of this needle or an earlier one, is passed over.
    for (size_t k = 0; k < needles.size(); ++k) {
        for (const size_t start : starts[k]) {
            const size_t end = start + needles[k].size();
            if (!blocked.overlaps(start, end)) blocked.add(start, end, &inserted[k]);
        }
    }
    if (blocked.ranges().empty()) return text;

    QString out;
    out.reserve(text.size());
    size_t copied = 0;  // characters of `text` written so far
    for (const auto &[start, range] : blocked.ranges()) {
        out += QStringView(text).mid(begins[copied], begins[start] - begins[copied]);
        out += *range.inserted;
        copied = range.end;
    }
    out += QStringView(text).mid(begins[copied]);
    return out;
}

}  // namespace core
