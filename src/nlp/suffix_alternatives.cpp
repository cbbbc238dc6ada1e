/*
 * Parses a suffix pattern by recursive descent and sorts its top-level alternatives by whether
 * their match length has a limit. Limited ones are kept as written; the others are rebuilt to
 * match the text read backwards. One cursor, pos_, runs through the pattern: sequence() collects
 * items, each from atom() and quantifier(), and group() calls sequence() again for its branches. A
 * false from any of these steps gives up the whole split, so nothing has to backtrack.
 */
#include "nlp/suffix_alternatives.h"

#include <algorithm>
#include <string>
#include <vector>

namespace nlp {

namespace {

constexpr std::size_t kUnbounded = std::size_t(-1);

// Keeps kUnbounded sticky: plain addition would wrap round, and kUnbounded + 1 would come out as
// 0.
std::size_t add_lengths(std::size_t a, std::size_t b) {
    return a == kUnbounded || b == kUnbounded ? kUnbounded : a + b;
}

std::size_t sequence_length(const auto &items) {
    std::size_t total = 0;
    for (const auto &item : items) total = add_lengths(total, item.max_length);
    return total;
}

class Reverser {
public:
    explicit Reverser(std::u32string p) : p_(std::move(p)) {}

    std::optional<SuffixAlternatives> top_level() {
        std::u32string flags;
        // A leading inline flag group, e.g. "(?i)", applies to the whole pattern.
        if (p_.compare(0, 2, U"(?") == 0 && p_.size() > 2 && std::isalpha(int(p_[2]))) {
            const std::size_t close = p_.find(U')');
            if (close == std::u32string::npos) return std::nullopt;
            flags = p_.substr(0, close + 1);
            pos_ = close + 1;
        }
        std::u32string bounded;
        std::u32string unbounded;
        SuffixAlternatives out;
        for (;;) {
            const std::size_t begin = pos_;
            std::vector<Item> items;
            if (!sequence(items)) return std::nullopt;
            // Each alternative must end in a bare "$".
            if (items.empty() || !items.back().end_anchor) return std::nullopt;
            const std::u32string source = p_.substr(begin, pos_ - begin);
            // The closing "$" is dropped because its reversed form, "^", is put in front by hand:
            // "\.\.+$" becomes "^\.+\.". A bounded alternative keeps its "$" through source, so
            // "ab?c$" is stored whole with length 3.
            items.pop_back();
            const std::size_t length = sequence_length(items);
            if (length == kUnbounded) {
                unbounded += (unbounded.empty() ? U"" : U"|") + (U"^" + reversed(items));
            } else {
                bounded += (bounded.empty() ? U"" : U"|") + source;
                out.longest_bounded = std::max(out.longest_bounded, qsizetype(length));
            }
            if (pos_ == p_.size()) break;
            // sequence() also stops at ")", which at this level closes nothing.
            if (p_[pos_] != U'|') return std::nullopt;
            ++pos_;
        }
        // A part without alternatives stays a null string, which tells SuffixSearch to compile
        // nothing for it.
        if (!bounded.empty()) out.bounded = QString::fromStdU32String(flags + bounded);
        if (!unbounded.empty())
            out.unbounded_reversed = QString::fromStdU32String(flags + unbounded);
        return out;
    }

private:
    struct Item {
        std::u32string text;  // already reversed inside
        bool end_anchor = false;  // a "$" of the pattern
        std::size_t max_length = 0;  // code points; kUnbounded for no limit
    };

    // Turns only the order of the items round, since each text is already reversed inside and has
    // its quantifier after its atom: "ab+c" gives "cb+a".
    static std::u32string reversed(const std::vector<Item> &items) {
        std::u32string out;
        for (auto it = items.rbegin(); it != items.rend(); ++it) out += it->text;
        return out;
    }

    // Items up to an unnested "|" or ")" (not consumed) or the end.
    bool sequence(std::vector<Item> &items) {
        while (pos_ < p_.size() && p_[pos_] != U'|' && p_[pos_] != U')') {
            // Noted before atom() turns the "$" into "^"; "\$" and "[$]" start with another
            // character and so do not count.
            const bool end_anchor = p_[pos_] == U'$';
            std::u32string atom_text;
            bool quantifiable = true;
            std::size_t length = 1;
            if (!atom(atom_text, quantifiable, length)) return false;
            std::u32string q;
            if (!quantifier(q, length)) return false;
            if (!q.empty() && !quantifiable) return false;
            items.push_back({atom_text + q, end_anchor, length});
        }
        return true;
    }

    // Multiplies length (one repetition's) by the quantifier's most repetitions.
    bool quantifier(std::u32string &q, std::size_t &length) {
        if (pos_ >= p_.size()) return true;
        const char32_t c = p_[pos_];
        if (c == U'*' || c == U'+' || c == U'?') {
            q += c;
            ++pos_;
            // An atom that takes nothing still takes nothing when repeated, so a length of 0 stays
            // 0.
            if (c != U'?' && length != 0) length = kUnbounded;
        } else if (c == U'{') {
            std::size_t j = pos_ + 1;
            while (j < p_.size() && ((p_[j] >= U'0' && p_[j] <= U'9') || p_[j] == U',')) ++j;
            // Nothing is consumed here, so the brace is read next as an ordinary one-character
            // atom.
            if (j >= p_.size() || p_[j] != U'}' || j == pos_ + 1) return true;  // a literal "{"
            q = p_.substr(pos_, j + 1 - pos_);
            pos_ = j + 1;
            const std::u32string inner = q.substr(1, q.size() - 2);
            const std::size_t comma = inner.find(U',');
            // "{3}" has its maximum in the whole of inner, "{2,4}" after the comma, and "{2,}" has
            // none. On an atom of 3 code points, "{2,4}" gives 12.
            const std::u32string most = comma == std::u32string::npos ? inner : inner.substr(comma + 1);
            if (most.empty()) {
                if (length != 0) length = kUnbounded;
            } else if (length != kUnbounded) {
                std::size_t times = 0;
                for (const char32_t d : most) times = std::min<std::size_t>(times * 10 + (d - U'0'), 1 << 20);
                length *= times;
            }
        } else {
            return true;
        }
        if (pos_ < p_.size() && p_[pos_] == U'?') q += p_[pos_++];  // lazy: same matches
        // Possessive repetition gives nothing back, so what it matches can depend on the reading
        // direction.
        if (pos_ < p_.size() && p_[pos_] == U'+') return false;     // possessive
        return true;
    }

