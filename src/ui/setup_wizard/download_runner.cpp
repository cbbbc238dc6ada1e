/*
 * Turns what the settings and the installation lack into a list of tasks, then runs that list on a
 * worker thread. build_setup_tasks() settles the transformer variant first, then appends the
 * missing models, the OCR engine and its language data; each task carries a closure holding what
 * it needs. DownloadWorker::run() calls those closures in order and turns their byte counts into
 * one overall percentage weighted by size. A closure reports failure by throwing, which ends the
 * run with a single failed signal. OCR probing goes through the replaceable functions held by
 * ocr_installation().
 */
#include "ui/setup_wizard/download_runner.h"

#include "base/errors.h"
#include "config/settings_keys.h"
#include "core/i18n.h"
#include "core/models/language_manager.h"
#include "core/models/models_manager.h"
#include "core/models/ocr_components_manager.h"
#include "core/models/transformer_deps.h"
#include "ui/components/catalogue_names.h"
#include "ui/setup_wizard/download_runner_internal.h"

#include <QLoggingCategory>
#include <QSettings>

#include <exception>
#include <iostream>

namespace ui {

namespace {

Q_LOGGING_CATEGORY(lcRunner, "ui.setup_wizard.download_runner")

namespace keys = config::settings_keys;
using download_runner_internal::ocr_installation;
using components::ocr_language_name;
using core::t;

// A compiled build cannot install the transformer runtime: the languages on "trf" use "lg".
void fallback_trf_to_lg() {
    for (const QString &code : core::models::get_working_languages()) {
        const std::optional<core::models::ModelVariant> variant =
            core::models::get_selected_variant(code);
        // A language with no stored variant, or on another one, keeps its setting.
        if (!variant || variant->variant_key != QLatin1String("trf"))
            continue;
        qCWarning(lcRunner, "Fallback: variante TRF non disponibile per '%s', reimpostata a 'lg'.",
                  qUtf8Printable(code));
        core::models::set_selected_variant(code, QStringLiteral("lg"));
    }
}

// Has three outcomes: nothing when no transformer model waits for the runtime, a rewrite of the
// stored variants when the runtime cannot be installed here, or one more task that installs it.
void settle_transformer_variant(QList<SetupTask> &tasks) {
    if (!core::models::any_trf_model_needs_install() ||
        core::models::is_spacy_transformers_installed())
        return;
    if (!core::models::can_install_transformer_deps()) {
        fallback_trf_to_lg();
        return;
    }
    tasks.append({t(QStringLiteral("setup.task.transformer_deps")),
                  double(core::models::TRANSFORMER_DEPS_SIZE_MB),
                  [](const core::ProgressCallback &progress, const core::CancelEvent &cancel) {
                      // A RuntimeError does not end the run: the languages go back to "lg" and the
                      // worker moves on to the next task. Other errors pass through to run(),
                      // which reports them.
                      try {
                          core::models::install_spacy_transformers(progress, &cancel);
                      } catch (const base::RuntimeError &) {
                          fallback_trf_to_lg();
                      }
                  }});
}

}  // namespace

QList<SetupTask> build_setup_tasks() {
    QList<SetupTask> tasks;
    // Comes before the models are listed, because it may change which variant a language uses.
    settle_transformer_variant(tasks);

    for (const core::models::ModelInfo &model : core::models::required_spacy_models()) {
        if (core::models::is_model_installed(model)) continue;
        tasks.append(
            {t(QStringLiteral("setup.task.model"), {{QStringLiteral("name"), model.name}}),
             double(model.size_mb),
             [model](const core::ProgressCallback &progress, const core::CancelEvent &cancel) {
                 core::models::download_and_install_model(model, progress, &cancel);
             }});
    }

    const download_runner_internal::OcrInstallation &ocr = ocr_installation();
    const bool skipped = keys::value(QSettings(), keys::OCR_SKIPPED).toBool();
    if (skipped)
        return tasks;
    const bool runtime_installed = !ocr_runtime_missing();
    // Without an engine and without a way to get one, language data would be of no use, so it is
    // not listed either. An engine already present skips this test, and its missing languages are
    // still listed.
    if (!runtime_installed && !ocr_runtime_downloadable())
        return tasks;
    if (!runtime_installed) {
        // Placed ahead of the language data, and the worker keeps the list's order, so the engine
        // is installed first. The install function is copied into the task, so replacing the seam
        // later does not affect a list already built.
        tasks.append({t(QStringLiteral("setup.task.ocr_runtime")),
                      double(ocr.bundle().size_mb),
                      [install = ocr.install_runtime](const core::ProgressCallback &progress,
                                                      const core::CancelEvent &cancel) {
                          install(progress, &cancel);
                      }});
    }
    for (const core::models::TesseractLanguage &language : ocr.required_languages()) {
        if (ocr.language_installed(language))
            continue;
        const QString name = ocr_language_name(language.code, language.display_name);
        tasks.append(
            {t(QStringLiteral("setup.task.ocr_language"), {{QStringLiteral("name"), name}}),
             language.size_mb,
             [language](const core::ProgressCallback &progress, const core::CancelEvent &cancel) {
                 core::models::install_language(language, progress, &cancel);
             }});
    }
    return tasks;
}

bool ocr_runtime_missing() { return !ocr_installation().runtime_installed(); }

bool ocr_runtime_downloadable() {
    const core::models::TesseractBundle bundle = ocr_installation().bundle();
    // The digest can be unset or present but empty; both count as not configured.
    return !bundle.url.isEmpty() && bundle.sha256 && !bundle.sha256->isEmpty();
}

DownloadWorker::DownloadWorker(QList<SetupTask> tasks) : tasks_(std::move(tasks)) {
    double sum = 0.0;
    for (const SetupTask &task : tasks_)
        sum += task.size_mb;
    // The sum is a divisor in run(). An empty list, or one whose sizes are all zero, gets 1.0
    // instead, so the percentage is 0 rather than a division by zero.
    total_weight_ = sum > 0.0 ? sum : 1.0;
}

// An empty list goes straight to finished_ok. Cancellation is noticed here between tasks; within a
// task it is up to the install function, which receives the same event and throws.
void DownloadWorker::run() {
    double cumulative = 0.0;
    // A failed task's download may have filled its share of the overall bar: after a failure
    // the bar counts the finished tasks only.
    const auto fail = [this, &cumulative](const QString &reason) {
        // `cumulative` is captured by reference, so this is its value at the moment of failure.
        // With 100 of 400 MB finished and the second task failing when the bar shows 75, the bar
        // drops back to 25.
        emit overall_progress(int(cumulative / total_weight_ * 100.0));
        emit failed(reason);
    };
    try {
        for (const SetupTask &task : tasks_) {
            if (cancel_event_.is_set()) {
                fail(t(QStringLiteral("setup.cancelled_by_user")));
                return;
            }
            emit task_started(task.name);
            // The closure gets its own copies of the starting point, the size and the divisor,
            // which stay fixed while the task reports progress.
            const double before = cumulative;
            const double size = task.size_mb;
            const double weight = total_weight_;
            task.install(
                [this, before, size, weight](qint64 done, qint64 total) {
                    emit task_progress(done, total);
                    // A total of zero or less means the size is unknown: the overall bar then
                    // waits at the start of this task's share.
                    const double fraction = total > 0 ? double(done) / double(total) : 0.0;
                    // For example, with 400 MB in all, 100 MB finished and a 200 MB task half
                    // done, (100 + 0.5 * 200) / 400 gives 50.
                    emit overall_progress(int((before + fraction * size) / weight * 100.0));
                },
                cancel_event_);
            // Added only after install returns, so a task that throws does not count. It also
            // completes the task's share when the last progress report fell short of it.
            cumulative += task.size_mb;
            emit overall_progress(int(cumulative / total_weight_ * 100.0));
        }
        emit finished_ok();
    } catch (const base::Error &error) {
        std::cerr << "setup task failed: " << error.message().toStdString() << '\n';
        fail(error.message());
    } catch (const std::exception &error) {
        std::cerr << "setup task failed: " << error.what() << '\n';
        fail(QString::fromUtf8(error.what()));
    }
}

namespace download_runner_internal {

OcrInstallation OcrInstallation::defaults() {
    // The values follow the order of the struct's fields; a field added or moved there needs the
    // same change here.
    return {core::models::is_tesseract_runtime_installed,
            [] { return core::models::TESSERACT_BUNDLE(); }, core::models::required_ocr_languages,
            [](const core::models::TesseractLanguage &language) {
                return core::models::is_language_installed(language);
            },
            [](const core::ProgressCallback &progress, const core::CancelEvent *cancel) {
                core::models::install_tesseract_binary(progress, cancel);
            }};
}

OcrInstallation &ocr_installation() {
    // Built on first use and kept for the life of the process. Callers get a reference, so a
    // replacement assigned through it is seen by the next probe.
    static OcrInstallation installation = OcrInstallation::defaults();
    return installation;
}

}  // namespace download_runner_internal

}  // namespace ui
