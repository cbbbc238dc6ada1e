#include "nlp/ner_component.h"

#include "base/errors.h"
#include "nlp/config_cfg.h"
#include "nlp/parser_model.h"
#include "nlp/thinc_model.h"
#include "nlp/transition_system.h"
#include "nlp/vectors.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace nlp {

struct NerComponent::Impl {
    std::unique_ptr<Vectors> vectors;
    ParserModel model;
    TransitionSystem moves;
};

namespace {

constexpr const char *kModelSection = "components.ner.model";

// ner/cfg overrides the factory's settings; only greedy decoding (beam width 1) is implemented.
void check_component_cfg(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw base::RuntimeError(QStringLiteral("%1: cannot read the component settings (%2)")
                                     .arg(path, file.errorString()));
    const QJsonDocument cfg = QJsonDocument::fromJson(file.readAll());
    if (!cfg.isObject())
        throw base::RuntimeError(QStringLiteral("%1: not a JSON object").arg(path));
    const int beam_width = cfg.object().value(QStringLiteral("beam_width")).toInt(1);
    if (beam_width != 1)
        throw base::RuntimeError(
            QStringLiteral("%1: beam_width %2 is not supported, only greedy decoding")
                .arg(path)
                .arg(beam_width));
}

}  // namespace

NerComponent::NerComponent(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NerComponent::~NerComponent() = default;

std::unique_ptr<NerComponent> NerComponent::load(const QString &pipeline_dir) {
    const QDir dir(pipeline_dir);
    const ConfigCfg cfg = ConfigCfg::load(dir.filePath(QStringLiteral("config.cfg")));
    if (!cfg.has_section("components.ner"))
        cfg.fail(QStringLiteral("the pipeline has no \"ner\" component"));
    if (cfg.string("components.ner", "factory") != "ner")
        cfg.fail(QStringLiteral("[components.ner] is not made by the \"ner\" factory"));
    const ParserModelConfig config = ParserModelConfig::read(cfg, kModelSection);
    check_component_cfg(dir.filePath(QStringLiteral("ner/cfg")));

    auto impl = std::make_unique<Impl>(Impl{
        config.tok2vec.include_static_vectors ? Vectors::load(dir.filePath(QStringLiteral("vocab")))
                                              : nullptr,
        {},
        TransitionSystem::load(dir.filePath(QStringLiteral("ner/moves")))});
    const ThincModel model = ThincModel::load(dir.filePath(QStringLiteral("ner/model")));
    impl->model = ParserModel::load(model, config, impl->vectors.get());
    if (static_cast<std::int64_t>(impl->moves.actions().size()) != impl->model.n_classes())
        model.fail(QStringLiteral("the model scores %1 actions, ner/moves lists %2")
                       .arg(impl->model.n_classes())
                       .arg(impl->moves.actions().size()));
    return std::unique_ptr<NerComponent>(new NerComponent(std::move(impl)));
}

void NerComponent::annotate(Doc &doc) const {
    doc.ents.clear();
    if (doc.tokens.empty()) return;
    const Matrix precomputed = impl_->model.precompute(doc.tokens);
    std::vector<bool> is_space;
    is_space.reserve(doc.tokens.size());
    for (const Token &t : doc.tokens) is_space.push_back(t.is_space);

    const auto spans = impl_->moves.decode_greedy(
        is_space, [&](const TransitionSystem::State &state, float *scores) {
            const int open = state.entity_start;
            impl_->model.score(precomputed,
                               {state.position, open, open >= 0 ? state.position - 1 : -1}, scores);
        });
    for (const EntitySpan &span : spans) {
        const Token &first = doc.tokens[span.start];
        const Token &last = doc.tokens[span.end - 1];
        doc.ents.push_back({QString::fromStdString(span.label), first.idx, last.idx + last.length,
                            span.start, span.end});
    }
}

QStringList NerComponent::labels() const { return impl_->moves.labels(); }

}  // namespace nlp
