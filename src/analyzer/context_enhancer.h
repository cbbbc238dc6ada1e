#pragma once

#include "analyzer/entity_recognizer.h"

#include <memory>
#include <vector>

namespace analyzer {

// Raises the score of a result whose recognizer has a context word inside one of the lemmas
// just before it: counting back from the token where the result starts (that token included),
// the first five tokens that are neither stop words nor punctuation. A context word counts when
// it is a substring of such a lemma, both lower-cased. Only the tokens up to the start are read.
class ContextEnhancer {
public:
    static constexpr double context_similarity_factor = 0.35;
    static constexpr double min_score_with_context_similarity = 0.4;
    static constexpr int context_prefix_count = 5;

    static void enhance(std::vector<RecognizerResult> &results, const NlpArtifacts &nlp_artifacts,
                        const std::vector<std::shared_ptr<EntityRecognizer>> &recognizers);
};

}  // namespace analyzer
