/*
 * Builds the text forms that detection reads, each paired with a map back to the original.
 * normalize drops some characters and spaces out slashes and commas; normalize_caps_for_ner then
 * works on that result; strip_invisible is a separate, lighter form that only removes. The map
 * keeps one entry per output code point, and translate_span relies on that pairing to carry a span
 * back. Work is done in UTF-32 so that an index counts code points, not UTF-16 units.
 */
#include "core/detection/text_normalizer.h"

#include "base/text.h"

#include <QChar>
#include <QSet>

#include <algorithm>

namespace core::detection {

namespace {

// Not the same set as is_invisible_format_char: here the no-break space goes and U+2060 stays, so
// the two tests cannot replace each other.
bool is_strip_char(char32_t c) {
    return c == 0x00A0 || c == 0x00AD || c == 0x200B || c == 0x200C || c == 0x200D || c == 0xFEFF;
}

const QSet<QString> &caps_whitelist() {
    static const QSet<QString> words = {
        "ABI",  "ANPR",  "ATECO",  "BIC",  "CAB", "CAP", "CF",    "CHF",  "CIN",
        "CUP",  "DE",    "EN",     "ES",   "EUR", "FR",  "GBP",   "HTTP", "HTTPS",
        "IBAN", "INAIL", "INPS",   "IRPF", "IT",  "IUR", "IUV",   "IVA",  "JPY",
        "NIE",  "NIF",   "PAGOPA", "PDF",  "PEC", "SSN", "SWIFT", "URL",  "USD"};
    return words;
}

// The capitals the rewriting touches: A-Z, U+00C0-U+00D6, U+00D8-U+00DE.
bool is_simple_capital(char32_t c) {
    // The gap at U+00D7 is the multiplication sign; adding 0x20 to it would give the division
    // sign.
    return (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDE);
}

bool is_word_char(char32_t c) {
    return base::text::is_letter(c) || QChar::isNumber(c) || c == U'_';
}

}  // namespace

NormalizedText normalize(const QString &text) {
    const std::u32string in = base::text::to_u32(text);
    const std::size_t n = in.size();
    std::u32string out;
    NormalizedText result;
    out.reserve(n);
    result.offset_map.reserve(n);
    auto put = [&](char32_t c, std::size_t i) {
        out.push_back(c);
        result.offset_map.push_back(static_cast<qsizetype>(i));
    };
    // Both blanks take the index of the character itself: "and/or" becomes "and / or" with the map
    // 0 1 2 3 3 3 4 5.
    auto put_spaced = [&](char32_t c, std::size_t i) {
        put(U' ', i);
        put(c, i);
        put(U' ', i);
    };
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = in[i];
        const char32_t previous = i > 0 ? in[i - 1] : 0;
        const char32_t next = i + 1 < n ? in[i + 1] : 0;
        if (is_strip_char(c)) continue;
        if (c == U'/') {
            // Schemes ("x://"), paths after a colon ("C:/") and doubled slashes stay as they are.
            const bool attached = previous == U':' || previous == U'/' || next == U'/';
            attached ? put(c, i) : put_spaced(c, i);
        } else if (c == U',') {
            // Splits "Rossi,Mario" but leaves the comma of "1,50" alone.
            const bool letters = i > 0 && i + 1 < n && base::text::is_letter(previous) &&
                                 base::text::is_letter(next);
            letters ? put_spaced(c, i) : put(c, i);
        } else {
            put(c, i);
        }
    }
    result.text = base::text::from_u32(out);
    return result;
}

NormalizedText normalize_caps_for_ner(const NormalizedText &norm) {
    if (norm.text.isEmpty()) return norm;
    std::u32string cps = base::text::to_u32(norm.text);
    const std::size_t n = cps.size();
    for (std::size_t i = 0; i < n;) {
        if (!is_simple_capital(cps[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && is_simple_capital(cps[j])) ++j;
        // A run touching another letter, a digit or an underscore is left alone, as in "ABC1".
        // "D'ANGELO" holds two runs: D is too short, ANGELO becomes "Angelo".
        const bool bounded =
            (i == 0 || !is_word_char(cps[i - 1])) && (j == n || !is_word_char(cps[j]));
        if (bounded && j - i >= 2 &&
            !caps_whitelist().contains(
                base::text::from_u32(std::u32string_view(cps).substr(i, j - i)))) {
            for (std::size_t k = i + 1; k < j; ++k) cps[k] += 0x20;
        }
        i = j;
    }
    return {base::text::from_u32(cps), norm.offset_map};
}

bool is_invisible_format_char(char32_t c) {
    return c == 0x00AD || c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF;
}

bool has_invisible_format_chars(const QString &text) {
    // All of them lie in the Basic Multilingual Plane.
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return is_invisible_format_char(c.unicode()); });
}

NormalizedText strip_invisible(const QString &text) {
    const std::u32string in = base::text::to_u32(text);
    std::u32string out;
    NormalizedText result;
    out.reserve(in.size());
    result.offset_map.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (is_invisible_format_char(in[i])) continue;
        out.push_back(in[i]);
        result.offset_map.push_back(static_cast<qsizetype>(i));
    }
    result.text = out.size() == in.size() ? text : base::text::from_u32(out);
    return result;
}

// The order matters: "ROS", a soft hyphen and "SI" must be joined first to give "Rossi"; recasing
// first would give "RosSi".
NormalizedText ner_form(const QString &text) { return normalize_caps_for_ner(normalize(text)); }

std::pair<qsizetype, qsizetype> translate_span(const NormalizedText &norm, qsizetype start,
                                               qsizetype end) {
    const auto n = static_cast<qsizetype>(norm.offset_map.size());
    if (n == 0) return {0, 0};
    const qsizetype s = std::max<qsizetype>(0, std::min(start, n));
    const qsizetype e = std::max(s, std::min(end, n));
    if (s == e) {
        const qsizetype at = s < n ? norm.offset_map[s] : norm.offset_map.back() + 1;
        return {at, at};
    }
    // The end is the last covered character's index plus one, not offset_map[e], which may repeat
    // an index or lie past dropped characters. In "and / or" the span [3, 6) gives {3, 4}, the
    // slash alone.
    return {norm.offset_map[s], norm.offset_map[e - 1] + 1};
}

}  // namespace core::detection
