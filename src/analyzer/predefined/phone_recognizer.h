#pragma once

#include "analyzer/entity_recognizer.h"

namespace analyzer::predefined {

// Phone numbers found by libphonenumber's matcher for a fixed set of regions; "UK" is no region
// code, so that pass finds international numbers only, as in the analyzer library.
class PhoneRecognizer : public EntityRecognizer {
public:
    static constexpr double SCORE = 0.4;

    explicit PhoneRecognizer(const QString &language);

    std::vector<RecognizerResult> analyze(const QString &text, const QStringList &entities,
                                          const NlpArtifacts &nlp_artifacts) const override;
    bool reads_nlp_artifacts() const override { return false; }

    static const QStringList &regions();
};

}  // namespace analyzer::predefined
