#include "analyzer/context_enhancer.h"

#include "base/text.h"

#include <algorithm>
#include <unordered_map>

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

// What every result of one analysis shares. Results crowd into the same tokens (a run such as
// "1.1.1.1…" is one token holding thousands of results, after thousands of punctuation tokens),
// so each token's lemma is searched once per recognizer, and the walk back steps from one token
// that counts to the one before it, skipping the rest in one step: the cost stays linear in the
// text.
class Tokens {
public:
    explicit Tokens(const std::vector<NlpToken> &tokens) : tokens_(tokens) {
        previous_counted_.reserve(tokens.size());
        std::ptrdiff_t last = -1;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (!tokens[i].is_stop && !tokens[i].is_punct) last = static_cast<std::ptrdiff_t>(i);
            previous_counted_.push_back(last);
        }
    }

    // Whether one of `recognizer`'s context words lies in a lemma the rule reads for a result
    // that starts at `start`.
    bool supported(const EntityRecognizer &recognizer, qsizetype start) {
        std::ptrdiff_t i = match_token(tokens_, start);
        if (i >= 0) i = previous_counted_[static_cast<std::size_t>(i)];
        for (int taken = 0; i >= 0 && taken < ContextEnhancer::context_prefix_count; ++taken) {
            if (holds_context_word(recognizer, static_cast<std::size_t>(i))) return true;
            i = i > 0 ? previous_counted_[static_cast<std::size_t>(i - 1)] : -1;
        }
        return false;
    }

private:
    bool holds_context_word(const EntityRecognizer &recognizer, std::size_t token) {
        auto &answers = answers_[&recognizer];
        const auto [at, added] = answers.try_emplace(token, false);
        if (added) {
            const QString lemma = base::text::lower(tokens_[token].lemma);
            at->second = std::any_of(recognizer.context().begin(), recognizer.context().end(),
                                     [&](const QString &word) {
                                         return lemma.contains(base::text::lower(word));
                                     });
        }
        return at->second;
    }

    const std::vector<NlpToken> &tokens_;
    std::vector<std::ptrdiff_t> previous_counted_;  // per token, the last counted one up to it
    std::unordered_map<const EntityRecognizer *, std::unordered_map<std::size_t, bool>> answers_;
};

}  // namespace

void ContextEnhancer::enhance(std::vector<RecognizerResult> &results,
                              const NlpArtifacts &nlp_artifacts,
                              const std::vector<std::shared_ptr<EntityRecognizer>> &recognizers) {
    std::unordered_map<QString, const EntityRecognizer *> by_id;
    for (const auto &recognizer : recognizers) by_id.try_emplace(recognizer->id(), recognizer.get());
    Tokens tokens(nlp_artifacts.tokens);
    for (RecognizerResult &result : results) {
        const auto found = by_id.find(result.recognizer_identifier);
        if (found == by_id.end() || found->second->context().isEmpty()) continue;
        if (tokens.supported(*found->second, result.start)) {
            result.score = std::min(std::max(result.score + context_similarity_factor,
                                             min_score_with_context_similarity),
                                    EntityRecognizer::MAX_SCORE);
        }
    }
}

}  // namespace analyzer
