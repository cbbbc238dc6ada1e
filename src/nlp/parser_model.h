#pragma once

// spaCy's TransitionBasedParser.v2 at inference: the component's own tok2vec, a linear projection
// to the hidden width, the precomputable lower layer (one block per state feature, maxout over
// pieces) and the upper layer giving one score per action.

#include "nlp/layers.h"
#include "nlp/tok2vec.h"

#include <array>

namespace nlp {

struct ParserModelConfig {
    std::int64_t hidden_width = 0;
    std::int64_t maxout_pieces = 0;
    Tok2VecConfig tok2vec;

    // section: e.g. "components.ner.model".
    static ParserModelConfig read(const ConfigCfg &cfg, const std::string &section);
};

class ParserModel {
public:
    static constexpr int kFeatures = 3;             // state_type "ner" without extra state tokens
    using FeatureIds = std::array<int, kFeatures>;  // token indexes, -1 for none

    static ParserModel load(const ThincModel &model, const ParserModelConfig &config,
                            const Vectors *vectors);

    // The tok2vec output projected to the hidden width: one row per token.
    Matrix token_vectors(const std::vector<Token> &tokens) const;
    // The lower layer's contribution of every token to every feature slot, computed once per doc.
    Matrix precompute(const std::vector<Token> &tokens) const;
    // Scores of all actions for a state; scores must hold n_classes() floats.
    void score(const Matrix &precomputed, const FeatureIds &ids, float *scores) const;
    std::int64_t n_classes() const { return n_classes_; }

private:
    Tok2Vec tok2vec_;
    Linear projection_;
    Matrix lower_W_;       // (nF * nO * nP, nI)
    RowVector lower_b_;    // (nO * nP)
    RowVector lower_pad_;  // (nF * nO * nP)
    Linear upper_;
    std::int64_t nO_ = 0;
    std::int64_t nP_ = 0;
    std::int64_t n_classes_ = 0;
};

}  // namespace nlp
