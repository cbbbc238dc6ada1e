/*
 * Adapts an nlp::Pipeline to the NerPipeline interface: the loader wraps the loaded pipeline in an
 * object that passes each text straight on and shares ownership, so the pipeline lives at least as
 * long as its wrapper.
 */
#include "analyzer/ner_pipeline.h"

#include "nlp/pipeline.h"

namespace analyzer {

namespace {

class SpacyPipeline : public NerPipeline {
public:
    explicit SpacyPipeline(std::shared_ptr<const nlp::Pipeline> pipeline)
        : pipeline_(std::move(pipeline)) {}
    nlp::Doc process(const QString &text) const override { return pipeline_->process(text); }

private:
    std::shared_ptr<const nlp::Pipeline> pipeline_;
};

}  // namespace

std::shared_ptr<const NerPipeline> load_spacy_pipeline(const QString &path) {
    return std::make_shared<SpacyPipeline>(nlp::Pipeline::load(path));
}

}  // namespace analyzer
