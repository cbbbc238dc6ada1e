#pragma once

// spaCy's TransitionBasedParser.v2 at inference: the token vectors (from the component's own
// tok2vec, or from the shared "tok2vec" component the model listens to), a linear projection to
// the hidden width, the precomputable lower layer (one block per state feature, maxout over
// pieces) and the upper layer giving one score per action.

#include "nlp/layers.h"
#include "nlp/row_blocks.h"
#include "nlp/tok2vec.h"


namespace nlp {

struct ParserModelConfig {
    int n_features = 0;  // 3 for state_type "ner", 8 for "parser"
    std::int64_t hidden_width = 0;
    std::int64_t maxout_pieces = 0;
    bool listens = false;             // tok2vec is a Tok2VecListener of the shared component
    std::int64_t listener_width = 0;  // its width when it listens
    Tok2VecConfig tok2vec;            // the own tok2vec when it does not listen

    // section: e.g. "components.ner.model".
    static ParserModelConfig read(const ConfigCfg &cfg, const std::string &section);
};

class ParserModel {
public:
    static ParserModel load(const ThincModel &model, const ParserModelConfig &config,
                            const Vectors *vectors);

    bool listens() const { return listens_; }
    // The own tok2vec's output (only when the model does not listen).
    const Tok2Vec &own_tok2vec() const { return tok2vec_; }
    // Token vectors (the own or the shared tok2vec's output) projected to the hidden width.
    Matrix project(const Matrix &tok2vec_output) const;
    // The own tok2vec's output projected to the hidden width: one row per token (of tokens
    // [begin, end) when given).
    Matrix token_vectors(const std::vector<Token> &tokens) const;
    Matrix token_vectors(const std::vector<Token> &tokens, Eigen::Index begin,
                         Eigen::Index end) const;
    // The lower layer's contribution of every token to every feature slot.
    Matrix precompute(const Matrix &projected) const;
    // Scores of all actions for a state whose n_features() feature tokens are ids (-1 for
    // none), from the precomputed rows; scores must hold n_classes() floats.
    void score(RowBlocks &precomputed, const int *ids, float *scores) const;
    int n_features() const { return nF_; }
    std::int64_t n_classes() const { return n_classes_; }

private:
    bool listens_ = false;
    Tok2Vec tok2vec_;
    Linear projection_;
    Matrix lower_W_;       // (nF * nO * nP, nI)
    RowVector lower_b_;    // (nO * nP)
    RowVector lower_pad_;  // (nF * nO * nP)
    Linear upper_;
    int nF_ = 0;
    std::int64_t nO_ = 0;
    std::int64_t nP_ = 0;
    std::int64_t n_classes_ = 0;
};

}  // namespace nlp
