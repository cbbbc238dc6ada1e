/*
 * Answers whether transformer models can run here and whether a GPU is usable for them. Runtime
 * presence is asked of the detection layer on each call, whereas the GPU answer is probed once and
 * kept in an atomic that all callers share. The selection checks combine the working languages
 * with runtime presence to tell whether something needed is absent.
 */
#include "core/models/transformer_deps.h"

#include "base/errors.h"
#include "base/log.h"
#include "core/detection/transformer_runtime.h"
#include "core/models/language_manager.h"
#include "core/models/transformer_deps_internal.h"

#include <QLibrary>

#include <atomic>

namespace core::models {

namespace {

base::log::Logger &logger() {
    return base::log::get_logger(QStringLiteral("core.transformer_deps"));
}

// Three states are needed because a cached "no" must differ from "not asked yet"; a plain bool
// would repeat the probe on every machine without a GPU.
enum CudaAnswer : int { UNKNOWN, NO, YES };

std::atomic<int> &cuda_cache() {
    static std::atomic<int> answer{UNKNOWN};
    return answer;
}

bool probe_cuda() {
    // The driver library stays loaded once found, as the probe of the runtime would keep it.
    QLibrary driver(models::transformer_deps_internal::cuda_driver_library());
    if (driver.load()) return true;
    // Presence is tested before the runtime object is requested, so without a runtime no attempt
    // is made to load its libraries.
    if (!detection::transformer_runtime_present()) return false;
    detection::TransformerRuntime &runtime = detection::transformer_runtime();
    try {
        runtime.load_libraries();
    } catch (const base::ImportError &) {
        // Libraries that fail to import count as "no GPU", and has_cuda_gpu() caches that. Other
        // exceptions pass through.
        return false;
    }
    return runtime.cuda_is_available();
}

}  // namespace

namespace transformer_deps_internal {

// Returns a reference to the static string, so an assignment changes the library the next probe
// tries. It has no effect while an answer is cached; reset_cuda_cache() has to be called as well.
QString &cuda_driver_library() {
#ifdef Q_OS_WIN
    static QString library = QStringLiteral("nvcuda");
#else
    static QString library = QStringLiteral("libcuda.so.1");
#endif
    return library;
}

void reset_cuda_cache() { cuda_cache().store(UNKNOWN); }

}  // namespace transformer_deps_internal

bool is_frozen() { return true; }

bool is_spacy_transformers_installed() { return detection::transformer_runtime_present(); }

bool can_install_transformer_deps() { return false; }

bool is_trf_available() {
    return is_spacy_transformers_installed() || can_install_transformer_deps();
}

bool has_cuda_gpu() {
    const int cached = cuda_cache().load();
    if (cached != UNKNOWN) return cached == YES;
    // No lock is held, so threads arriving together may each run the probe and store their own
    // result. When the probe throws, the store is skipped and the cache stays UNKNOWN.
    const bool answer = probe_cuda();
    cuda_cache().store(answer ? YES : NO);
    return answer;
}

bool any_trf_model_selected() {
    for (const QString &code : get_working_languages()) {
        const std::optional<ModelVariant> selected = get_selected_variant(code);
        // A language without a selected variant is passed over.
        if (selected && selected->variant_key == QLatin1String("trf")) return true;
    }
    return false;
}

bool any_trf_model_needs_install() {
    return any_trf_model_selected() && !is_spacy_transformers_installed();
}

void install_spacy_transformers(const ProgressCallback &on_progress, const CancelEvent *) {
    if (is_spacy_transformers_installed()) {
        logger().info(QStringLiteral("transformers e torch già installati, skip."));
        // Reports one step of one, so a progress display ends as complete although nothing was
        // done.
        if (on_progress) on_progress(1, 1);
        return;
    }
    // is_frozen() holds for every build of this program, so the package installer never runs.
    throw base::RuntimeError(QStringLiteral(
        "Impossibile installare dipendenze in un build compilato. I modelli Transformer "
        "richiedono un build che includa transformers e torch."));
}

}  // namespace core::models
