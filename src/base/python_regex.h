#pragma once

// Python `re` semantics for patterns run on QRegularExpression (PCRE2).
//
// PCRE2 with Unicode properties agrees with Python's str patterns on \d, \w and \b, but not on
// \s (Python's includes U+001C-001F), on \Z (Python's is PCRE2's \z), nor on which characters
// end a line for ".", "^" and "$" (Python: only the line feed).

#include <QRegularExpression>
#include <QString>

namespace base {

// The PCRE2 spelling of a Python pattern: \s and \S with Python's white-space set, \Z as \z,
// and "(*LF)" in front so that only "\n" ends a line. Offsets of matches are unchanged.
QString translate_python_regex(const QString &pattern);

// QRegularExpression finds nothing at all in a text that holds a lone surrogate (broken UTF-16,
// as pasted or extracted text can carry), where Python matches normally. The subject to search
// instead: each lone surrogate as U+FFFD, one unit for one unit, so every offset stays valid.
QString regex_subject(const QString &text);

// Compiles a Python pattern with Unicode properties and the given options.
QRegularExpression python_regex(const QString &pattern,
                                QRegularExpression::PatternOptions options = {});

}  // namespace base
