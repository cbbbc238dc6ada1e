/*
 * Turns tokens into one row of floats each. Tok2VecConfig::read() checks the settings,
 * Tok2Vec::load() checks the model's layers against them and copies the weights, and forward()
 * runs the network. There embed() sets the hashed attribute embeddings and the optional projected
 * static vector side by side, the mixer reduces them to the common width, and the encoder layers
 * add in context from neighbouring tokens. The static vector table is only pointed to, so it must
 * outlive the Tok2Vec.
 */
#include "nlp/tok2vec.h"

#include "base/errors.h"
#include "nlp/config_cfg.h"
#include "nlp/murmurhash3.h"
#include "nlp/strings.h"
#include "nlp/vectors.h"

namespace nlp {

namespace {

constexpr std::int64_t kMixerPieces = 3;  // fixed by MultiHashEmbed.v2

// The whole name is compared, version suffix included, since the layer layout assumed below
// belongs to these versions.
void expect_architecture(const ConfigCfg &cfg, const std::string &section, const char *name) {
    const std::string found = cfg.string(section, "@architectures");
    if (found != name)
        cfg.fail(QStringLiteral("[%1] uses %2; only %3 is supported")
                     .arg(QString::fromStdString(section), QString::fromStdString(found),
                          QLatin1String(name)));
}

// Keep this list in step with attr_value(), which treats a name it does not recognise as IS_SPACE.
bool is_supported_attr(const std::string &attr) {
    for (const char *known :
         {"ORTH", "LOWER", "NORM", "PREFIX", "SUFFIX", "SHAPE", "SPACY", "IS_SPACE"})
        if (attr == known) return true;
    return false;
}

// The value spaCy's doc.to_array gives for one attribute of a token.
std::uint64_t attr_value(const Token &token, const std::string &attr) {
    // Text attributes give the id of their string, while the two flags give a plain 0 or 1.
    if (attr == "NORM") return string_id(token.norm);
    if (attr == "PREFIX") return string_id(token.prefix);
    if (attr == "SUFFIX") return string_id(token.suffix);
    if (attr == "SHAPE") return string_id(token.shape);
    if (attr == "ORTH") return string_id(token.text);
    if (attr == "LOWER") return string_id(token.lower);
    if (attr == "SPACY") return token.whitespace ? 1 : 0;
    return token.is_space ? 1 : 0;  // IS_SPACE
}

}  // namespace

Tok2VecConfig Tok2VecConfig::read(const ConfigCfg &cfg, const std::string &section) {
    expect_architecture(cfg, section, "spacy.Tok2Vec.v2");
    const std::string embed = section + ".embed";
    const std::string encode = section + ".encode";
    expect_architecture(cfg, embed, "spacy.MultiHashEmbed.v2");
    expect_architecture(cfg, encode, "spacy.MaxoutWindowEncoder.v2");
    Tok2VecConfig c;
    c.width = cfg.integer(embed, "width");
    c.attrs = cfg.string_list(embed, "attrs");
    c.rows = cfg.integer_list(embed, "rows");
    c.include_static_vectors = cfg.boolean(embed, "include_static_vectors");
    c.depth = cfg.integer(encode, "depth");
    c.window_size = cfg.integer(encode, "window_size");
    c.maxout_pieces = cfg.integer(encode, "maxout_pieces");
    const auto q = [](const std::string &s) { return QString::fromStdString(s); };
    // The encoder adds its output to its input, so both parts must work in one width.
    if (cfg.integer(encode, "width") != c.width)
        cfg.fail(QStringLiteral("[%1] width differs from [%2] width").arg(q(encode), q(embed)));
    // Entry i of rows is the table size for entry i of attrs.
    if (c.attrs.empty() || c.attrs.size() != c.rows.size())
        cfg.fail(QStringLiteral("[%1] needs one rows entry per attribute").arg(q(embed)));
    for (const auto &attr : c.attrs)
        if (!is_supported_attr(attr))
            cfg.fail(QStringLiteral("[%1] attribute %2 is not supported").arg(q(embed), q(attr)));
    // A window of 0 is allowed: each encoder layer then sees just the token itself.
    if (c.width <= 0 || c.depth <= 0 || c.window_size < 0 || c.maxout_pieces <= 0)
        cfg.fail(QStringLiteral("[%1] has invalid sizes").arg(q(section)));
    // embed() takes hash keys modulo the number of rows, so zero must not get through.
    for (auto r : c.rows)
        if (r <= 0) cfg.fail(QStringLiteral("[%1] rows must be positive").arg(q(embed)));
    return c;
}

// The configuration is stored first because the steps read it, and the static vectors come before
// the layers because they widen the mixer's input. With width 96, four attributes and static
// vectors, the mixer takes 96 * 4 + 96 = 480 inputs.
Tok2Vec Tok2Vec::load(const ThincModel &model, const Tok2VecConfig &config,
                      const Vectors *vectors) {
    Tok2Vec t2v;
    t2v.config_ = config;
    t2v.load_tables(model);
    const std::int64_t vector_inputs = t2v.load_static_vectors(model, vectors);
    t2v.load_layers(model, config.width * std::int64_t(config.attrs.size()) + vector_inputs);
    // Each encoder layer reaches window_size tokens further, so a window of 1 and a depth of 4
    // need 4 extra tokens on each side.
    t2v.pad_ = config.window_size * config.depth;
    return t2v;
}

void Tok2Vec::load_tables(const ThincModel &model) {
    const std::int64_t width = config_.width;
    const auto n_attrs = static_cast<std::int64_t>(config_.attrs.size());
    const auto tables = model.find_all("hashembed");
    // As many tables as attributes, with distinct columns in range, means that no slot of tables_
    // stays empty.
    if (static_cast<std::int64_t>(tables.size()) != n_attrs)
        model.fail(QStringLiteral("%1 hashed embedding tables, the config lists %2 attributes")
                       .arg(tables.size())
                       .arg(n_attrs));
    tables_.resize(tables.size());
    std::vector<bool> seen(tables.size(), false);
    for (const ThincNode *node : tables) {
        const std::int64_t column = model.int_attr(*node, "column");
        // The range is tested before seen is indexed.
        if (column < 0 || column >= n_attrs || seen[column])
            model.fail(
                QStringLiteral("layer %1 has an invalid column %2").arg(node->index).arg(column));
        seen[column] = true;
        const std::int64_t rows = config_.rows[column];
        if (model.dim(*node, "nV") != rows || model.dim(*node, "nO") != width)
            model.fail(
                QStringLiteral("layer %1 does not have the configured size").arg(node->index));
        // The table is stored by its column, not by its place in the model, so tables_[j] belongs
        // to attrs[j].
        tables_[column].E = to_matrix(model.param(*node, "E", {rows, width}), rows, width);
        tables_[column].seed = static_cast<std::uint32_t>(model.int_attr(*node, "seed"));
    }
}

std::int64_t Tok2Vec::load_static_vectors(const ThincModel &model, const Vectors *vectors) {
    const std::int64_t width = config_.width;
    const auto statics = model.find_all("static_vectors");
    // Config and model must agree both ways: a static layer the config does not mention is an
    // error too.
    if (!config_.include_static_vectors) {
        if (!statics.empty())
            model.fail(QStringLiteral("the model has static vectors the config does not list"));
        return 0;
    }
    if (statics.size() != 1) model.fail(QStringLiteral("expected one static vectors layer"));
    if (!vectors || vectors->rows() == 0)
        model.fail(QStringLiteral("the model uses static vectors but the pipeline has none"));
    const ThincNode &node = *statics.front();
    // A missing key_attr is accepted and treated as ORTH, which matches embed() looking vectors up
    // by the token's text.
    auto key_attr = node.attrs.find("key_attr");
    if (key_attr != node.attrs.end() && key_attr->second.bytes != "ORTH")
        model.fail(QStringLiteral("static vectors keyed by %1 are not supported")
                       .arg(QString::fromUtf8(key_attr->second.bytes)));
    // The expected shape uses the width of the pipeline's table, so a table of another width fails
    // here and not during a matrix product.
    const std::int64_t nM = vectors->width();
    static_W_ = to_matrix(model.param(node, "W", {width, nM}), width, nM);
    // Once set, this pointer also tells embed() to add the static columns.
    vectors_ = vectors;
    return width;
}

// Breadth-first order puts the mixer's maxout before the deeper encoder layers; each maxout is
// directly followed by its layer norm.
void Tok2Vec::load_layers(const ThincModel &model, std::int64_t mixer_inputs) {
    const std::int64_t width = config_.width;
    const auto maxouts = model.find_all("maxout");
    // One maxout belongs to the mixer and the rest to the encoder, one per level of depth.
    if (static_cast<std::int64_t>(maxouts.size()) != config_.depth + 1)
        model.fail(QStringLiteral("%1 maxout layers, expected %2 (mixer and encoder depth)")
                       .arg(maxouts.size())
                       .arg(config_.depth + 1));
    // A token's input is its own row plus window_size rows from each side: width 96 and window 1
    // give 96 * 3 = 288.
    const std::int64_t window_inputs = width * (2 * config_.window_size + 1);
    for (std::size_t i = 0; i < maxouts.size(); ++i) {
        const ThincNode &node = *maxouts[i];
        const ThincNode &norm = model.node(node.index + 1);
        if (norm.name != "layernorm")
            model.fail(QStringLiteral("layer %1 is not followed by a layer norm").arg(node.index));
        // The configured maxout_pieces applies to the encoder layers; the mixer has its fixed
        // number of pieces and its own input size.
        const bool mixer = i == 0;
        EncoderLayer layer{
            Maxout::load(model, node, width, mixer ? kMixerPieces : config_.maxout_pieces,
                         mixer ? mixer_inputs : window_inputs),
            LayerNorm::load(model, norm, width)};
        if (mixer)
            mixer_ = std::move(layer);
        else
            encoder_.push_back(std::move(layer));
    }
}

// Row t of the result is token begin + t. Attribute j fills the columns from j * width on, and the
// static projection, if present, takes the last width columns; this order must match the mixer's
// weights.
Matrix Tok2Vec::embed(const std::vector<Token> &tokens, Eigen::Index begin,
                      Eigen::Index end) const {
    const Eigen::Index n = end - begin;
    const std::int64_t width = config_.width;
    const auto n_attrs = static_cast<Eigen::Index>(tables_.size());
    Matrix X = Matrix::Zero(n, width * n_attrs + (vectors_ ? width : 0));
    for (Eigen::Index t = 0; t < n; ++t) {
        for (Eigen::Index j = 0; j < n_attrs; ++j) {
            const HashEmbed &table = tables_[j];
            // One value yields several keys, and the table rows they pick are summed, so two
            // values that share one row can still differ in the others. With 5000 rows, key 5003
            // picks row 3. A row picked twice counts twice.
            const auto keys =
                murmurhash3_128_of_id(attr_value(tokens[begin + t], config_.attrs[j]), table.seed);
            auto out = X.block(t, j * width, 1, width);
            for (std::uint32_t key : keys) out += table.E.row(key % table.E.rows());
        }
    }
    if (vectors_) {
        // Words without a vector keep a zero row, so their projection is exactly zero.
        Matrix V = Matrix::Zero(n, vectors_->width());
        for (Eigen::Index t = 0; t < n; ++t) {
            const std::int64_t row = vectors_->find(string_id(tokens[begin + t].text));
            if (row >= 0) V.row(t) = Eigen::Map<const RowVector>(vectors_->row(row), V.cols());
        }
        // This takes the rows from the vector table's width to the model's width.
        X.rightCols(width) = multiply_transposed(V, static_W_);
    }
    return X;
}

Matrix Tok2Vec::forward(const std::vector<Token> &tokens) const {
    return forward(tokens, 0, static_cast<Eigen::Index>(tokens.size()));
}

Matrix Tok2Vec::forward(const std::vector<Token> &tokens, Eigen::Index begin,
                        Eigen::Index end) const {
    const auto n_doc = static_cast<Eigen::Index>(tokens.size());
    // Tokens [lo, hi) feed the rows asked for; beyond the doc's ends stand zero rows, which
    // take values after the first layer and feed the edge tokens from then on. Rows within pad
    // of a cut inside the doc see a truncated context: they are computed but not returned.
    const Eigen::Index lo = begin - pad_, hi = end + pad_;
    // With pad 4, a doc of 10 tokens and the range [0, 3), lo is -4 and hi is 7. Tokens 0 to 6 are
    // embedded and land in rows 4 to 10 of the 11 rows of X, and rows 0 to 3 stay zero.
    const Eigen::Index first = std::max<Eigen::Index>(lo, 0), last = std::min(hi, n_doc);
    // The mixer works on each token alone, so it needs no padding.
    Matrix mixed = mixer_.maxout.forward(embed(tokens, first, last));
    mixer_.norm.apply(mixed);
    Matrix X = Matrix::Zero(hi - lo, config_.width);
    X.middleRows(first - lo, last - first) = mixed;
    for (const EncoderLayer &layer : encoder_) {
        // Y is finished from the unchanged X before it is added, so a row's update does not leak
        // into its neighbours within the same layer.
        Matrix Y = layer.maxout.forward(seq2col(X, static_cast<int>(config_.window_size)));
        layer.norm.apply(Y);
        X += Y;
    }
    // Dropping the pad rows leaves row 0 for token begin.
    return X.middleRows(pad_, end - begin);
}

}  // namespace nlp
