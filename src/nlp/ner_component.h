#pragma once

// The "ner" component of a spaCy v3 pipeline: its own tok2vec, the transition-based parser model
// and greedy decoding with the BILUO transition system.

#include "nlp/doc.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace nlp {

class NerComponent {
public:
    // pipeline_dir: the pipeline folder; reads config.cfg, ner/{cfg,model,moves} and, when the
    // model uses static vectors, vocab/{vectors,key2row,vectors.cfg}. Throws base::RuntimeError.
    static std::unique_ptr<NerComponent> load(const QString &pipeline_dir);
    ~NerComponent();

    // Sets doc.ents from doc.tokens (reads text, norm, prefix, suffix, shape).
    void annotate(Doc &doc) const;
    QStringList labels() const;

    struct Impl;

private:
    explicit NerComponent(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace nlp
