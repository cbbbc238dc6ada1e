#pragma once

// The "ner" component of a spaCy v3 pipeline: its own tok2vec (or the shared one it listens
// to), the transition-based parser model and greedy decoding with the BILUO transition system.
// Sentence starts already set on the tokens keep entities inside sentences.

#include "nlp/component.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace nlp {

class Vectors;

class NerComponent : public Component {
public:
    // pipeline_dir: the pipeline folder; reads config.cfg and <name>/{cfg,model,moves}. vectors:
    // the pipeline's vectors, needed when the model includes static vectors. Throws
    // base::RuntimeError.
    static std::unique_ptr<NerComponent> load(const QString &pipeline_dir,
                                              const std::string &name = "ner",
                                              std::shared_ptr<const Vectors> vectors = nullptr);
    ~NerComponent() override;

    // Sets doc.ents from doc.tokens (reads text, norm, prefix, suffix, shape, sent_start).
    void annotate(Doc &doc, DocRun &run) const override;
    // The same for a model with its own tok2vec, outside a pipeline run.
    void annotate(Doc &doc) const;
    QStringList labels() const;
    bool listens() const;  // the model reads the shared tok2vec's output

    struct Impl;

private:
    explicit NerComponent(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace nlp
