#include "nlp/dependency_parser.h"

#include "base/errors.h"
#include "nlp/component_cfg.h"
#include "nlp/config_cfg.h"
#include "nlp/dependency_tree.h"
#include "nlp/vectors.h"

#include <QDir>

namespace nlp {

std::unique_ptr<DependencyParser> DependencyParser::load(const QString &pipeline_dir,
                                                         const std::string &name,
                                                         std::shared_ptr<const Vectors> vectors) {
    const QDir dir(pipeline_dir);
    const QString qname = QString::fromStdString(name);
    const ConfigCfg cfg = ConfigCfg::load(dir.filePath(QStringLiteral("config.cfg")));
    const std::string section = "components." + name;
    if (cfg.find(section, "learn_tokens").value_or(false) == true)
        cfg.fail(QStringLiteral("[%1] learn_tokens = true is not supported").arg(qname));
    const ParserModelConfig config = ParserModelConfig::read(cfg, section + ".model");
    if (config.n_features != ArcEager::kFeatures)
        cfg.fail(QStringLiteral("[%1.model] state_type must be \"parser\"").arg(qname));
    const QString cfg_path = dir.filePath(qname + QStringLiteral("/cfg"));
    check_greedy(read_component_cfg(cfg_path), cfg_path);

    auto parser = std::make_unique<DependencyParser>();
    if (!config.listens && config.tok2vec.include_static_vectors) {
        if (!vectors) vectors = Vectors::load(dir.filePath(QStringLiteral("vocab")));
        parser->vectors_ = std::move(vectors);
    }
    parser->moves_ = ArcEager::load(dir.filePath(qname + QStringLiteral("/moves")));
    const ThincModel model = ThincModel::load(dir.filePath(qname + QStringLiteral("/model")));
    parser->model_ = ParserModel::load(model, config, parser->vectors_.get());
    if (static_cast<std::int64_t>(parser->moves_.actions().size()) != parser->model_.n_classes())
        model.fail(QStringLiteral("the model scores %1 actions, %2/moves lists %3")
                       .arg(parser->model_.n_classes())
                       .arg(qname)
                       .arg(parser->moves_.actions().size()));
    return parser;
}

void DependencyParser::annotate(Doc &doc, DocRun &run) const {
    const auto n = static_cast<Eigen::Index>(doc.tokens.size());
    if (n == 0) return;
    if (model_.listens() && run.tok2vec.rows() != n)
        throw base::RuntimeError(
            QStringLiteral("the parser listens to a tok2vec component that has not run"));
    const Matrix precomputed = model_.precompute(
        model_.listens() ? model_.project(run.tok2vec) : model_.token_vectors(doc.tokens));
    std::vector<int> preset(doc.tokens.size());
    std::vector<bool> is_space(doc.tokens.size());
    for (Eigen::Index i = 0; i < n; ++i) {
        preset[i] = doc.tokens[i].sent_start;
        is_space[i] = doc.tokens[i].is_space;
    }
    DependencyParse parse =
        moves_.parse(preset, [&](const ArcEager::FeatureIds &ids, float *scores) {
            model_.score(precomputed, ids.data(), scores);
        });
    deprojectivize(parse, is_space);
    const std::vector<int> starts = sentence_starts(parse.heads);
    for (Eigen::Index i = 0; i < n; ++i) {
        Token &token = doc.tokens[i];
        token.head = parse.heads[i];
        token.dep = QString::fromStdString(parse.labels[i]);
        token.sent_start = starts[i];
    }
}

}  // namespace nlp
