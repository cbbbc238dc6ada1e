/*
 * Supplies the recorded spaCy results to the tests: pipeline names lead to folders, a folder's
 * expected.json is parsed, and its token list becomes a Doc. Entities are not filled in here, so a
 * caller can let a component set them or add the recorded ones itself.
 */
#include "ner_fixtures.h"

#include "base/text.h"

#include <QFile>

namespace nlp::testing {

std::vector<std::string> tiny_pipeline_names() {
    std::vector<std::string> names;
    // The language varies slowest: it_smlike, it_mdlike, en_smlike and so on, ten names in all.
    for (const char *lang : {"it", "en", "de", "fr", "es"})
        for (const char *kind : {"_smlike", "_mdlike"}) names.push_back(std::string(lang) + kind);
    return names;
}

QString tiny_pipeline_dir(const std::string &name) {
    return QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/pipelines/") + QString::fromStdString(name);
}

nlohmann::json read_json_file(const QString &path) {
    QFile file(path);
    // Only a failed open gives null; malformed JSON still throws from parse.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return nlohmann::json::parse(file.readAll().toStdString());
}

Doc doc_from_expected(const QString &text, const nlohmann::json &expected) {
    Doc doc;
    doc.text = text;
    for (const auto &t : expected.at("tokens")) {
        Token token;
        token.text = QString::fromStdString(t.at("text").get<std::string>());
        token.idx = t.at("idx").get<qsizetype>();
        // Length, lower and lemma are computed here rather than read from the recording, the lemma
        // being simply the lower-cased text.
        token.length = base::text::cp_length(token.text);
        token.whitespace = t.at("whitespace").get<bool>();
        token.norm = QString::fromStdString(t.at("norm").get<std::string>());
        token.lower = base::text::lower(token.text);
        token.lemma = token.lower;
        token.prefix = QString::fromStdString(t.at("prefix").get<std::string>());
        token.suffix = QString::fromStdString(t.at("suffix").get<std::string>());
        token.shape = QString::fromStdString(t.at("shape").get<std::string>());
        token.is_space = t.at("is_space").get<bool>();
        token.is_punct = t.at("is_punct").get<bool>();
        token.is_stop = t.at("is_stop").get<bool>();
        doc.tokens.push_back(token);
    }
    return doc;
}

}  // namespace nlp::testing
