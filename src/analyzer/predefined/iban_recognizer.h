#pragma once

#include "analyzer/pattern_recognizer.h"

namespace analyzer::predefined {

// IBANs written compact or in groups of four, also across one line break. A match that fails the
// check is tried again without its optional last groups, so a number followed by other digits
// is still found.
class IbanRecognizer : public PatternRecognizer {
public:
    explicit IbanRecognizer(const QString &language);

    std::vector<RecognizerResult> analyze(const QString &text, const QStringList &entities,
                                          const NlpArtifacts &nlp_artifacts) const override;

    // True: a valid IBAN as written; none: valid only once upper-cased; false: invalid.
    static std::optional<bool> validate(const QString &candidate);

private:
    // The numbers found in `subject`, which is `text` or `text` with its line breaks as blanks
    // (then only the numbers that span one line break of `text` count).
    void add_matches(const QString &subject, const QString &text,
                     std::vector<RecognizerResult> &results) const;
};

}  // namespace analyzer::predefined
