#pragma once

// The "parser" component: the transition-based parser model on the shared tok2vec and greedy
// arc-eager decoding. Sets every token's head and dep, and the sentence starts spaCy derives
// from the parse (after reattaching lifted non-projective arcs).

#include "nlp/arc_eager.h"
#include "nlp/component.h"
#include "nlp/parser_model.h"

#include <memory>
#include <string>

namespace nlp {

class DependencyParser : public Component {
public:
    // Reads config.cfg and <name>/{cfg,model,moves}. Throws base::RuntimeError.
    static std::unique_ptr<DependencyParser> load(const QString &pipeline_dir,
                                                  const std::string &name,
                                                  std::shared_ptr<const Vectors> vectors);

    // Listening to the shared tok2vec, the parse advances as each block of token vectors comes.
    void prepare(const Doc &doc, DocRun &run) const override;
    void annotate(Doc &doc, DocRun &run) const override;
    bool listens() const { return model_.listens(); }

private:
    struct Run;
    // Takes actions while the state's features lie within tokens [0, available).
    void advance(Run &run, Eigen::Index available) const;

    std::shared_ptr<const Vectors> vectors_;
    ParserModel model_;
    ArcEager moves_;
};

}  // namespace nlp
