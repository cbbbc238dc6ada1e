#pragma once

// The shared "tok2vec" component: computes token vectors once per doc, block by block, for the
// components that listen to it (tagger, morphologizer, parser, trainable lemmatizer).

#include "nlp/component.h"
#include "nlp/tok2vec.h"

#include <memory>
#include <string>

namespace nlp {

class Tok2VecComponent : public Component {
public:
    // Reads [components.<name>.model] of config.cfg and <name>/model. vectors: the pipeline's,
    // needed when the model includes static vectors. Throws base::RuntimeError.
    static std::unique_ptr<Tok2VecComponent> load(const QString &pipeline_dir,
                                                  const std::string &name,
                                                  std::shared_ptr<const Vectors> vectors);

    void prepare(const Doc &doc, DocRun &run) const override;
    void annotate(Doc &doc, DocRun &run) const override;
    std::int64_t width() const { return model_.width(); }

private:
    std::shared_ptr<const Vectors> vectors_;
    Tok2Vec model_;
};

}  // namespace nlp
