#pragma once

// spaCy's Tok2Vec.v2 with MultiHashEmbed.v2 (hashed embeddings of token attributes, optionally
// static vectors, mixed by a maxout layer) and MaxoutWindowEncoder.v2 (residual convolution).

#include "nlp/doc.h"
#include "nlp/layers.h"
#include "nlp/thinc_model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nlp {

class ConfigCfg;
class Vectors;

struct Tok2VecConfig {
    std::int64_t width = 0;
    std::vector<std::string> attrs;
    std::vector<std::int64_t> rows;
    bool include_static_vectors = false;
    std::int64_t depth = 0;
    std::int64_t window_size = 0;
    std::int64_t maxout_pieces = 0;

    // section: e.g. "components.ner.model.tok2vec"; checks the architectures' names.
    static Tok2VecConfig read(const ConfigCfg &cfg, const std::string &section);
};

class Tok2Vec {
public:
    // vectors may be null unless the config includes static vectors.
    static Tok2Vec load(const ThincModel &model, const Tok2VecConfig &config,
                        const Vectors *vectors);

    // One row of width floats per token.
    Matrix forward(const std::vector<Token> &tokens) const;
    // The rows of tokens [begin, end) only, exactly as in the whole doc's output: the window
    // encoder sees window_size * depth neighbours on each side, so that many are taken along.
    Matrix forward(const std::vector<Token> &tokens, Eigen::Index begin, Eigen::Index end) const;
    std::int64_t width() const { return config_.width; }

private:
    struct HashEmbed {
        Matrix E;
        std::uint32_t seed = 0;
    };
    struct EncoderLayer {
        Maxout maxout;
        LayerNorm norm;
    };

    // The steps of load(), in the model's order.
    void load_tables(const ThincModel &model);
    // Returns the inputs the vectors add to the mixer (0 without them).
    std::int64_t load_static_vectors(const ThincModel &model, const Vectors *vectors);
    void load_layers(const ThincModel &model, std::int64_t mixer_inputs);

    Matrix embed(const std::vector<Token> &tokens, Eigen::Index begin, Eigen::Index end) const;

    Tok2VecConfig config_;
    std::vector<HashEmbed> tables_;  // in attrs order
    Matrix static_W_;                // (width, vector width) when static vectors are included
    const Vectors *vectors_ = nullptr;
    EncoderLayer mixer_;
    std::vector<EncoderLayer> encoder_;
    std::int64_t pad_ = 0;
};

}  // namespace nlp
