#include "nlp/pipeline.h"

#include "base/errors.h"
#include "base/paths.h"
#include "base/text.h"
#include "nlp/lexeme_attrs.h"
#include "nlp/lookups.h"
#include "nlp/meta.h"
#include "nlp/ner_component.h"
#include "nlp/tokenizer_file.h"
#include "nlp/wheel.h"

#include <QDir>
#include <QFileInfo>

#include <future>

namespace nlp {

struct Pipeline::Impl {
    PipelineMeta meta;
    QString name;
    std::unique_ptr<Tokenizer> tokenizer;
    LexemeAttributes attrs;
    std::unique_ptr<NerComponent> ner;
};

namespace {

// Stop words are not part of a pipeline package: they come from spaCy's language data, kept in
// resources/ beside the executable.
QString stop_words_path(const QString &lang) {
    return base::app_dir() + QStringLiteral("/resources/nlp/stop_words/") + lang +
           QStringLiteral(".txt");
}

QString pipeline_folder(const QString &path) {
    const QFileInfo info(path);
    if (info.isDir()) return info.absoluteFilePath();
    if (info.isFile()) return extract_wheel(path, default_wheel_cache());
    throw base::RuntimeError(QStringLiteral("%1: no such pipeline folder or file").arg(path));
}

}  // namespace

Pipeline::Pipeline(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Pipeline::~Pipeline() = default;

std::shared_ptr<const Pipeline> Pipeline::load(const QString &path) {
    const QDir dir(pipeline_folder(path));
    // The entity recognizer's weights and the tokenizer's patterns are independent and both
    // take a while: load them side by side.
    auto ner = std::async(std::launch::async, NerComponent::load, dir.absolutePath());
    PipelineMeta meta = PipelineMeta::load(dir.filePath(QStringLiteral("meta.json")));
    std::unique_ptr<Tokenizer> tokenizer =
        load_tokenizer(dir.filePath(QStringLiteral("tokenizer")));
    LexemeAttributes attrs(read_lexeme_norms(dir.filePath(QStringLiteral("vocab/lookups.bin"))),
                           read_stop_words(stop_words_path(meta.lang)));
    const QString name = meta.lang + QLatin1Char('_') + meta.name;
    auto impl = std::make_unique<Impl>(
        Impl{std::move(meta), name, std::move(tokenizer), std::move(attrs), ner.get()});
    return std::shared_ptr<const Pipeline>(new Pipeline(std::move(impl)));
}

Doc Pipeline::tokenize(const QString &text) const {
    Doc doc;
    doc.text = text;
    const std::u32string chars = text.toStdU32String();
    const std::vector<TokenSpan> spans = impl_->tokenizer->tokenize(chars);
    doc.tokens.reserve(spans.size());
    for (const TokenSpan &span : spans) {
        Token token;
        token.text = base::text::from_u32(
            std::u32string_view(chars).substr(std::size_t(span.idx), std::size_t(span.length)));
        token.idx = span.idx;
        token.length = span.length;
        token.whitespace = span.whitespace;
        token.norm = span.norm;
        impl_->attrs.fill(token);
        doc.tokens.push_back(std::move(token));
    }
    return doc;
}

Doc Pipeline::process(const QString &text) const {
    Doc doc = tokenize(text);
    impl_->ner->annotate(doc);
    return doc;
}

const QString &Pipeline::lang() const { return impl_->meta.lang; }
const QString &Pipeline::name() const { return impl_->name; }
const QString &Pipeline::version() const { return impl_->meta.version; }
QStringList Pipeline::ner_labels() const { return impl_->ner->labels(); }

}  // namespace nlp
