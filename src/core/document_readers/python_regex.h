#pragma once

#include <QRegularExpression>
#include <QString>

namespace core::document_readers {

// Python's "\s" for text patterns, as a bracket-free class body: PCRE2's \s misses U+001C-001F.
inline constexpr char16_t kPySpaceClass[] =
    u"\\t-\\r\\x{1c}-\\x{20}\\x{85}\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}"
    u"\\x{202f}\\x{205f}\\x{3000}";

// Compiles a pattern written with Python's "\s" (spelled "\s" in `pattern`) and Python's "."
// (anything but a line feed). "(*LF)" pins "^" under multi-line to line feeds only.
QRegularExpression py_regex(const QString &pattern, bool multiline = false);

}  // namespace core::document_readers
