/*
 * Turns a pattern written for Python into one that PCRE2, the engine behind QRegularExpression,
 * reads alike for white space and the dot. py_regex sends the pattern through one left-to-right
 * scan that tracks whether it is inside a bracketed class, puts the line-feed marker in front and
 * compiles the outcome.
 */
#include "core/document_readers/python_regex.h"

namespace core::document_readers {

namespace {

// Rewrites "\s" and an unescaped "." outside classes; leaves everything else as written.
QString translate(const QString &pattern) {
    const QString space_class = QStringLiteral("[") + QString::fromUtf16(kPySpaceClass) + "]";
    QString out;
    bool in_class = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // An escape is consumed as a pair, so "\." stays a literal dot and "\]" does not close a
        // class.
        if (c == '\\' && i + 1 < pattern.size()) {
            const QChar next = pattern[++i];
            if (next == 's') {
                // Inside a class only the bare ranges fit, since brackets do not nest there;
                // outside, they need brackets of their own.
                out += in_class ? QString::fromUtf16(kPySpaceClass) : space_class;
            } else {
                out += c;
                out += next;
            }
            continue;
        }
        if (in_class) {
            if (c == ']') in_class = false;
        } else if (c == '[') {
            in_class = true;
            out += c;
            // A "]" or "^]" right after the opening bracket is a literal member.
            if (i + 1 < pattern.size() && pattern[i + 1] == '^') out += pattern[++i];
            if (i + 1 < pattern.size() && pattern[i + 1] == ']') out += pattern[++i];
            continue;
        } else if (c == '.') {
            out += QStringLiteral("[^\\n]");
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace

QRegularExpression py_regex(const QString &pattern, bool multiline) {
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (multiline) options |= QRegularExpression::MultilineOption;
    // PCRE2 honours "(*LF)" only at the very start of the pattern, so nothing may be put before
    // it.
    QRegularExpression re(QStringLiteral("(*LF)") + translate(pattern), options);
    Q_ASSERT_X(re.isValid(), "py_regex", qPrintable(re.errorString()));
    return re;
}

}  // namespace core::document_readers
