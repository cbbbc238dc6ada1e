/*
 * Gives QString Python's string operations, counted in code points instead of UTF-16 units. Text
 * is walked with for_each_cp or copied to UTF-32, so a surrogate pair is one character and a lone
 * surrogate stands for itself. The character predicates drive the whole-string tests as well as
 * stripping and splitting, while title and capitalize are built from title_case and lower.
 * OffsetMap converts positions between the two ways of counting, and slicing goes through it.
 */
#include "base/text.h"

#include <QChar>

#include <limits>

namespace base::text {

namespace {

// Goes by general category alone, so modifier letters and letters without case count as uncased.
bool is_cased_letter(char32_t c) {
    const auto cat = QChar::category(c);
    return cat == QChar::Letter_Uppercase || cat == QChar::Letter_Lowercase ||
           cat == QChar::Letter_Titlecase;
}

// Calls fn(code point, utf16 index) for each code point; lone surrogates count as one.
template <typename Fn>
void for_each_cp(const QString &s, Fn fn) {
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = s.at(i);
        // A high surrogate at the very end, or one without a low one after it, falls to the other
        // branch and is passed on unchanged.
        if (c.isHighSurrogate() && i + 1 < n && s.at(i + 1).isLowSurrogate()) {
            fn(QChar::surrogateToUcs4(c, s.at(i + 1)), i);
            i += 2;
        } else {
            fn(char32_t(c.unicode()), i);
            i += 1;
        }
    }
}

// The inverse of for_each_cp for one code point. A lone surrogate is written back as its single
// unit, so a trip through UTF-32 and back keeps the text.
void append_cp(QString &out, char32_t c) {
    if (QChar::requiresSurrogates(c)) {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    } else {
        out.append(QChar(char16_t(c)));
    }
}

template <typename Pred>
bool all_of_nonempty(const QString &s, Pred pred) {
    // Without this an empty string would pass every test; Python's isspace, isalpha and the like
    // answer False for it.
    if (s.isEmpty()) return false;
    bool ok = true;
    // The walk cannot stop early, but once ok is false the predicate is no longer called.
    for_each_cp(s, [&](char32_t c, qsizetype) { ok = ok && pred(c); });
    return ok;
}

}  // namespace

// The same set as space_class_body in python_regex.cpp; change both together, or strip and split
// will disagree with "\s".
bool is_space(char32_t c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x1C:
        case 0x1D:
        case 0x1E:
        case 0x1F:
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// A subset of is_space: tab, space and U+001F, for example, are white space but do not end a line.
bool is_line_boundary(char32_t c) {
    switch (c) {
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x1C:
        case 0x1D:
        case 0x1E:
        case 0x85:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            return false;
    }
}

bool is_letter(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
            return true;
        default:
            return false;
    }
}

// Asks for a digit value, where is_decimal asks for the decimal category: superscript two has the
// first but not the second.
bool is_digit(char32_t c) { return QChar::digitValue(c) != -1; }
bool is_decimal(char32_t c) { return QChar::category(c) == QChar::Number_DecimalDigit; }
// isNumber adds numbers that are not digits, such as the fraction one half or Roman numeral
// characters.
bool is_alnum(char32_t c) { return is_letter(c) || is_digit(c) || QChar::isNumber(c); }
bool is_upper(char32_t c) { return QChar::isUpper(c); }
bool is_lower(char32_t c) { return QChar::isLower(c); }

bool is_punct(char32_t c) { return QChar::isPunct(c); }

bool all_space(const QString &s) { return all_of_nonempty(s, is_space); }
bool all_letters(const QString &s) { return all_of_nonempty(s, is_letter); }
bool all_digits(const QString &s) { return all_of_nonempty(s, is_digit); }
bool all_alnum(const QString &s) { return all_of_nonempty(s, is_alnum); }

namespace {

// Python's cased-string rule: at least one character of the wanted case, none of the others.
template <typename Wanted, typename Other>
bool cased_as(const QString &s, Wanted wanted, Other other) {
    // Both flags are needed: "A1" is upper case, "Ab" fails on ok, and "12" fails on cased because
    // nothing in it has case.
    bool cased = false;
    bool ok = true;
    for_each_cp(s, [&](char32_t c, qsizetype) {
        // Title-case digraphs are neither upper nor lower, so one of them fails both tests.
        if (other(c) || QChar::isTitleCase(c)) ok = false;
        if (wanted(c)) cased = true;
    });
    return ok && cased;
}

}  // namespace

