#pragma once

// The "senter" component: a softmax over two labels per token ("I", "S": starts a sentence),
// on the shared tok2vec's output or, as in the core pipelines, on a small tok2vec of its own.
// Like spaCy it leaves a sentence start already set (by a parser) alone unless "overwrite" is on.

#include "nlp/component.h"
#include "nlp/layers.h"
#include "nlp/tok2vec.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nlp {

class Vectors;

class SentenceRecognizer : public Component {
public:
    // Reads config.cfg and <name>/{cfg,model}. vectors: the pipeline's, needed when its own
    // tok2vec includes static vectors. Throws base::RuntimeError.
    static std::unique_ptr<SentenceRecognizer> load(const QString &pipeline_dir,
                                                    const std::string &name,
                                                    std::shared_ptr<const Vectors> vectors);

    void prepare(const Doc &doc, DocRun &run) const override;
    void annotate(Doc &doc, DocRun &run) const override;
    bool listens() const { return !own_tok2vec_; }

private:
    // The label (0 "I", 1 "S") of tokens [begin, begin + rows.rows()).
    void label(Eigen::Index begin, const Matrix &rows, std::vector<std::int8_t> &labels) const;

    bool overwrite_ = false;
    std::shared_ptr<const Vectors> vectors_;
    std::optional<Tok2Vec> own_tok2vec_;
    Linear softmax_;
};

}  // namespace nlp
