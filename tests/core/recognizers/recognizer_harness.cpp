/*
 * Turns a text into findings that tests can compare, either from one recognizer called directly or
 * from an analyzer engine built for the call. The engine gets its tokens from BlankTokenPipeline,
 * which cuts the text without a language model. Both ways end in to_found(), so their results
 * share one order and one form.
 */
#include "recognizer_harness.h"

#include "analyzer/analyzer_engine.h"
#include "analyzer/spacy_nlp_engine.h"
#include "base/text.h"

#include <algorithm>

namespace recognizer_testing {
namespace {

using analyzer::RecognizerResult;

// Stop words of the stand-in pipeline: the function words the corpus texts use.
const QStringList kStopWords = {"il", "la", "di",  "del", "è",   "a",   "the",
                                "is", "of", "my",  "der", "die", "ist", "le",
                                "de", "du", "est", "el",  "es",  "mi",  "su"};

std::vector<Found> to_found(const std::vector<RecognizerResult> &results, const QString &text) {
    std::vector<RecognizerResult> sorted = results;
    // Results with the same start and entity keep the order in which they arrived, as the sort is
    // stable.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        return a.start != b.start ? a.start < b.start : a.entity_type < b.entity_type;
    });
    std::vector<Found> found;
    for (const auto &r : sorted) {
        // The positions count code points, not UTF-16 units; slicing the QString directly would go
        // wrong after an emoji.
        found.push_back({r.entity_type, base::text::cp_slice(text, r.start, r.end), r.score});
    }
    return found;
}

}  // namespace

nlp::Doc BlankTokenPipeline::process(const QString &text) const {
    last_text = text;
    nlp::Doc doc;
    doc.text = text;
    const std::u32string cps = base::text::to_u32(text);
    const auto n = qsizetype(cps.size());
    // Walks over code points. "Rossi, 12" gives "Rossi" at 0, "," at 5 and "12" at 7.
    for (qsizetype i = 0; i < n;) {
        if (base::text::is_space(cps[i])) {
            ++i;
            continue;
        }
        const bool punct = base::text::is_punct(cps[i]);
        qsizetype j = i + 1;
        // For a punctuation mark the loop ends at once, so "..." becomes three tokens of length 1.
        while (!punct && j < n && !base::text::is_space(cps[j]) && !base::text::is_punct(cps[j])) {
            ++j;
        }
        nlp::Token token;
        token.text = base::text::from_u32(std::u32string_view(cps).substr(i, j - i));
        token.idx = i;
        token.length = j - i;
        token.lower = base::text::lower(token.text);
        token.lemma = token.lower;
        token.is_punct = punct;
        // Looked up in lower case, so "Il" at the start of a sentence counts as well.
        token.is_stop = kStopWords.contains(token.lower);
        doc.tokens.push_back(token);
        i = j;
    }
    return doc;
}

std::vector<Found> found_by(const core::detectors::RecognizerPtr &recognizer, const QString &text) {
    return to_found(recognizer->analyze(text, recognizer->supported_entities(), {}), text);
}

std::vector<Found> analyzed(const std::vector<core::detectors::RecognizerPtr> &recognizers,
                            const QString &language, const QString &text, double threshold) {
    auto pipelines = std::make_shared<analyzer::PipelineMap>();
    pipelines->emplace_back(language, std::make_shared<BlankTokenPipeline>());
    analyzer::AnalyzerEngine engine(std::make_shared<analyzer::SpacyNlpEngine>(pipelines),
                                    {language});
    QStringList entities;
    for (const auto &recognizer : recognizers) {
        engine.registry().add_recognizer(recognizer);
        entities << recognizer->supported_entities();
    }
    // Several recognizers may support the same entity; the engine is asked for each name once.
    entities.removeDuplicates();
    return to_found(engine.analyze(text, language, entities, threshold), text);
}

}  // namespace recognizer_testing