bool py_isupper(const QString &s) {
    return cased_as(
        s, [](char32_t c) { return QChar::isUpper(c); },
        [](char32_t c) { return QChar::isLower(c); });
}

bool py_islower(const QString &s) {
    return cased_as(
        s, [](char32_t c) { return QChar::isLower(c); },
        [](char32_t c) { return QChar::isUpper(c); });
}

// Treats each run of cased characters as a word: an upper-case or title-case character may only
// start a run, a lower-case one may only continue it. "It's" fails, because the apostrophe ends
// the run and "s" then starts one in lower case; "It'S" passes.
bool py_istitle(const QString &s) {
    bool cased = false;
    bool previous_cased = false;
    bool ok = true;
    for_each_cp(s, [&](char32_t c, qsizetype) {
        if (QChar::isUpper(c) || QChar::isTitleCase(c)) {
            if (previous_cased) ok = false;
            previous_cased = true;
            cased = true;
        } else if (QChar::isLower(c)) {
            if (!previous_cased) ok = false;
            previous_cased = true;
            cased = true;
        } else {
            previous_cased = false;
        }
    });
    return ok && cased;
}

std::u32string to_u32(const QString &s) {
    std::u32string out;
    // The UTF-16 length is an upper bound on the number of code points, so the string does not
    // reallocate.
    out.reserve(size_t(s.size()));
    for_each_cp(s, [&](char32_t c, qsizetype) { out.push_back(c); });
    return out;
}

QString from_u32(std::u32string_view s) {
    QString out;
    out.reserve(qsizetype(s.size()));
    for (char32_t c : s) append_cp(out, c);
    return out;
}

QString from_u32(const std::u32string &s) { return from_u32(std::u32string_view(s)); }

qsizetype cp_length(const QString &s) {
    qsizetype n = 0;
    for_each_cp(s, [&](char32_t, qsizetype) { ++n; });
    return n;
}

// Fills both tables in one walk, each with an extra entry for the end of the text. For "a", an
// emoji outside the BMP and "b", u16_to_cp_ is 0, 1, 1, 2, 3 and cp_to_u16_ is 0, 1, 3, 4.
OffsetMap::OffsetMap(const QString &s) {
    u16_to_cp_.resize(s.size() + 1);
    cp_to_u16_.reserve(s.size() + 1);
    qsizetype cp = 0;
    for_each_cp(s, [&](char32_t c, qsizetype i) {
        u16_to_cp_[i] = cp;
        if (QChar::requiresSurrogates(c)) u16_to_cp_[i + 1] = cp;  // inside a pair: its start
        cp_to_u16_.push_back(i);
        ++cp;
    });
    u16_to_cp_[s.size()] = cp;
    cp_to_u16_.push_back(s.size());
}

qsizetype OffsetMap::to_cp(qsizetype utf16_index) const {
    // Out-of-range positions are clamped to the start or the end. The end entry means the table
    // has at least one element, even for an empty text.
    return u16_to_cp_.at(qBound<qsizetype>(0, utf16_index, u16_to_cp_.size() - 1));
}

qsizetype OffsetMap::to_utf16(qsizetype cp_index) const {
    return cp_to_u16_.at(qBound<qsizetype>(0, cp_index, cp_to_u16_.size() - 1));
}

// Builds both tables for a single answer, which costs a walk over the whole text; to convert many
// positions in one text, keep an OffsetMap.
qsizetype utf16_to_cp(const QString &s, qsizetype utf16_index) {
    return OffsetMap(s).to_cp(utf16_index);
}

qsizetype cp_to_utf16(const QString &s, qsizetype cp_index) {
    return OffsetMap(s).to_utf16(cp_index);
}

