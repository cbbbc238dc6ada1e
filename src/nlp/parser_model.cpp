/*
 * Loads the scoring network of a transition-based parser and evaluates it for parser states. Token
 * vectors, from the model's own tok2vec or a shared one, are projected to the hidden width, and
 * precompute() multiplies them by the lower weights once per token. score() then only adds up the
 * rows that a state refers to, applies maxout and runs the upper layer, which keeps the cost of
 * each state low. The config fixes the expected sizes, and loading checks the stored layers
 * against them.
 */
#include "nlp/parser_model.h"

#include "nlp/config_cfg.h"

#include <vector>

namespace nlp {

ParserModelConfig ParserModelConfig::read(const ConfigCfg &cfg, const std::string &section) {
    const auto q = [](const std::string &s) { return QString::fromStdString(s); };
    const std::string architecture = cfg.string(section, "@architectures");
    if (architecture != "spacy.TransitionBasedParser.v2")
        cfg.fail(QStringLiteral("[%1] uses %2; only spacy.TransitionBasedParser.v2 is supported")
                     .arg(q(section), q(architecture)));
    ParserModelConfig c;
    const std::string state_type = cfg.string(section, "state_type");
    // The number of token ids that score() reads for each state; the entity recognizer passes
    // exactly three.
    if (state_type == "ner")
        c.n_features = 3;
    else if (state_type == "parser")
        c.n_features = 8;
    else
        cfg.fail(QStringLiteral("[%1] state_type must be \"ner\" or \"parser\"").arg(q(section)));
    if (cfg.boolean(section, "extra_state_tokens"))
        cfg.fail(QStringLiteral("[%1] extra_state_tokens are not supported").arg(q(section)));
    c.hidden_width = cfg.integer(section, "hidden_width");
    c.maxout_pieces = cfg.integer(section, "maxout_pieces");
    if (!cfg.boolean(section, "use_upper"))
        cfg.fail(QStringLiteral("[%1] use_upper = false is not supported").arg(q(section)));
    if (c.hidden_width <= 0 || c.maxout_pieces <= 0)
        cfg.fail(QStringLiteral("[%1] has invalid sizes").arg(q(section)));
    const std::string tok2vec = section + ".tok2vec";
    // A listener has no embedding layers to configure, only the width of the rows it will receive;
    // otherwise the full tok2vec settings are read.
    if (cfg.string(tok2vec, "@architectures") == "spacy.Tok2VecListener.v1") {
        c.listens = true;
        c.listener_width = cfg.integer(tok2vec, "width");
        if (c.listener_width <= 0) cfg.fail(QStringLiteral("[%1] has an invalid width").arg(q(tok2vec)));
    } else {
        c.tok2vec = Tok2VecConfig::read(cfg, tok2vec);
    }
    return c;
}

ParserModel ParserModel::load(const ThincModel &model, const ParserModelConfig &config,
                              const Vectors *vectors) {
    const ThincNode &root = model.node(0);
    if (root.name != "parser_model")
        model.fail(QStringLiteral("the first layer is %1, expected parser_model")
                       .arg(QString::fromStdString(root.name)));
    const auto ref = [&](const char *name) {
        auto it = root.refs.find(name);
        return it == root.refs.end() ? -1 : it->second;
    };
    ParserModel pm;
    pm.listens_ = config.listens;
    // The projection's input width comes from the listener settings, or below from the model's own
    // tok2vec.
    std::int64_t tok2vec_width = config.listener_width;
    if (config.listens) {
        if (model.find_all("tok2vec-listener").size() != 1)
            model.fail(QStringLiteral("the model does not listen to a shared tok2vec"));
    } else {
        pm.tok2vec_ = Tok2Vec::load(model, config.tok2vec, vectors);
        tok2vec_width = config.tok2vec.width;
    }

    const std::int64_t hidden = config.hidden_width;
    const ThincNode &lower = model.node(ref("lower"));
    if (lower.name != "precomputable_affine")
        model.fail(QStringLiteral("the lower layer is not precomputable_affine"));
    const std::int64_t nF = model.dim(lower, "nF");
    if (nF != config.n_features)
        model.fail(QStringLiteral("the lower layer has %1 features, expected %2")
                       .arg(nF)
                       .arg(config.n_features));
    pm.nF_ = config.n_features;
    pm.nP_ = config.maxout_pieces;
    pm.nO_ = hidden;
    const std::int64_t nI = hidden;
    // Flattens the four dimensions so that each row holds the input weights of one (feature,
    // hidden unit, piece) triple. With 3 features, 64 units and 2 pieces there are 384 rows, and
    // feature 1 starts at row 128. score() relies on this layout.
    pm.lower_W_ =
        to_matrix(model.param(lower, "W", {nF, pm.nO_, pm.nP_, nI}), nF * pm.nO_ * pm.nP_, nI);
    pm.lower_b_ = to_row(model.param(lower, "b", {pm.nO_, pm.nP_}));
    pm.lower_pad_ = to_row(model.param(lower, "pad", {1, nF, pm.nO_, pm.nP_}));

    // The projection from the tok2vec width to the hidden width is the one linear layer that is
    // not the upper layer.
    const int upper_index = ref("upper");
    const ThincNode *projection = nullptr;
    for (const ThincNode *node : model.find_all("linear")) {
        if (node->index == upper_index) continue;
        // A second candidate is an error, because nothing here could tell which of the two is the
        // projection.
        if (projection) model.fail(QStringLiteral("more than one projection layer"));
        projection = node;
    }
    if (!projection) model.fail(QStringLiteral("the projection layer is missing"));
    pm.projection_ = Linear::load(model, *projection, hidden, tok2vec_width);

    const ThincNode &upper = model.node(upper_index);
    if (upper.name != "linear") model.fail(QStringLiteral("the upper layer is not linear"));
    // The number of classes is taken from the stored layer, not the config, so the caller has to
    // compare it with its own list of actions.
    pm.n_classes_ = model.dim(upper, "nO");
    pm.upper_ = Linear::load(model, upper, pm.n_classes_, hidden);
    return pm;
}

Matrix ParserModel::project(const Matrix &tok2vec_output) const {
    return projection_.forward(tok2vec_output);
}

Matrix ParserModel::token_vectors(const std::vector<Token> &tokens) const {
    return project(tok2vec_.forward(tokens));
}

Matrix ParserModel::token_vectors(const std::vector<Token> &tokens, Eigen::Index begin,
                                  Eigen::Index end) const {
    return project(tok2vec_.forward(tokens, begin, end));
}

// Gives one row per token with the contribution that token would make in each feature slot, since
// the slot it will fill isn't known yet.
Matrix ParserModel::precompute(const Matrix &projected) const {
    return multiply_transposed(projected, lower_W_);
}

// Needs nF_ ids and room for n_classes_ scores. The rows must come from this model's precompute(),
// and a non-negative id must be a valid token index.
void ParserModel::score(RowBlocks &precomputed, const int *ids, float *scores) const {
    const std::int64_t block = nO_ * nP_;
    // Summed in spaCy's order: the features from zero, then the bias.
    thread_local std::vector<float> unmaxed;
    // The buffers are kept between calls to save allocations, and each thread has its own, so
    // concurrent calls don't share them.
    thread_local std::vector<float> hidden;
    // Clears the sums left by the previous state.
    unmaxed.assign(block, 0.0f);
    for (int f = 0; f < nF_; ++f) {
        const float *feature =
            ids[f] < 0 ? lower_pad_.data() + f * block : precomputed.row(ids[f]) + f * block;
        for (std::int64_t k = 0; k < block; ++k) unmaxed[k] += feature[k];
    }
    for (std::int64_t k = 0; k < block; ++k) unmaxed[k] += lower_b_[k];
    hidden.resize(nO_);
    for (std::int64_t o = 0; o < nO_; ++o) {
        const float *p = unmaxed.data() + o * nP_;
        // Maxout keeps the largest piece of each hidden unit: pieces 0.3 and -1.2 give 0.3. The
        // config reader requires at least one piece, so p[0] exists.
        float best = p[0];
        for (std::int64_t k = 1; k < nP_; ++k) best = p[k] > best ? p[k] : best;
        hidden[o] = best;
    }
    Eigen::Map<RowVector> out(scores, n_classes_);
    const Eigen::Map<const RowVector> h(hidden.data(), nO_);
    // noalias() lets the product be written straight into the caller's array without a temporary,
    // which is correct only because that array doesn't overlap the hidden values.
    out.noalias() = h * upper_.W.transpose();
    out += upper_.b;
}

}  // namespace nlp
