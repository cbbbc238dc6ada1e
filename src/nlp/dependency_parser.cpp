/*
 * Runs the arc-eager parser over a doc and writes heads, labels and sentence starts to its tokens.
 * prepare() has to come before annotate() on the same DocRun: it stores a Run there and, if the
 * model listens to the shared tok2vec, registers a listener that moves the parse forward with each
 * block. annotate() takes the parse to its end, writes the result and drops the stored state. What
 * changes during a parse lives in Run, not in the component.
 */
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
    // An absent setting counts as false.
    if (cfg.find(section, "learn_tokens").value_or(false) == true)
        cfg.fail(QStringLiteral("[%1] learn_tokens = true is not supported").arg(qname));
    const ParserModelConfig config = ParserModelConfig::read(cfg, section + ".model");
    if (config.n_features != ArcEager::kFeatures)
        cfg.fail(QStringLiteral("[%1.model] state_type must be \"parser\"").arg(qname));
    const QString cfg_path = dir.filePath(qname + QStringLiteral("/cfg"));
    check_greedy(read_component_cfg(cfg_path), cfg_path);

    auto parser = std::make_unique<DependencyParser>();
    // Vectors are needed only when the parser has its own tok2vec that includes them. The caller's
    // are preferred to loading them from vocab, and the parser keeps a share because the model is
    // given just a bare pointer.
    if (!config.listens && config.tok2vec.include_static_vectors) {
        if (!vectors) vectors = Vectors::load(dir.filePath(QStringLiteral("vocab")));
        parser->vectors_ = std::move(vectors);
    }
    parser->moves_ = ArcEager::load(dir.filePath(qname + QStringLiteral("/moves")));
    const ThincModel model = ThincModel::load(dir.filePath(qname + QStringLiteral("/model")));
    parser->model_ = ParserModel::load(model, config, parser->vectors_.get());
    // Scores and actions are matched by position, so both lists must have the same length.
    if (static_cast<std::int64_t>(parser->moves_.actions().size()) != parser->model_.n_classes())
        model.fail(QStringLiteral("the model scores %1 actions, %2/moves lists %3")
                       .arg(parser->model_.n_classes())
                       .arg(qname)
                       .arg(parser->moves_.actions().size()));
    return parser;
}

// One doc's parse in progress and the precomputed rows of the tokens it reads. The stack holds
// tokens of the current sentence only, so a few kept blocks serve almost every state; a very
// long sentence makes evicted blocks be computed again, with the same values.
struct DependencyParser::Run {
    // Declared first because members are built in this order: parse and precomputed are both made
    // from preset after the argument has been moved into it.
    std::vector<int> preset;
    ArcEager::Parse parse;
    RowBlocks precomputed;
    std::vector<float> scores;

    Run(const ArcEager &moves, std::vector<int> preset_sent_start, RowBlocks::Compute compute,
        std::size_t n_actions)
        : preset(std::move(preset_sent_start)),
          parse(moves, preset),
          precomputed(static_cast<Eigen::Index>(preset.size()), std::move(compute)),
          scores(n_actions) {}
};

// Steps as long as the furthest token the next features read is available. With 100 tokens
// available, a lookahead of 99 goes on and one of 100 waits; the state is kept, so the next call
// resumes there. A lookahead of -1 never waits.
void DependencyParser::advance(Run &run, Eigen::Index available) const {
    while (!run.parse.is_final() && run.parse.lookahead() < available) {
        const ArcEager::FeatureIds ids = run.parse.features();
        model_.score(run.precomputed, ids.data(), run.scores.data());
        run.parse.step(run.scores.data());
    }
}

void DependencyParser::prepare(const Doc &doc, DocRun &run) const {
    const auto n = static_cast<Eigen::Index>(doc.tokens.size());
    // No state is stored for an empty doc, and annotate() returns before looking for one.
    if (n == 0) return;
    std::vector<int> preset(doc.tokens.size());
    // Copied before any component annotates, so sentence starts set later in the run do not
    // constrain this parse.
    for (Eigen::Index i = 0; i < n; ++i) preset[i] = doc.tokens[i].sent_start;
    auto state = std::make_shared<Run>(
        moves_, std::move(preset),
        [this, &doc, &run](Eigen::Index begin, Eigen::Index end) {
            // Computes a block that is not held: from the shared tok2vec's rows when listening,
            // else from the model's own token vectors. The lambda refers to doc and run, which
            // must therefore outlive the state.
            return model_.precompute(model_.listens() ? model_.project(run.tok2vec_rows(begin, end))
                                                      : model_.token_vectors(doc.tokens, begin, end));
        },
        moves_.actions().size());
    run.state[this] = state;
    if (!model_.listens()) return;
    // The listener shares ownership of the state, which thus lives on in the listener list after
    // annotate() erases its entry.
    run.tok2vec_listeners.push_back([this, state](Eigen::Index begin, const Matrix &rows) {
        // Stored before advancing, so that the steps find these rows instead of computing them
        // again.
        state->precomputed.insert(begin, model_.precompute(model_.project(rows)));
        advance(*state, begin + rows.rows());
    });
}

void DependencyParser::annotate(Doc &doc, DocRun &run) const {
    const auto n = static_cast<Eigen::Index>(doc.tokens.size());
    if (n == 0) return;
    // The lookup adds a null entry if prepare() has not run, which the test below catches.
    const auto state = std::static_pointer_cast<Run>(run.state[this]);
    if (!state || (model_.listens() && !run.tok2vec_rows))
        throw base::RuntimeError(
            QStringLiteral("the parser listens to a tok2vec component that has not run"));
    // Every token is available now. Without listening, the whole parse happens here; otherwise
    // only the steps still left.
    advance(*state, n);
    DependencyParse parse = state->parse.result();
    std::vector<bool> is_space(doc.tokens.size());
    for (Eigen::Index i = 0; i < n; ++i) is_space[i] = doc.tokens[i].is_space;
    deprojectivize(parse, is_space);
    // Taken after deprojectivize(), so that the sentence starts follow from the final heads.
    const std::vector<int> starts = sentence_starts(parse.heads);
    std::vector<QString> labels;  // one copy of each label text
    for (const std::string &name : parse.names) labels.push_back(QString::fromStdString(name));
    for (Eigen::Index i = 0; i < n; ++i) {
        Token &token = doc.tokens[i];
        token.head = parse.heads[i];
        token.dep = labels[std::size_t(parse.labels[i])];
        // Replaces the preset value for each token, including those that were open.
        token.sent_start = starts[i];
    }
    run.state.erase(this);
}

}  // namespace nlp