    // length: how many code points the atom takes at most.
    bool atom(std::u32string &out, bool &quantifiable, std::size_t &length) {
        const char32_t c = p_[pos_];
        if (c == U'\\') {
            if (!escape(out, quantifiable)) return false;
            if (!quantifiable) length = 0;  // \b, \B
            return true;
        }
        if (c == U'[') return char_class(out);
        if (c == U'(') return group(out, quantifiable, length);
        if (c == U'^' || c == U'$') {
            length = 0;
            // The start of the text is the end of the reversed text and the other way round
            // (a token holds no line break, so "$" is the very end).
            out = c == U'^' ? U"$" : U"^";
            quantifiable = false;
            ++pos_;
            return true;
        }
        out = std::u32string(1, c);
        ++pos_;
        return true;
    }

    bool escape(std::u32string &out, bool &quantifiable) {
        if (pos_ + 1 >= p_.size()) return false;
        const char32_t e = p_[pos_ + 1];
        std::size_t length = 2;
        if (e == U'u') length = 6;
        else if (e == U'U') length = 10;
        else if (e == U'x') length = 4;
        else if (e == U'N') {
            const std::size_t close = p_.find(U'}', pos_);
            if (close == std::u32string::npos) return false;
            length = close + 1 - pos_;
        } else if ((e >= U'0' && e <= U'9') || e == U'A' || e == U'Z') {
            return false;
        }
        if (pos_ + length > p_.size()) return false;
        if (e == U'b' || e == U'B') quantifiable = false;
        out = p_.substr(pos_, length);
        pos_ += length;
        return true;
    }

    // A "]" right after "[" or "[^" is a member, not the end, and a backslash takes the next
    // character with it, so "[]a]" and "[\]a]" are both read whole. The class is copied as it is,
    // because it matches a single code point and so has no direction.
    bool char_class(std::u32string &out) {
        std::size_t j = pos_ + 1;
        if (j < p_.size() && p_[j] == U'^') ++j;
        if (j < p_.size() && p_[j] == U']') ++j;
        while (j < p_.size() && p_[j] != U']') j += p_[j] == U'\\' ? 2 : 1;
        if (j >= p_.size()) return false;
        out = p_.substr(pos_, j + 1 - pos_);
        pos_ = j + 1;
        return true;
    }

    // Reads from "(" past the matching ")" and reverses each branch, leaving the branches in their
    // order: "(ab|c)" becomes "(?:ba|c)" with length 2, that of the longest branch. Captures and
    // names can be dropped because back-references are refused. What stood before a place stands
    // after it in the reversed text, so "(?<=ab)c" becomes "c(?=ba)".
    bool group(std::u32string &out, bool &quantifiable, std::size_t &length) {
        std::u32string open = U"(?:";
        std::size_t skip = 1;
        if (p_.compare(pos_, 3, U"(?:") == 0) skip = 3;
        else if (p_.compare(pos_, 4, U"(?<=") == 0) { open = U"(?="; skip = 4; quantifiable = false; }
        else if (p_.compare(pos_, 4, U"(?<!") == 0) { open = U"(?!"; skip = 4; quantifiable = false; }
        else if (p_.compare(pos_, 3, U"(?=") == 0) { open = U"(?<="; skip = 3; quantifiable = false; }
        else if (p_.compare(pos_, 3, U"(?!") == 0) { open = U"(?<!"; skip = 3; quantifiable = false; }
        else if (p_.compare(pos_, 4, U"(?P<") == 0) {
            const std::size_t close = p_.find(U'>', pos_);
            if (close == std::u32string::npos) return false;
            skip = close + 1 - pos_;
        } else if (p_.compare(pos_, 2, U"(?") == 0) {
            return false;  // flags, comments, conditionals, back-references by name
        }
        pos_ += skip;
        std::u32string inner;
        length = 0;
        for (bool first = true;; first = false) {
            std::vector<Item> items;
            if (!sequence(items)) return false;
            if (!first) inner += U'|';
            inner += reversed(items);
            const std::size_t branch = sequence_length(items);
            length = branch == kUnbounded || length == kUnbounded ? kUnbounded
                                                                  : std::max(length, branch);
            // The pattern ended before the group was closed.
            if (pos_ >= p_.size()) return false;
            if (p_[pos_] == U')') break;
            ++pos_;  // "|"
        }
        ++pos_;  // ")"
        out = open + inner + U")";
        if (!quantifiable) length = 0;  // a lookaround takes nothing
        return true;
    }

    std::u32string p_;
    std::size_t pos_ = 0;
};

}  // namespace

// Works on code points rather than UTF-16 units, so a character outside the BMP is one atom and a
// quantifier after it applies to all of it.
std::optional<SuffixAlternatives> split_suffix_pattern(const QString &python_pattern) {
    Reverser reverser(python_pattern.toStdU32String());
    return reverser.top_level();
}

}  // namespace nlp
