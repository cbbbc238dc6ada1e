#pragma once

// A stand-in NER pipeline: tokens split at blanks (punctuation and stop words flagged from small
// lists), entities found by exact text.

#include "analyzer/ner_pipeline.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace analyzer::testing {

class FakePipeline : public NerPipeline {
public:
    // (text, label) pairs: every occurrence of the text becomes an entity with that label.
    explicit FakePipeline(std::vector<std::pair<QString, QString>> entities = {},
                          QStringList stop_words = {});
    nlp::Doc process(const QString &text) const override;
    mutable int calls = 0;

private:
    std::vector<std::pair<QString, QString>> entities_;
    QStringList stop_words_;
};

}  // namespace analyzer::testing
