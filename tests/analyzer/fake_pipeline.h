#pragma once

// A stand-in NER pipeline: tokens split at blanks and punctuation (stop words flagged from a
// small list), entities found by exact text. Header-only: the detector tests use it too.

#include "analyzer/ner_pipeline.h"
#include "base/errors.h"
#include "base/text.h"

#include <QStringList>

#include <new>
#include <utility>
#include <vector>

namespace analyzer::testing {

class FakePipeline : public NerPipeline {
public:
    // (text, label) pairs: every occurrence of the text becomes an entity with that label.
    explicit FakePipeline(std::vector<std::pair<QString, QString>> entities = {},
                          QStringList stop_words = {});
    nlp::Doc process(const QString &text) const override;
    mutable int calls = 0;
    bool fail = false;           // process throws base::RuntimeError
    bool out_of_memory = false;  // process throws std::bad_alloc

private:
    std::vector<std::pair<QString, QString>> entities_;
    QStringList stop_words_;
};

inline FakePipeline::FakePipeline(std::vector<std::pair<QString, QString>> entities,
                                  QStringList stop_words)
    : entities_(std::move(entities)), stop_words_(std::move(stop_words)) {}

inline nlp::Doc FakePipeline::process(const QString &text) const {
    ++calls;
    if (fail) throw base::RuntimeError(QStringLiteral("pipeline failed"));
    if (out_of_memory) throw std::bad_alloc();
    nlp::Doc doc;
    doc.text = text;
    const std::u32string cps = base::text::to_u32(text);
    const auto n = static_cast<qsizetype>(cps.size());
    for (qsizetype i = 0; i < n;) {
        if (cps[i] == U' ') {
            ++i;
            continue;
        }
        qsizetype j = i;
        const bool punct = base::text::is_punct(cps[i]);
        if (punct) {
            ++j;
        } else {
            while (j < n && cps[j] != U' ' && !base::text::is_punct(cps[j])) ++j;
        }
        nlp::Token token;
        token.text = base::text::from_u32(std::u32string_view(cps).substr(i, j - i));
        token.idx = i;
        token.length = j - i;
        token.lower = base::text::lower(token.text);
        token.lemma = token.lower;
        token.is_punct = punct;
        token.is_stop = stop_words_.contains(token.lower);
        doc.tokens.push_back(token);
        i = j;
    }
    for (const auto &[entity_text, label] : entities_) {
        const std::u32string needle = base::text::to_u32(entity_text);
        for (auto at = cps.find(needle); at != std::u32string::npos;
             at = cps.find(needle, at + needle.size())) {
            nlp::Entity entity;
            entity.label = label;
            entity.start_char = static_cast<qsizetype>(at);
            entity.end_char = static_cast<qsizetype>(at + needle.size());
            doc.ents.push_back(entity);
        }
    }
    return doc;
}

}  // namespace analyzer::testing
