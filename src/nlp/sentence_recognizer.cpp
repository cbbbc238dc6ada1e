/*
 * Marks sentence starts by scoring each token's vector for two labels and taking the higher score.
 * Loading settles where the vectors come from: the component's own tok2vec network, or a shared
 * one it listens to. With its own network, annotate() computes them block by block. Otherwise
 * prepare() has to run first and register a callback, which fills a label list kept in the run as
 * rows arrive. Both routes use label() and finish with the same loop over the tokens.
 */
#include "nlp/sentence_recognizer.h"

#include "base/errors.h"
#include "nlp/component_cfg.h"
#include "nlp/config_cfg.h"
#include "nlp/row_blocks.h"
#include "nlp/vectors.h"

#include <QDir>

#include <algorithm>

namespace nlp {

namespace {

// The order fixes the label numbers: annotate() takes 1, "S", as a sentence start.
constexpr std::int64_t kLabels = 2;  // "I", "S"

}  // namespace

std::unique_ptr<SentenceRecognizer> SentenceRecognizer::load(
    const QString &pipeline_dir, const std::string &name, std::shared_ptr<const Vectors> vectors) {
    const QDir dir(pipeline_dir);
    const QString qname = QString::fromStdString(name);
    const ConfigCfg cfg = ConfigCfg::load(dir.filePath(QStringLiteral("config.cfg")));
    const std::string section = "components." + name;
    const std::string architecture = cfg.string(section + ".model", "@architectures");
    if (architecture != "spacy.Tagger.v1" && architecture != "spacy.Tagger.v2")
        cfg.fail(QStringLiteral("[%1.model] uses %2; only spacy.Tagger.v1/v2 are supported")
                     .arg(qname, QString::fromStdString(architecture)));

    auto senter = std::make_unique<SentenceRecognizer>();
    const QJsonObject settings = read_component_cfg(dir.filePath(qname + QStringLiteral("/cfg")));
    // The value in config.cfg wins; the component's own cfg file is asked only if it is missing
    // there, and the default is off.
    senter->overwrite_ = cfg.find(section, "overwrite").value_or(
                             settings.value(QStringLiteral("overwrite")).toBool(false)) == true;
    const ThincModel model = ThincModel::load(dir.filePath(qname + QStringLiteral("/model")));
    const std::string tok2vec = section + ".model.tok2vec";
    std::int64_t width = 0;
    if (cfg.string(tok2vec, "@architectures") == "spacy.Tok2VecListener.v1") {
        if (model.find_all("tok2vec-listener").size() != 1)
            model.fail(QStringLiteral("expected a softmax layer on a tok2vec listener"));
        width = cfg.integer(tok2vec, "width");
    } else {
        const Tok2VecConfig config = Tok2VecConfig::read(cfg, tok2vec);
        // The vectors must be moved into the member before the next line passes a raw pointer to
        // them. The member keeps them alive alongside the network.
        if (config.include_static_vectors) senter->vectors_ = std::move(vectors);
        senter->own_tok2vec_ = Tok2Vec::load(model, config, senter->vectors_.get());
        width = config.width;
    }
    const auto softmax = model.find_all("softmax");
    if (softmax.size() != 1) model.fail(QStringLiteral("expected one softmax layer"));
    senter->softmax_ = Linear::load(model, *softmax.front(), kLabels, width);
    return senter;
}

void SentenceRecognizer::label(Eigen::Index begin, const Matrix &rows,
                               std::vector<std::int8_t> &labels) const {
    const Matrix scores = softmax_.forward(rows);
    for (Eigen::Index i = 0; i < scores.rows(); ++i) {
        Eigen::Index best = 0;
        // Softmax would not change which score is largest, so the scores can be compared directly.
        scores.row(i).maxCoeff(&best);
        labels[std::size_t(begin + i)] = static_cast<std::int8_t>(best);
    }
}

void SentenceRecognizer::prepare(const Doc &doc, DocRun &run) const {
    if (own_tok2vec_) return;
    // A label of -1 marks a token whose row has not arrived. The run and the callback share this
    // list, so labels written by one are seen through the other.
    auto labels = std::make_shared<std::vector<std::int8_t>>(doc.tokens.size(), -1);
    run.state[this] = labels;
    run.tok2vec_listeners.push_back([this, labels](Eigen::Index begin, const Matrix &rows) {
        label(begin, rows, *labels);
    });
}

void SentenceRecognizer::annotate(Doc &doc, DocRun &run) const {
    const auto n = static_cast<Eigen::Index>(doc.tokens.size());
    if (n == 0) return;
    std::shared_ptr<std::vector<std::int8_t>> labels;
    if (own_tok2vec_) {
        labels = std::make_shared<std::vector<std::int8_t>>(doc.tokens.size(), -1);
        const Eigen::Index block = RowBlocks::block_tokens_for(n);
        // The last block is cut off at n, and one block's vectors are released before the next are
        // computed.
        for (Eigen::Index begin = 0; begin < n; begin += block)
            label(begin, own_tok2vec_->forward(doc.tokens, begin, std::min(n, begin + block)),
                  *labels);
    } else {
        labels = std::static_pointer_cast<std::vector<std::int8_t>>(run.state[this]);
    }
    if (!labels || std::find(labels->begin(), labels->end(), -1) != labels->end())
        throw base::RuntimeError(
            QStringLiteral("a senter listens to a tok2vec component that has not run"));
    for (std::size_t i = 0; i < doc.tokens.size(); ++i) {
        Token &token = doc.tokens[i];
        // A value of 0 means undecided. Decisions made earlier, 1 or -1, stay unless overwriting
        // is on.
        if (token.sent_start == 0 || overwrite_) token.sent_start = (*labels)[i] == 1 ? 1 : -1;
    }
}

}  // namespace nlp
