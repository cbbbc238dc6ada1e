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

// The components config.cfg's [nlp] pipeline lists and does not disable, in order; each is
// loaded on its own thread.
std::vector<std::unique_ptr<Component>> load_components(const QDir &dir, const QString &lang,
                                                        const NerComponent *&ner,
                                                        std::vector<QString> &names_out) {
    const ConfigCfg cfg = ConfigCfg::load(dir.filePath(QStringLiteral("config.cfg")));
    const std::vector<std::string> names = cfg.string_list("nlp", "pipeline");
    std::vector<std::string> disabled;
    if (cfg.find("nlp", "disabled")) disabled = cfg.string_list("nlp", "disabled");
    std::vector<std::string> enabled;
    for (const std::string &name : names)
        if (std::find(disabled.begin(), disabled.end(), name) == disabled.end())
            enabled.push_back(name);
    for (const std::string &name : enabled) names_out.push_back(QString::fromStdString(name));

    const QString path = dir.absolutePath();
    // The vectors' key table takes a while to build: the components that do not read it load
    // meanwhile, the others wait for it on their own threads.
    std::shared_future<std::shared_ptr<const Vectors>> vectors_loading;
    if (std::any_of(enabled.begin(), enabled.end(),
                    [&](const std::string &name) { return includes_static_vectors(cfg, name); })) {
        vectors_loading =
            std::async(std::launch::async, [vocab = dir.filePath(QStringLiteral("vocab"))] {
                return std::shared_ptr<const Vectors>(Vectors::load(vocab));
            });
    }
    const auto vectors = [vectors_loading] {
        return vectors_loading.valid() ? vectors_loading.get() : nullptr;
    };
    std::vector<std::future<std::unique_ptr<Component>>> loading;
    for (const std::string &name : enabled) {
        const std::string section = "components." + name;
        if (!cfg.has_section(section))
            cfg.fail(QStringLiteral("the pipeline lists \"%1\" but has no [%2]")
                         .arg(QString::fromStdString(name), QString::fromStdString(section)));
        const std::string factory = cfg.string(section, "factory");
        if (factory == "tok2vec") {
            loading.push_back(std::async(std::launch::async, [=]() -> std::unique_ptr<Component> {
                return Tok2VecComponent::load(path, name, vectors());
            }));
        } else if (factory == "parser") {
            loading.push_back(std::async(std::launch::async, [=]() -> std::unique_ptr<Component> {
                return DependencyParser::load(path, name, vectors());
            }));
        } else if (factory == "ner") {
            loading.push_back(std::async(std::launch::async, [=]() -> std::unique_ptr<Component> {
                return NerComponent::load(path, name, vectors());
            }));
        } else if (factory == "tagger" || factory == "morphologizer") {
            const auto kind =
                factory == "tagger" ? Tagger::Kind::Tagger : Tagger::Kind::Morphologizer;
            loading.push_back(std::async(std::launch::async, [=]() -> std::unique_ptr<Component> {
                return Tagger::load(path, name, kind);
            }));
        } else if (factory == "senter") {
            loading.push_back(std::async(std::launch::async, [=]() -> std::unique_ptr<Component> {
                return SentenceRecognizer::load(path, name, vectors());
            }));
        } else if (factory == "attribute_ruler") {
            loading.push_back(std::async(std::launch::async, [=]() -> std::unique_ptr<Component> {
                return AttributeRuler::load(path, name, lang);
            }));
        } else if (factory == "lemmatizer" && SpanishLemmatizer::applies(path, name, lang)) {
            loading.push_back(std::async(std::launch::async, [=]() -> std::unique_ptr<Component> {
                return SpanishLemmatizer::load(path, name);
            }));
        } else if (factory == "lemmatizer") {
            loading.push_back(std::async(std::launch::async, [=]() -> std::unique_ptr<Component> {
                return RuleLemmatizer::load(path, name, lang);
            }));
        } else if (factory == "trainable_lemmatizer") {
            loading.push_back(std::async(std::launch::async, [=]() -> std::unique_ptr<Component> {
                return EditTreeLemmatizer::load(path, name);
            }));
        } else {
            cfg.fail(QStringLiteral("component \"%1\" uses the factory \"%2\", which is not "
                                    "supported")
                         .arg(QString::fromStdString(name), QString::fromStdString(factory)));
        }
    }
    std::vector<std::unique_ptr<Component>> components;
    for (auto &future : loading) components.push_back(future.get());
    vectors();  // a file that does not load fails the pipeline, whoever reads it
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
    return components;
}

}  // namespace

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
