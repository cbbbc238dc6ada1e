/*
 * Rewrites a Python pattern into PCRE2 spelling in one pass and compiles it with Unicode
 * properties. The pass copies the text, replaces a few escapes and tracks whether it is inside a
 * character class, where an escape needs another form. Subjects are a separate step: python_regex
 * does not call regex_subject, so the caller applies it to the text to be searched.
 */
#include "base/python_regex.h"

namespace base {

namespace {

// Python's str.isspace set as the body of a character class.
const QString &space_class_body() {
    static const QString value = QStringLiteral(
        "\\t-\\r\\x{1c}-\\x{20}\\x{85}\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}"
        "\\x{202f}\\x{205f}\\x{3000}");
    return value;
}

}  // namespace

QString translate_python_regex(const QString &pattern) {
    QString out = QStringLiteral("(*LF)");
    bool in_class = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            // An escape is consumed as a pair, so "\[" does not open a class and the "s" after an
            // escaped backslash is not taken for white space.
            const QChar next = pattern[++i];
            if (next == QLatin1Char('s')) {
                // Inside a class the bare ranges are spliced in, so "[\s,]" stays one class;
                // outside they need brackets of their own.
                out += in_class ? space_class_body()
                                : QLatin1Char('[') + space_class_body() + QLatin1Char(']');
            } else if (next == QLatin1Char('S') && !in_class) {
                out += QStringLiteral("[^") + space_class_body() + QLatin1Char(']');
            } else if (next == QLatin1Char('Z') && !in_class) {
                out += QStringLiteral("\\z");
            } else {
                out += c;
                out += next;
            }
            continue;
        }
        out += c;
        if (in_class) {
            if (c == QLatin1Char(']')) in_class = false;
        } else if (c == QLatin1Char('[')) {
            in_class = true;
            // A "]" right after the opening bracket (or after "^") is a literal member.
            if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('^')) out += pattern[++i];
            if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char(']')) out += pattern[++i];
        }
    }
    return out;
}

QString regex_subject(const QString &text) {
    if (QStringView(text).isValidUtf16()) return text;
    QString subject = text;
    for (qsizetype i = 0; i < subject.size(); ++i) {
        if (subject[i].isHighSurrogate() && i + 1 < subject.size() &&
            subject[i + 1].isLowSurrogate()) {
            // Steps over the low half of a proper pair, which the next round would otherwise take
            // for a lone surrogate.
            ++i;
        } else if (subject[i].isSurrogate()) {
            subject[i] = QChar::ReplacementCharacter;
        }
    }
    return subject;
}

QRegularExpression python_regex(const QString &pattern,
                                QRegularExpression::PatternOptions options) {
    return QRegularExpression(translate_python_regex(pattern),
                              options | QRegularExpression::UseUnicodePropertiesOption);
}

}  // namespace base
