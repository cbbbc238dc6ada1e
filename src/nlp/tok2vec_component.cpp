/*
 * Loads a token vector model and offers its rows in two ways. prepare() installs a function that
 * computes a requested range on demand, while annotate() runs over the doc block by block and
 * passes each block to the listeners, which must be registered in the run by then.
 */
#include "nlp/tok2vec_component.h"

#include "nlp/config_cfg.h"
#include "nlp/row_blocks.h"
#include "nlp/vectors.h"

#include <QDir>

namespace nlp {

std::unique_ptr<Tok2VecComponent> Tok2VecComponent::load(const QString &pipeline_dir,
                                                         const std::string &name,
                                                         std::shared_ptr<const Vectors> vectors) {
    const QDir dir(pipeline_dir);
    const ConfigCfg cfg = ConfigCfg::load(dir.filePath(QStringLiteral("config.cfg")));
    const Tok2VecConfig config = Tok2VecConfig::read(cfg, "components." + name + ".model");
    auto component = std::make_unique<Tok2VecComponent>();
    // The model keeps only a raw pointer, so the component shares ownership, and must do so before
    // the pointer is taken below. Without static vectors it stays null.
    if (config.include_static_vectors) component->vectors_ = std::move(vectors);
    component->model_ = Tok2Vec::load(
        ThincModel::load(dir.filePath(QString::fromStdString(name) + QStringLiteral("/model"))),
        config, component->vectors_.get());
    return component;
}

// Nothing is computed here. The function refers to this component and to the doc, so both must
// outlive its use.
void Tok2VecComponent::prepare(const Doc &doc, DocRun &run) const {
    run.tok2vec_rows = [this, &doc](Eigen::Index begin, Eigen::Index end) {
        return model_.forward(doc.tokens, begin, end);
    };
}

void Tok2VecComponent::annotate(Doc &doc, DocRun &run) const {
    const auto n = static_cast<Eigen::Index>(doc.tokens.size());
    // The listeners' blocks of precomputed rows are cut the same way.
    const Eigen::Index block = RowBlocks::block_tokens_for(n);
    // The last block may be shorter, and an empty doc calls no listener. forward() brings in
    // neighbours across the cuts, so the block size does not change the context a token sees.
    for (Eigen::Index begin = 0; begin < n; begin += block) {
        const Matrix rows = model_.forward(doc.tokens, begin, std::min(n, begin + block));
        for (const auto &listener : run.tok2vec_listeners) listener(begin, rows);
    }
}

}  // namespace nlp
