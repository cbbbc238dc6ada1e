#pragma once

// One step of a pipeline run (spaCy's pipeline components), and what the steps of one run share
// besides the Doc.
//
// The shared tok2vec's output is never held for the whole doc (a long book would need hundreds of
// megabytes): the tok2vec component computes it block by block, in token order, and hands each
// block to the components that listen to it, which keep what they need of it (a label per token;
// the parser advances its parse as far as the tokens computed so far allow). A listener that needs
// rows of an earlier block again asks tok2vec_rows for them.

#include "nlp/doc.h"
#include "nlp/layers.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace nlp {

class Component;

struct DocRun {
    // Called with each block of the shared tok2vec's output (rows of tokens [begin, begin +
    // rows.rows())), in token order, when the tok2vec component runs.
    using Listener = std::function<void(Eigen::Index begin, const Matrix &rows)>;
    std::vector<Listener> tok2vec_listeners;
    // The shared tok2vec's rows of tokens [begin, end), computed again; set by the tok2vec
    // component when the run starts.
    std::function<Matrix(Eigen::Index begin, Eigen::Index end)> tok2vec_rows;
    // What a component keeps between prepare() and annotate().
    std::unordered_map<const Component *, std::shared_ptr<void>> state;
};

class Component {
public:
    virtual ~Component() = default;
    // Called for every component, in pipeline order, before any annotates: listeners of the
    // shared tok2vec register here.
    virtual void prepare(const Doc &, DocRun &) const {}
    virtual void annotate(Doc &doc, DocRun &run) const = 0;
};

}  // namespace nlp
