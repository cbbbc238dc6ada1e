/*
 * Loads an entity recognizer from a pipeline folder and runs it over documents. Loading checks the
 * configuration first, then reads the moves and the model and makes sure that they agree.
 * Annotation prepares token rows in blocks, lets the transition system decode greedily while it
 * asks the model to score each state, and converts the resulting token spans to character offsets.
 * A listening model takes its token rows from the run, so the shared tok2vec must have been run
 * before it.
 */
#include "nlp/ner_component.h"

#include "base/errors.h"
#include "nlp/component_cfg.h"
#include "nlp/config_cfg.h"
#include "nlp/parser_model.h"
#include "nlp/thinc_model.h"
#include "nlp/transition_system.h"
#include "nlp/vectors.h"

#include <QDir>

namespace nlp {

struct NerComponent::Impl {
    // The model is loaded with a raw pointer to these vectors. Holding them here keeps them alive
    // as long as the component, and being declared first they are destroyed after the model.
    std::shared_ptr<const Vectors> vectors;
    ParserModel model;
    TransitionSystem moves;
};


NerComponent::NerComponent(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
NerComponent::~NerComponent() = default;

std::unique_ptr<NerComponent> NerComponent::load(const QString &pipeline_dir,
                                                 const std::string &name,
                                                 std::shared_ptr<const Vectors> vectors) {
    const QDir dir(pipeline_dir);
    const ConfigCfg cfg = ConfigCfg::load(dir.filePath(QStringLiteral("config.cfg")));
    const std::string section = "components." + name;
    const QString qname = QString::fromStdString(name);
    if (!cfg.has_section(section))
        cfg.fail(QStringLiteral("the pipeline has no \"%1\" component").arg(qname));
    if (cfg.string(section, "factory") != "ner")
        cfg.fail(QStringLiteral("[%1] is not made by the \"ner\" factory")
                     .arg(QString::fromStdString(section)));
    const ParserModelConfig config = ParserModelConfig::read(cfg, section + ".model");
    const QString cfg_path = dir.filePath(qname + QStringLiteral("/cfg"));
    check_greedy(read_component_cfg(cfg_path), cfg_path);

    const bool needs_vectors = !config.listens && config.tok2vec.include_static_vectors;
    // Vectors passed by the caller are preferred; the folder's own are loaded only when the model
    // needs them and none were given.
    if (needs_vectors && !vectors) vectors = Vectors::load(dir.filePath(QStringLiteral("vocab")));
    auto impl = std::make_unique<Impl>(
        Impl{needs_vectors ? std::move(vectors) : nullptr,
             {},
             TransitionSystem::load(dir.filePath(qname + QStringLiteral("/moves")))});
    const ThincModel model = ThincModel::load(dir.filePath(qname + QStringLiteral("/model")));
    impl->model = ParserModel::load(model, config, impl->vectors.get());
    // Scores are matched to actions by position, so differing counts would pair scores with the
    // wrong actions or run past one of the lists.
    if (static_cast<std::int64_t>(impl->moves.actions().size()) != impl->model.n_classes())
        model.fail(QStringLiteral("the model scores %1 actions, ner/moves lists %2")
                       .arg(impl->model.n_classes())
                       .arg(impl->moves.actions().size()));
    return std::unique_ptr<NerComponent>(new NerComponent(std::move(impl)));
}

void NerComponent::annotate(Doc &doc) const {
    DocRun run;
    annotate(doc, run);
}

void NerComponent::annotate(Doc &doc, DocRun &run) const {
    doc.ents.clear();
    // Set before the early return, so an empty doc also counts as having its entities set.
    doc.ents_set = true;
    if (doc.tokens.empty()) return;
    const ParserModel &model = impl_->model;
    if (model.listens() && !run.tok2vec_rows)
        throw base::RuntimeError(QStringLiteral("the entity recognizer listens to a tok2vec "
                                                "component that has not run"));
    // The states read the current token, the one before and the open entity's first: all close
    // behind the current token, so a few blocks of precomputed rows serve the whole doc.
    RowBlocks precomputed(static_cast<Eigen::Index>(doc.tokens.size()),
                          [&](Eigen::Index begin, Eigen::Index end) {
                              return model.precompute(
                                  model.listens() ? model.project(run.tok2vec_rows(begin, end))
                                                  : model.token_vectors(doc.tokens, begin, end));
                          });
    TransitionSystem::TokenFlags flags;
    flags.is_space.reserve(doc.tokens.size());
    flags.sent_start.reserve(doc.tokens.size());
    for (const Token &t : doc.tokens) {
        flags.is_space.push_back(t.is_space);
        // Only the value 1 marks a sentence start; anything else is passed on as no start.
        flags.sent_start.push_back(t.sent_start == 1);
    }

    const auto spans = impl_->moves.decode_greedy(
        flags, [&](const TransitionSystem::State &state, float *scores) {
            const int open = state.entity_start;
            // The order must match the model's feature slots, and -1 selects a slot's padding. At
            // token 5 with an entity open since token 3 the ids are {5, 3, 4}; with none open they
            // are {5, -1, -1}.
            const int ids[] = {state.position, open, open >= 0 ? state.position - 1 : -1};
            model.score(precomputed, ids, scores);
        });
    for (const EntitySpan &span : spans) {
        const Token &first = doc.tokens[span.start];
        // The span's end is exclusive, so its last token is one before it. If that token starts at
        // character 10 and has length 5, the entity ends at character 15.
        const Token &last = doc.tokens[span.end - 1];
        doc.ents.push_back({QString::fromStdString(span.label), first.idx, last.idx + last.length,
                            span.start, span.end});
    }
}

QStringList NerComponent::labels() const { return impl_->moves.labels(); }
bool NerComponent::listens() const { return impl_->model.listens(); }

}  // namespace nlp