// Follows Python's s[start:end]: negative positions count from the end and excess is cut off. For
// "abcde", -3 and -1 become 2 and 4, giving "cd"; a start of -9 becomes -4 and is then clamped to
// 0.
QString cp_slice(const QString &s, qsizetype start, qsizetype end) {
    const OffsetMap map(s);
    const qsizetype n = map.cp_length();
    const auto clamp = [n](qsizetype i) {
        if (i < 0) i += n;
        return qBound<qsizetype>(0, i, n);
    };
    start = clamp(start);
    end = clamp(end);
    // Reversed or equal bounds give an empty string, as in Python; past this point the length
    // given to mid is positive.
    if (end <= start) return QString();
    const qsizetype a = map.to_utf16(start);
    return s.mid(a, map.to_utf16(end) - a);
}

QString cp_mid(const QString &s, qsizetype start) {
    // The end is clamped to the text's length, so this large value means "up to the end".
    return cp_slice(s, start, std::numeric_limits<qsizetype>::max() / 2);
}

// The index must be below the code-point length, because the map turns a larger one into s.size(),
// where there is no character. A negative index is clamped to the first character and does not
// count from the end as in cp_slice.
char32_t cp_at(const QString &s, qsizetype index) {
    const qsizetype i = cp_to_utf16(s, index);
    const QChar c = s.at(i);
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, s.at(i + 1));
    return c.unicode();
}

namespace {

template <typename Pred>
QString strip_if(const QString &s, bool left, bool right, Pred pred) {
    // Works on code points so that a pair is kept or removed as a whole. The right-hand loop stops
    // at a, so a text made up of matching characters ends with a == b and gives an empty string.
    const std::u32string u = to_u32(s);
    size_t a = 0, b = u.size();
    if (left)
        while (a < b && pred(u[a])) ++a;
    if (right)
        while (b > a && pred(u[b - 1])) --b;
    // Nothing was removed, so the original is returned without converting it back.
    if (a == 0 && b == u.size()) return s;
    return from_u32(std::u32string_view(u).substr(a, b - a));
}

}  // namespace

QString strip(const QString &s) { return strip_if(s, true, true, is_space); }
QString lstrip(const QString &s) { return strip_if(s, true, false, is_space); }
QString rstrip(const QString &s) { return strip_if(s, false, true, is_space); }

// The second argument is a set of characters, not a prefix or suffix: stripping "xy" from "xyabcx"
// leaves "abc". An empty set removes nothing.
QString strip_chars(const QString &s, const QString &chars) {
    const std::u32string set = to_u32(chars);
    return strip_if(s, true, true,
                    [&set](char32_t c) { return set.find(c) != std::u32string::npos; });
}

// A run of white space is one separator and gives no empty parts: "  a  b " yields "a" and "b",
// and a blank text yields an empty list.
QStringList split(const QString &s) {
    QStringList parts;
    const std::u32string u = to_u32(s);
    size_t i = 0;
    while (i < u.size()) {
        while (i < u.size() && is_space(u[i])) ++i;
        const size_t start = i;
        while (i < u.size() && !is_space(u[i])) ++i;
        // After trailing white space the word loop stops at once with i == start, and no empty
        // part may be added.
        if (i > start) parts.append(from_u32(std::u32string_view(u).substr(start, i - start)));
    }
    return parts;
}

QStringList splitlines(const QString &s, bool keepends) {
    QStringList lines;
    const std::u32string u = to_u32(s);
    size_t start = 0, i = 0;
    while (i < u.size()) {
        if (!is_line_boundary(u[i])) {
            ++i;
            continue;
        }
        size_t eol = i + 1;
        // "\r\n" is one line end; taken separately, its "\n" would add an empty line.
        if (u[i] == U'\r' && eol < u.size() && u[eol] == U'\n') ++eol;
        // eol is where the next line starts, so keeping the ends means cutting there instead of at
        // i.
        const size_t end = keepends ? eol : i;
        lines.append(from_u32(std::u32string_view(u).substr(start, end - start)));
        start = i = eol;
    }
    // Only a last line without a terminator is left over here: "a\n" gives one line, while
    // "a\n\nb" gives "a", "" and "b".
    if (start < u.size()) lines.append(from_u32(std::u32string_view(u).substr(start)));
    return lines;
}

