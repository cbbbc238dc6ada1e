#pragma once

// The NER side of the detector reads its own form of the text (text_normalizer's ner_form:
// separators spaced, capitals softened), while the pattern recognizers read the text as the
// caller wrote it. These adaptors run the NER parts on that form and give their offsets back in
// the coordinates of the text the analyzer was handed, so that every result, and the tokens the
// context rule reads, share one coordinate system.

#include "analyzer/entity_recognizer.h"
#include "analyzer/nlp_engine.h"

#include <memory>

namespace core::detection {

class NerFormNlpEngine : public analyzer::NlpEngine {
public:
    explicit NerFormNlpEngine(std::shared_ptr<const analyzer::NlpEngine> inner);

    analyzer::NlpArtifacts process_text(const QString &text,
                                        const QString &language) const override;
    QStringList supported_languages() const override { return inner_->supported_languages(); }
    QStringList supported_entities() const override { return inner_->supported_entities(); }

private:
    std::shared_ptr<const analyzer::NlpEngine> inner_;
};

// A recognizer that reads the text itself but is a NER model (the transformer one).
class NerFormRecognizer : public analyzer::EntityRecognizer {
public:
    explicit NerFormRecognizer(std::shared_ptr<analyzer::EntityRecognizer> inner);

    std::vector<analyzer::RecognizerResult> analyze(
        const QString &text, const QStringList &entities,
        const analyzer::NlpArtifacts &nlp_artifacts) const override;
    bool reads_nlp_artifacts() const override { return inner_->reads_nlp_artifacts(); }

private:
    std::shared_ptr<analyzer::EntityRecognizer> inner_;
};

}  // namespace core::detection
