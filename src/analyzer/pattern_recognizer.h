#pragma once

#include "analyzer/entity_recognizer.h"
#include "analyzer/pattern.h"
#include "analyzer/regex_flags.h"

#include <QRegularExpression>

#include <functional>
#include <optional>
#include <vector>

namespace analyzer {

struct PatternRecognizerOptions {
    QString supported_entity;
    std::vector<Pattern> patterns;
    QStringList context;
    QString supported_language = QStringLiteral("en");
    QString name;  // empty: "PatternRecognizer"
    QStringList deny_list;
    double deny_list_score = 1.0;
    int global_regex_flags = DEFAULT_REGEX_FLAGS;
    QString version = QStringLiteral("0.0.1");
};

// Finds the matches of its patterns (and of its deny list) and scores them.
// Per match: the pattern's score; validate_result true -> 1.0, false -> 0, no answer -> unchanged;
// invalidate_result true -> 0; a match is kept when its score is above 0.
class PatternRecognizer : public EntityRecognizer {
public:
    using Validator = std::function<std::optional<bool>(const QString &matched_text)>;
    using Invalidator = std::function<bool(const QString &matched_text)>;

    // Throws base::ValueError without an entity, or with neither patterns nor a deny list.
    explicit PatternRecognizer(PatternRecognizerOptions options);

    std::vector<RecognizerResult> analyze(const QString &text, const QStringList &entities,
                                          const NlpArtifacts &nlp_artifacts) const override;
    bool reads_nlp_artifacts() const override { return false; }

    const std::vector<Pattern> &patterns() const { return patterns_; }

    // Replaceable per instance; empty means no answer (validator) or false (invalidator).
    Validator validate_result;
    Invalidator invalidate_result;

protected:
    // The score after the validator and the invalidator.
    double score_match(const QString &matched_text, double pattern_score) const;
    // The pattern of that index compiled with the recognizer's flags.
    const QRegularExpression &compiled(std::size_t pattern_index) const {
        return compiled_[pattern_index];
    }

private:
    std::vector<Pattern> patterns_;
    std::vector<QRegularExpression> compiled_;
};

}  // namespace analyzer
