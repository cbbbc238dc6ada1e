#pragma once

#include "nlp/doc.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace analyzer {

// A language's NER pipeline as the analyzer sees it: text in, tokens and entities out.
// process() keeps no state between calls: implementations must be safe to call from several
// threads at once, as nlp::Pipeline is.
class NerPipeline {
public:
    virtual ~NerPipeline() = default;
    virtual nlp::Doc process(const QString &text) const = 0;
};

// Pipelines by language code, in loading order.
using PipelineMap = std::vector<std::pair<QString, std::shared_ptr<const NerPipeline>>>;

// Loads a spaCy-format pipeline folder or wheel (throws what nlp::Pipeline::load throws).
std::shared_ptr<const NerPipeline> load_spacy_pipeline(const QString &path);

}  // namespace analyzer
