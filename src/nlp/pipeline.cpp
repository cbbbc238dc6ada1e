#include "nlp/pipeline.h"

#include "base/errors.h"
#include "base/paths.h"
#include "base/text.h"
#include "nlp/lexeme_attrs.h"
#include "nlp/lookups.h"
#include "nlp/attribute_ruler.h"
#include "nlp/config_cfg.h"
#include "nlp/dependency_parser.h"
#include "nlp/edit_tree_lemmatizer.h"
#include "nlp/meta.h"
#include "nlp/ner_component.h"
#include "nlp/rule_lemmatizer.h"
#include "nlp/sentence_recognizer.h"
#include "nlp/spanish_lemmatizer.h"
#include "nlp/step_clock.h"
#include "nlp/tagger.h"
#include "nlp/tok2vec_component.h"
#include "nlp/tokenizer_file.h"
#include "nlp/vectors.h"
#include "nlp/wheel.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <future>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace nlp {

struct Pipeline::Impl {
    PipelineMeta meta;
    QString name;
    std::unique_ptr<Tokenizer> tokenizer;
    LexemeAttributes attrs;
    std::vector<std::unique_ptr<Component>> components;  // enabled ones, in pipeline order
    const NerComponent *ner = nullptr;                   // one of them
    std::vector<QString> component_names;                // of components, in the same order
    bool lemmatizes = false;                             // one of them is a lemmatizer
};

