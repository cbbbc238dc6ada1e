#pragma once

// One step of a pipeline run (spaCy's pipeline components), and what the steps of one run share
// besides the Doc.

#include "nlp/doc.h"
#include "nlp/layers.h"

namespace nlp {

struct DocRun {
    // The shared "tok2vec" component's output, one row per token; empty until it has run.
    Matrix tok2vec;
};

class Component {
public:
    virtual ~Component() = default;
    virtual void annotate(Doc &doc, DocRun &run) const = 0;
};

}  // namespace nlp