namespace {

// Unicode's Case_Ignorable: marks, format characters, modifiers and the word-internal
// punctuation (apostrophes, dots, colons) that the final-sigma rule looks through.
bool is_case_ignorable(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
        case QChar::Letter_Modifier:
        case QChar::Symbol_Modifier:
            return true;
        default:
            break;
    }
    // These are listed one by one because they are punctuation, a group the category test above
    // cannot accept as a whole.
    switch (c) {
        case 0x27:
        case 0x2E:
        case 0x3A:
        case 0xB7:
        case 0x387:
        case 0x55F:
        case 0x5F4:
        case 0x2018:
        case 0x2019:
        case 0x2024:
        case 0x2027:
        case 0xFE13:
        case 0xFE52:
        case 0xFE55:
        case 0xFF07:
        case 0xFF0E:
        case 0xFF1A:
            return true;
        default:
            return false;
    }
}

// Python's rule: a capital sigma becomes the final form when a cased letter precedes it and
// none follows it, looking through case-ignorable characters on both sides.
bool is_final_sigma(const std::u32string &s, size_t i) {
    size_t j = i;
    while (j > 0 && is_case_ignorable(s[j - 1])) --j;
    // Nothing but ignorable characters before the sigma means it does not end a word, so a sigma
    // standing alone takes the ordinary form.
    if (j == 0 || !is_cased_letter(s[j - 1])) return false;
    size_t k = i + 1;
    while (k < s.size() && is_case_ignorable(s[k])) ++k;
    return k == s.size() || !is_cased_letter(s[k]);
}

}  // namespace

QString lower(const QString &s) {
    // Qt's full mapping matches Python's except for the context-dependent final sigma.
    if (!s.contains(QChar(0x03A3))) return s.toLower();
    const std::u32string src = to_u32(s);
    QString out;
    out.reserve(s.size());
    qsizetype run_start = 0;  // code points since the last sigma, lowered in one go
    // Appends the lowered text from run_start up to end; two sigmas in a row simply give an empty
    // run.
    const auto flush = [&](size_t end) {
        out += from_u32(std::u32string_view(src).substr(size_t(run_start), end - size_t(run_start)))
                   .toLower();
    };
    for (size_t i = 0; i < src.size(); ++i) {
        if (src[i] != 0x03A3) continue;
        flush(i);
        // The context is looked up in src, which stays unchanged. In "ΣΑΣ" the first sigma has no
        // letter before it and becomes "σ", the last follows one and ends the text and becomes
        // "ς".
        out += QChar(is_final_sigma(src, i) ? 0x03C2 : 0x03C3);
        run_start = qsizetype(i + 1);
    }
    flush(src.size());
    return out;
}

// The full mapping can lengthen the text, so offsets into s need not fit the result.
QString upper(const QString &s) { return s.toUpper(); }

namespace {

// Title-case form of one code point: the titlecase mapping where it differs from upper case
// (the digraphs), else the full upper-case mapping ("ß" becomes "SS" as in Python).
QString title_case(char32_t c) {
    const char32_t titled = QChar::toTitleCase(c);
    // The small digraph "ǆ" takes this way: its title form "ǅ" differs from its upper form "Ǆ".
    if (titled != QChar::toUpper(c)) return from_u32(std::u32string(1, titled));
    return from_u32(std::u32string(1, c)).toUpper();
}

}  // namespace

// A word starts after any character that is not a cased letter, so "it's 2nd" becomes "It'S 2Nd".
QString title(const QString &s) {
    QString out;
    out.reserve(s.size());
    bool previous_cased = false;
    for_each_cp(s, [&](char32_t c, qsizetype) {
        out += previous_cased ? lower(from_u32(std::u32string(1, c))) : title_case(c);
        // Looks at the source character, not at its mapped form, which may be several characters
        // long.
        previous_cased = is_cased_letter(c);
    });
    return out;
}

QString capitalize(const QString &s) {
    // The code below reads u[0], so an empty text has to leave here.
    if (s.isEmpty()) return s;
    const std::u32string u = to_u32(s);
    return title_case(u[0]) + lower(from_u32(std::u32string_view(u).substr(1)));
}

}  // namespace base::text
