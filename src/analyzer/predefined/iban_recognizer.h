#pragma once

#include "analyzer/pattern_recognizer.h"

namespace analyzer::predefined {

// IBANs written compact or in groups of four. A match that fails the check is tried again
// without its optional last groups, so a number followed by other digits is still found.
class IbanRecognizer : public PatternRecognizer {
public:
    explicit IbanRecognizer(const QString &language);

    std::vector<RecognizerResult> analyze(const QString &text, const QStringList &entities,
                                          const NlpArtifacts &nlp_artifacts) const override;

    // True: a valid IBAN as written; none: valid only once upper-cased; false: invalid.
    static std::optional<bool> validate(const QString &candidate);
};

}  // namespace analyzer::predefined
