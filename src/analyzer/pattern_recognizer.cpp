/*
 * Turns regular expressions and a deny list into scored results with code point offsets. The
 * constructor folds the deny list into one extra pattern and compiles them all, so analyze()
 * treats both kinds alike. Each match passes through score_match, where the callbacks may override
 * the pattern's score, and the surviving results of all patterns are pruned together at the end.
 */
#include "analyzer/pattern_recognizer.h"

#include "analyzer/bounded_match.h"
#include "analyzer/code_point_counter.h"
#include "base/errors.h"
#include "base/python_regex.h"

namespace analyzer {

namespace {

// Terms as whole words: after the start of a line or a non-word character, before a non-word
// character or the end of a line. The first listed term that fits wins.
Pattern deny_list_pattern(const QStringList &deny_list, double score) {
    QStringList escaped;
    // Escaping makes terms literal: "a.b" does not match "axb", and a "|" inside a term does not
    // split it.
    for (const QString &term : deny_list) escaped << QRegularExpression::escape(term);
    return Pattern(QStringLiteral("deny_list"),
                   QStringLiteral("(?:^|(?<=\\W))(?:%1)(?:(?=\\W)|$)").arg(escaped.join('|')),
                   score);
}

QString name_or_default(const QString &name) {
    return name.isEmpty() ? QStringLiteral("PatternRecognizer") : name;
}

}  // namespace

// Only the patterns are moved out of options; the other fields are copied for the base, because
// the body still reads the entity, the deny list and the flags.
PatternRecognizer::PatternRecognizer(PatternRecognizerOptions options)
    : EntityRecognizer({options.supported_entity}, name_or_default(options.name),
                       options.supported_language, options.context, options.version),
      patterns_(std::move(options.patterns)) {
    if (options.supported_entity.isEmpty()) {
        throw base::ValueError(
            QStringLiteral("Pattern recognizer should be initialized with entity"));
    }
    if (patterns_.empty() && options.deny_list.isEmpty()) {
        throw base::ValueError(QStringLiteral(
            "Pattern recognizer should be initialized with patterns or with deny list"));
    }
    if (!options.deny_list.isEmpty()) {
        patterns_.push_back(deny_list_pattern(options.deny_list, options.deny_list_score));
    }
    // compiled_[i] must belong to patterns_[i], since analyze() pairs them by index; hence the
    // deny list is appended before this loop.
    compiled_.reserve(patterns_.size());
    for (const Pattern &pattern : patterns_) {
        compiled_.push_back(compiled_regex(pattern.regex(), options.global_regex_flags));
    }
}

double PatternRecognizer::score_match(const QString &matched_text, double pattern_score) const {
    double score = pattern_score;
    if (validate_result) {
        if (const std::optional<bool> valid = validate_result(matched_text)) {
            score = *valid ? MAX_SCORE : MIN_SCORE;
        }
    }
    // Runs after the validator, so a true answer here brings even a validated match down to 0.
    if (invalidate_result && invalidate_result(matched_text)) score = MIN_SCORE;
    return score;
}

std::vector<RecognizerResult> PatternRecognizer::analyze(const QString &given, const QStringList &,
                                                         const NlpArtifacts &) const {
    const QString text = base::regex_subject(given);
    std::vector<RecognizerResult> results;
    for (std::size_t i = 0; i < patterns_.size(); ++i) {
        // Matches come in text order, each ending before the next starts.
        CodePointCounter code_points(text);
        for (const QRegularExpressionMatch &match : bounded_matches(compiled_[i], text)) {
            const double score = score_match(match.captured(), patterns_[i].score());
            if (score <= MIN_SCORE) continue;
            // The start must be asked before the end, as the counter only advances. With one
            // surrogate pair before "12", units 2 to 4 become code points 1 to 3.
            const qsizetype start = code_points.at(match.capturedStart());
            results.push_back({supported_entities().front(), start,
                               code_points.at(match.capturedEnd()), score, {}, {}});
        }
    }
    return remove_duplicates(std::move(results));
}

}  // namespace analyzer
