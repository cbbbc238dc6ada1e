/*
 * Turns a recognizer description into an analyzer object and supplies the text helpers that
 * validators share.
 */
#include "core/detection/pattern_recognizers.h"

#include <string>

namespace core::detection {

RecognizerPtr make_recognizer(RecognizerSpec spec) {
    analyzer::PatternRecognizerOptions options;
    options.supported_entity = spec.entity;
    options.patterns = std::move(spec.patterns);
    options.context = spec.context;
    options.supported_language = spec.language;
    options.global_regex_flags = spec.regex_flags;
    auto recognizer = std::make_shared<analyzer::PatternRecognizer>(std::move(options));
    recognizer->validate_result = std::move(spec.validator);
    return recognizer;
}

QRegularExpression extraction(const QString &pattern) {
    return analyzer::compiled_regex(pattern, 0);
}

// A group that took no part in the match adds an empty string. Without a match lastCapturedIndex()
// is -1, so the result is empty.
QString joined_groups(const QRegularExpressionMatch &match) {
    QString joined;
    for (int i = 1; i <= match.lastCapturedIndex(); ++i) joined += match.captured(i);
    return joined;
}

bool all_same_character(const QString &text) {
    const std::u32string code_points = text.toStdU32String();
    // The empty test must come first, since front() on an empty string is undefined. Comparing
    // code points makes a surrogate pair count as one character.
    return !code_points.empty() &&
           code_points.find_first_not_of(code_points.front()) == std::u32string::npos;
}

QString without_blanks(const QString &text) {
    QString stripped = text;
    return stripped.remove(QLatin1Char(' '));
}

}  // namespace core::detection
