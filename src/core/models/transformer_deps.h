#pragma once

// The optional transformer runtime that the "trf" variants need: whether it is present, whether a
// CUDA-capable NVIDIA GPU is usable, and whether the working languages select a transformer
// variant. Velmora is always a compiled build, so the runtime is never installed by the program:
// it is present only when one was made available to the detector's runtime layer.

#include "core/progress.h"

namespace core::models {

// Size in megabytes of the runtime download, as shown to the user.
inline constexpr int TRANSFORMER_DEPS_SIZE_MB = 2500;

// Whether the program runs as a compiled, packaged build: always true.
bool is_frozen();
// Whether the runtime layer has a transformer runtime; nothing is loaded.
bool is_spacy_transformers_installed();
// Always false: a compiled build cannot install the runtime.
bool can_install_transformer_deps();
// is_spacy_transformers_installed() or can_install_transformer_deps().
bool is_trf_available();
// Whether the NVIDIA driver library loads or, failing that, the runtime reports CUDA. Computed
// once per process; an unexpected failure of the runtime propagates and is not cached.
bool has_cuda_gpu();
// Whether some working language selects the "trf" variant.
bool any_trf_model_selected();
// any_trf_model_selected() and the runtime is missing.
bool any_trf_model_needs_install();
// With the runtime present: logs the skip and reports (1, 1). Otherwise throws
// base::RuntimeError "Impossibile installare dipendenze in un build compilato. ..." without
// reporting progress.
void install_spacy_transformers(const ProgressCallback &on_progress = {},
                                const CancelEvent *cancel_event = nullptr);

}  // namespace core::models
