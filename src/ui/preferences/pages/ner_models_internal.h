#pragma once

// Test seam of the NER models page: the transformer runtime and GPU checks it asks.

#include <functional>

namespace ui::ner_models_internal {

struct TransformerChecks {
    std::function<bool()> trf_available;      // whether the "trf" variants are offered
    std::function<bool()> runtime_installed;  // whether the transformer runtime is present
    std::function<bool()> cuda_gpu;           // whether a CUDA GPU is usable
};

// The checks in force; bound to the transformer runtime layer until a test replaces them.
TransformerChecks &transformer_checks();
// Binds the checks to the transformer runtime layer again.
void reset_transformer_checks();

}  // namespace ui::ner_models_internal