namespace {

// Stop words are not part of a pipeline package: they come from spaCy's language data, kept in
// resources/ beside the executable.
QString stop_words_path(const QString &lang) {
    return base::app_dir() + QStringLiteral("/resources/nlp/stop_words/") + lang +
           QStringLiteral(".txt");
}

bool includes_static_vectors(const ConfigCfg &cfg, const std::string &component) {
    for (const char *embed : {".model.embed", ".model.tok2vec.embed"}) {
        const auto value =
            cfg.find("components." + component + embed, "include_static_vectors");
        if (value && *value == true) return true;
    }
    return false;
}

// The components config.cfg's [nlp] pipeline lists and does not disable, in order.
std::vector<std::string> enabled_components(const ConfigCfg &cfg) {
    const std::vector<std::string> names = cfg.string_list("nlp", "pipeline");
    std::vector<std::string> disabled;
    if (cfg.find("nlp", "disabled")) disabled = cfg.string_list("nlp", "disabled");
    std::vector<std::string> enabled;
    for (const std::string &name : names)
        if (std::find(disabled.begin(), disabled.end(), name) == disabled.end())
            enabled.push_back(name);
    return enabled;
}

using VectorsSource = std::function<std::shared_ptr<const Vectors>()>;

// The vectors' key table takes a while to build: it loads on a thread of its own while the
// components that do not read it load, and those that do wait for it.
VectorsSource start_loading_vectors(const ConfigCfg &cfg, const QDir &dir,
                                    const std::vector<std::string> &enabled) {
    std::shared_future<std::shared_ptr<const Vectors>> loading;
    if (std::any_of(enabled.begin(), enabled.end(),
                    [&](const std::string &name) { return includes_static_vectors(cfg, name); })) {
        loading = std::async(std::launch::async, [vocab = dir.filePath(QStringLiteral("vocab"))] {
            return std::shared_ptr<const Vectors>(Vectors::load(vocab));
        });
    }
    return [loading] { return loading.valid() ? loading.get() : nullptr; };
}

struct ComponentSource {
    QString path;  // the pipeline folder
    std::string name;
    QString lang;
    VectorsSource vectors;
};
using ComponentLoader = std::unique_ptr<Component> (*)(const ComponentSource &);

struct Factory {
    const char *name;
    ComponentLoader load;
};

const Factory kFactories[] = {
    {"tok2vec", [](const ComponentSource &s) -> std::unique_ptr<Component> {
         return Tok2VecComponent::load(s.path, s.name, s.vectors());
     }},
    {"parser", [](const ComponentSource &s) -> std::unique_ptr<Component> {
         return DependencyParser::load(s.path, s.name, s.vectors());
     }},
    {"ner", [](const ComponentSource &s) -> std::unique_ptr<Component> {
         return NerComponent::load(s.path, s.name, s.vectors());
     }},
    {"tagger", [](const ComponentSource &s) -> std::unique_ptr<Component> {
         return Tagger::load(s.path, s.name, Tagger::Kind::Tagger);
     }},
    {"morphologizer", [](const ComponentSource &s) -> std::unique_ptr<Component> {
         return Tagger::load(s.path, s.name, Tagger::Kind::Morphologizer);
     }},
    {"senter", [](const ComponentSource &s) -> std::unique_ptr<Component> {
         return SentenceRecognizer::load(s.path, s.name, s.vectors());
     }},
    {"attribute_ruler", [](const ComponentSource &s) -> std::unique_ptr<Component> {
         return AttributeRuler::load(s.path, s.name, s.lang);
     }},
    {"lemmatizer", [](const ComponentSource &s) -> std::unique_ptr<Component> {
         if (SpanishLemmatizer::applies(s.path, s.name, s.lang))
             return SpanishLemmatizer::load(s.path, s.name);
         return RuleLemmatizer::load(s.path, s.name, s.lang);
     }},
    {"trainable_lemmatizer", [](const ComponentSource &s) -> std::unique_ptr<Component> {
         return EditTreeLemmatizer::load(s.path, s.name);
     }},
};

// Each component loads on its own thread.
std::vector<std::future<std::unique_ptr<Component>>> start_loading(
    const ConfigCfg &cfg, const QDir &dir, const QString &lang,
    const std::vector<std::string> &enabled, const VectorsSource &vectors) {
    std::vector<std::future<std::unique_ptr<Component>>> loading;
    for (const std::string &name : enabled) {
        const std::string section = "components." + name;
        if (!cfg.has_section(section))
            cfg.fail(QStringLiteral("the pipeline lists \"%1\" but has no [%2]")
                         .arg(QString::fromStdString(name), QString::fromStdString(section)));
        const std::string factory = cfg.string(section, "factory");
        const auto found = std::find_if(std::begin(kFactories), std::end(kFactories),
                                        [&](const Factory &f) { return factory == f.name; });
        if (found == std::end(kFactories))
            cfg.fail(QStringLiteral("component \"%1\" uses the factory \"%2\", which is not "
                                    "supported")
                         .arg(QString::fromStdString(name), QString::fromStdString(factory)));
        loading.push_back(std::async(std::launch::async, found->load,
                                     ComponentSource{dir.absolutePath(), name, lang, vectors}));
    }
    return loading;
}

// Every listener of the shared tok2vec runs after it, and exactly one component is a "ner";
// returns that one.
const NerComponent *check_order(const ConfigCfg &cfg,
                                const std::vector<std::unique_ptr<Component>> &components) {
    const NerComponent *ner = nullptr;
    bool tok2vec_ran = false;
    for (const auto &component : components) {
        bool listens = false;
        if (dynamic_cast<const Tok2VecComponent *>(component.get())) tok2vec_ran = true;
        if (const auto *parser = dynamic_cast<const DependencyParser *>(component.get()))
            listens = parser->listens();
        if (const auto *senter = dynamic_cast<const SentenceRecognizer *>(component.get()))
            listens = senter->listens();
        if (const auto *found = dynamic_cast<const NerComponent *>(component.get())) {
            if (ner) cfg.fail(QStringLiteral("the pipeline has more than one \"ner\" component"));
            ner = found;
            listens = found->listens();
        }
        if (listens && !tok2vec_ran)
            cfg.fail(QStringLiteral("a component listens to a tok2vec that does not run before it"));
    }
    if (!ner) cfg.fail(QStringLiteral("the pipeline runs no \"ner\" component"));
    return ner;
}

// The enabled components, in pipeline order.
std::vector<std::unique_ptr<Component>> load_components(const QDir &dir, const QString &lang,
                                                        const NerComponent *&ner,
                                                        std::vector<QString> &names_out) {
    const ConfigCfg cfg = ConfigCfg::load(dir.filePath(QStringLiteral("config.cfg")));
    const std::vector<std::string> enabled = enabled_components(cfg);
    for (const std::string &name : enabled) names_out.push_back(QString::fromStdString(name));
    const VectorsSource vectors = start_loading_vectors(cfg, dir, enabled);
    auto loading = start_loading(cfg, dir, lang, enabled, vectors);
    std::vector<std::unique_ptr<Component>> components;
    for (auto &future : loading) components.push_back(future.get());
    vectors();  // a file that does not load fails the pipeline, whoever reads it
    ner = check_order(cfg, components);
    return components;
}

}  // namespace

bool is_supported_factory(std::string_view factory) {
    return std::any_of(std::begin(kFactories), std::end(kFactories),
                       [&](const Factory &f) { return factory == f.name; });
}

