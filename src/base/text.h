#pragma once

// Text helpers over Unicode code points. Every offset the program exposes counts code points,
// never UTF-16 units; these helpers are the one place that converts between the two.

#include <QString>
#include <QStringList>
#include <QVector>

#include <string>

namespace base::text {

// --- character classes (Python's str methods) ---

// Python's str.isspace set: U+0009-000D, U+001C-001F, U+0020, U+0085, U+00A0, U+1680,
// U+2000-200A, U+2028, U+2029, U+202F, U+205F, U+3000. QChar::isSpace and PCRE2 \s miss
// U+001C-001F.
bool is_space(char32_t c);
// Python's str.splitlines boundaries: \n \r \v \f U+001C-001E U+0085 U+2028 U+2029 (and \r\n as
// one).
bool is_line_boundary(char32_t c);
// Letters: general categories Lu, Ll, Lt, Lm, Lo (Python's str.isalpha).
bool is_letter(char32_t c);
// Python's str.isdigit: any character with a digit value (superscripts included).
bool is_digit(char32_t c);
// Python's str.isdecimal: category Nd.
bool is_decimal(char32_t c);
// Python's str.isalnum per character: letter, digit or numeric.
bool is_alnum(char32_t c);
bool is_upper(char32_t c);
bool is_lower(char32_t c);
// Unicode punctuation categories (Pc, Pd, Ps, Pe, Pi, Pf, Po).
bool is_punct(char32_t c);

// Whole-string forms, true only for a non-empty string whose every code point qualifies
// (Python's semantics, str.isupper/islower are cased-character rules).
bool all_space(const QString &s);
bool all_letters(const QString &s);
bool all_digits(const QString &s);
bool all_alnum(const QString &s);
bool py_isupper(const QString &s);
bool py_islower(const QString &s);
bool py_istitle(const QString &s);

// --- code points ---

std::u32string to_u32(const QString &s);
QString from_u32(const std::u32string &s);
QString from_u32(std::u32string_view s);
qsizetype cp_length(const QString &s);
// Python slicing s[start:end] in code points; negative indexes count from the end; bounds clamp.
QString cp_slice(const QString &s, qsizetype start, qsizetype end);
QString cp_mid(const QString &s, qsizetype start);  // s[start:]
// Code point at index (no bounds check beyond an assert).
char32_t cp_at(const QString &s, qsizetype index);

// Converts offsets of one string between UTF-16 units and code points in O(1) after an O(n)
// set-up. Offsets equal to the length (one past the end) are valid.
class OffsetMap {
public:
    explicit OffsetMap(const QString &s);
    qsizetype to_cp(qsizetype utf16_index) const;
    qsizetype to_utf16(qsizetype cp_index) const;
    qsizetype cp_length() const { return cp_to_u16_.size() - 1; }

private:
    QVector<qsizetype> u16_to_cp_;  // size utf16 length + 1
    QVector<qsizetype> cp_to_u16_;  // size cp length + 1
};

// One-off conversions (O(n) each); prefer OffsetMap in loops.
qsizetype utf16_to_cp(const QString &s, qsizetype utf16_index);
qsizetype cp_to_utf16(const QString &s, qsizetype cp_index);

// --- Python str operations with the Python white-space set ---

QString strip(const QString &s);
QString lstrip(const QString &s);
QString rstrip(const QString &s);
// strip with an explicit set of characters (Python's s.strip(chars)).
QString strip_chars(const QString &s, const QString &chars);
// str.split() with no separator: runs of white space separate, no empty parts.
QStringList split(const QString &s);
// str.splitlines(keepends).
QStringList splitlines(const QString &s, bool keepends = false);

// Full case mapping (Python's str.lower / str.upper / str.title / str.capitalize).
QString lower(const QString &s);
QString upper(const QString &s);
QString title(const QString &s);
QString capitalize(const QString &s);

}  // namespace base::text
