#include "analyzer/context_enhancer.h"

#include "base/text.h"

#include <algorithm>

namespace analyzer {

namespace {

// The first token that ends after the start, i.e. the token the result starts in (tokens are in
// text order and do not overlap).
std::ptrdiff_t match_token(const std::vector<NlpToken> &tokens, qsizetype start) {
    const auto found = std::partition_point(tokens.begin(), tokens.end(), [&](const NlpToken &t) {
        return t.idx != start && t.idx + t.length <= start;
    });
    return found == tokens.end() ? -1 : found - tokens.begin();
}

// The lower-cased lemmas the rule compares with, nearest first.
QStringList context_lemmas(const NlpArtifacts &nlp_artifacts, qsizetype start) {
    QStringList lemmas;
    const auto &tokens = nlp_artifacts.tokens;
    for (std::ptrdiff_t i = match_token(tokens, start);
         i >= 0 && lemmas.size() < ContextEnhancer::context_prefix_count; --i) {
        const NlpToken &token = tokens[static_cast<std::size_t>(i)];
        if (token.is_stop || token.is_punct) continue;
        lemmas << base::text::lower(token.lemma);
    }
    return lemmas;
}

}  // namespace

void ContextEnhancer::enhance(std::vector<RecognizerResult> &results,
                              const NlpArtifacts &nlp_artifacts,
                              const std::vector<std::shared_ptr<EntityRecognizer>> &recognizers) {
    for (RecognizerResult &result : results) {
        const auto recognizer =
            std::find_if(recognizers.begin(), recognizers.end(),
                         [&](const auto &r) { return r->id() == result.recognizer_identifier; });
        if (recognizer == recognizers.end() || (*recognizer)->context().isEmpty()) continue;
        const QStringList lemmas = context_lemmas(nlp_artifacts, result.start);
        const bool supported = std::any_of(
            (*recognizer)->context().begin(), (*recognizer)->context().end(),
            [&](const QString &word) {
                const QString needle = base::text::lower(word);
                return std::any_of(lemmas.begin(), lemmas.end(),
                                   [&](const QString &lemma) { return lemma.contains(needle); });
            });
        if (supported) {
            result.score = std::min(std::max(result.score + context_similarity_factor,
                                             min_score_with_context_similarity),
                                    EntityRecognizer::MAX_SCORE);
        }
    }
}

}  // namespace analyzer