Pipeline::Pipeline(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Pipeline::~Pipeline() = default;

namespace {

// The components load on threads of their own, each with its own allocator arena; what they
// freed (file contents, decoded tables) stays mapped unless handed back.
std::shared_ptr<const Pipeline> release_load_memory(std::shared_ptr<const Pipeline> pipeline) {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    return pipeline;
}

}  // namespace

std::shared_ptr<const Pipeline> Pipeline::load(const QString &path) {
    const QFileInfo info(path);
    if (info.isDir()) return release_load_memory(load_folder(info.absoluteFilePath()));
    if (!info.isFile())
        throw base::RuntimeError(QStringLiteral("%1: no such pipeline folder or file").arg(path));
    // A wheel whose pipeline does not load leaves no extraction behind for a later run.
    const QString folder = extract_wheel(path, default_wheel_cache());
    try {
        return release_load_memory(load_folder(folder));
    } catch (...) {
        remove_extraction(folder);
        throw;
    }
}

std::shared_ptr<const Pipeline> Pipeline::load_folder(const QString &folder) {
    const QDir dir(folder);
    // The components' weights and the tokenizer's patterns are independent and each take a
    // while: load them side by side.
    const NerComponent *ner = nullptr;
    std::vector<QString> component_names;
    PipelineMeta meta = PipelineMeta::load(dir.filePath(QStringLiteral("meta.json")));
    auto components = std::async(std::launch::async, [&, lang = meta.lang] {
        return load_components(dir, lang, ner, component_names);
    });
    std::unique_ptr<Tokenizer> tokenizer =
        load_tokenizer(dir.filePath(QStringLiteral("tokenizer")));
    LexemeAttributes attrs(read_lexeme_norms(dir.filePath(QStringLiteral("vocab/lookups.bin"))),
                           read_stop_words(stop_words_path(meta.lang)));
    const QString name = meta.lang + QLatin1Char('_') + meta.name;
    auto impl = std::make_unique<Impl>(Impl{std::move(meta), name, std::move(tokenizer),
                                            std::move(attrs), components.get(), nullptr,
                                            std::move(component_names)});
    impl->ner = ner;
    for (const auto &component : impl->components)
        impl->lemmatizes = impl->lemmatizes ||
                           dynamic_cast<const RuleLemmatizer *>(component.get()) ||
                           dynamic_cast<const SpanishLemmatizer *>(component.get()) ||
                           dynamic_cast<const EditTreeLemmatizer *>(component.get());
    return std::shared_ptr<const Pipeline>(new Pipeline(std::move(impl)));
}

Doc Pipeline::tokenize(const QString &text) const {
    Doc doc;
    doc.text = text;
    const std::u32string chars = text.toStdU32String();
    const std::vector<TokenSpan> spans = impl_->tokenizer->tokenize(chars);
    doc.tokens.reserve(spans.size());
    // Like spaCy's lexemes: the attributes of a word are computed once per doc, and every token
    // of it shares their strings, which keeps a long doc's tokens small.
    QHash<QString, Token> lexemes;
    for (const TokenSpan &span : spans) {
        const QString text = base::text::from_u32(
            std::u32string_view(chars).substr(std::size_t(span.idx), std::size_t(span.length)));
        auto lexeme = lexemes.constFind(text);
        if (lexeme == lexemes.cend()) {
            Token fresh;
            fresh.text = text;
            impl_->attrs.fill(fresh);
            lexeme = lexemes.insert(text, fresh);
        }
        Token token = *lexeme;
        token.idx = span.idx;
        token.length = span.length;
        token.whitespace = span.whitespace;
        // A tokenizer exception's norm belongs to the token, not the word.
        if (!span.norm.isNull()) token.norm = span.norm;
        token.head = static_cast<int>(doc.tokens.size());
        doc.tokens.push_back(std::move(token));
    }
    if (!doc.tokens.empty()) doc.tokens.front().sent_start = 1;
    return doc;
}

Doc Pipeline::process(const QString &text, StepTimes *times) const {
    const auto &components = impl_->components;
    if (times && times->names.empty()) {
        times->names.push_back(QStringLiteral("tokenizer"));
        times->names.insert(times->names.end(), impl_->component_names.begin(),
                            impl_->component_names.end());
        times->seconds.assign(times->names.size(), 0.0);
    }
    StepClock clock(times ? &times->seconds : nullptr);
    Doc doc;
    clock.run(0, [&] { doc = tokenize(text); });
    DocRun run;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::size_t registered = run.tok2vec_listeners.size();
        clock.run(i + 1, [&] { components[i]->prepare(doc, run); });
        if (!times) continue;
        // Time spent in a listener is its component's.
        for (std::size_t k = registered; k < run.tok2vec_listeners.size(); ++k)
            run.tok2vec_listeners[k] = [&clock, step = i + 1,
                                        listener = std::move(run.tok2vec_listeners[k])](
                                           Eigen::Index begin, const Matrix &rows) {
                clock.run(step, [&] { listener(begin, rows); });
            };
    }
    for (std::size_t i = 0; i < components.size(); ++i)
        clock.run(i + 1, [&] { components[i]->annotate(doc, run); });
    // Without a lemmatizer spaCy leaves lemmas empty; the context rule reads the lower-cased
    // text instead. A lemmatizer's empty lemma (a rule that removed the whole word) stays, as
    // in spaCy.
    QSet<QString> lemmas;  // one copy of each lemma text
    for (Token &token : doc.tokens)
        token.lemma =
            *lemmas.insert(token.lemma.isEmpty() && !impl_->lemmatizes ? token.lower : token.lemma);
    return doc;
}

const QString &Pipeline::lang() const { return impl_->meta.lang; }
const QString &Pipeline::name() const { return impl_->name; }
const QString &Pipeline::version() const { return impl_->meta.version; }
QStringList Pipeline::ner_labels() const { return impl_->ner->labels(); }

}  // namespace nlp
