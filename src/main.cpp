// Program entry: the initialisation that every process runs first, then the start-up sequence.

#include "base/errors.h"
#include "base/log.h"
#include "base/path_bytes.h"
#include "base/paths.h"
#include "config/dotenv.h"
#include "config/settings.h"
#include "core/batch/batch_args.h"
#include "core/batch/batch_processor.h"
#include "core/models/language_manager.h"
#include "core/models/models_manager.h"
#include "core/models/ocr_components_manager.h"
#include "core/utils/crash_handler.h"
#include "core/utils/startup_profiler.h"
#include "ui/app/desktop_main.h"
#include "ui/prompter/prompter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace {

// Logging, the ".env" file beside the executable, and the configuration, which is built and
// checked here, once, before anything else reads it.
void initialise() {
    base::log::basic_config(base::log::Level::INFO);
    core::utils::StartupProfiler &profiler = core::utils::StartupProfiler::instance();
    profiler.mark(QStringLiteral("Inizio esecuzione main"));

    config::load_dotenv(QDir(base::app_dir()).filePath(QStringLiteral(".env")));

    // The setup wizard's services are the first readers of the configuration.
    config::current_config();
    core::models::TESSERACT_BUNDLE();
    core::models::DEFAULT_LANGUAGES();
    profiler.mark(QStringLiteral("Import SetupWizard completato"));
    profiler.mark(QStringLiteral("Import download_runner completato"));
    profiler.mark(QStringLiteral("Import theme completato"));
    profiler.mark(QStringLiteral("Import i18n completato"));
}

// --- Batch mode ---------------------------------------------------------------------------------
// Selected by an argument that is exactly "--batch"; runs without any application object or
// window and ends the process with the run's status, or 2 after "Batch mode error: ".
int run_batch_mode(const QStringList &arguments) {
    try {
        const core::batch::BatchArgs args = core::batch::BatchArgs::parse(arguments);
        core::batch::BatchOptions options;
        options.format = args.format;
        options.style = args.style;
        options.session_per_file = args.session_per_file;
        options.verbose = args.verbose;
        options.report_path = args.report;
        return core::batch::BatchProcessor(args.files, args.out, options).run();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Batch mode error: %s\n", qUtf8Printable(base::error_message(e)));
        return 2;
    }
}

// --- Model installation -------------------------------------------------------------------------
// Selected by an argument that is exactly "--install-model": installs the Italian model, which
// batch mode needs, from the address the setup wizard uses (SPACY_IT_MODEL_URL or its default),
// with the wizard's checks, and reports progress on standard error. Status 0 when the model is
// there afterwards, 1 with one line saying what to do otherwise.
void print_download_progress(const QString &name, qint64 done, qint64 total) {
    static int last_percent = -1;
    if (total <= 0) return;
    const int percent = int(done * 100 / total);
    if (percent == last_percent) return;
    last_percent = percent;
    std::fprintf(stderr, "\rDownloading %s: %d %% (%lld of %lld MB)", qUtf8Printable(name),
                 percent, static_cast<long long>(done >> 20), static_cast<long long>(total >> 20));
}

int run_model_install(int argc, char **argv) {
    QCoreApplication application(argc, argv);  // the download runs an event loop
    const core::models::ModelInfo model =
        *core::models::spacy_model_for_language(QStringLiteral("it"));
    if (const auto installed = core::models::installed_model_path(model)) {
        std::fprintf(stderr, "%s is installed: %s\n", qUtf8Printable(model.name),
                     qUtf8Printable(*installed));
        return 0;
    }
    try {
        const QString folder = core::models::download_and_install_model(
            model,
            [&](qint64 done, qint64 total) { print_download_progress(model.name, done, total); });
        std::fprintf(stderr, "\nInstalled %s in %s\n", qUtf8Printable(model.name),
                     qUtf8Printable(folder));
        return 0;
    } catch (const base::Error &e) {
        std::fprintf(stderr,
                     "\n%s could not be installed (%s). Without a network, unpack its wheel into "
                     "%s (see \"Getting a model\" in README.md).\n",
                     qUtf8Printable(model.name), qUtf8Printable(e.message()),
                     qUtf8Printable(core::models::user_models_dir()));
        return 1;
    }
}

// --- Crash hook ---------------------------------------------------------------------------------
// Uncaught failures end in the crash log; the desktop's guards write theirs there too, and while
// the Qt application exists the handler's message is a critical box.
void install_crash_hook() {
    core::utils::_install_fatal_exception_hook();
    core::utils::set_crash_message_presenter([](const QString &title, const QString &text) {
        // Batch mode may have a GUI application for its PDF outputs, but no widgets.
        if (qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr) {
            throw base::RuntimeError(QStringLiteral("no desktop application"));
        }
        ui::prompter().critical(nullptr, title, text);
    });
}

QStringList command_line(int argc, char **argv) {
    QStringList arguments;
    // File names are bytes and need not be UTF-8: decoded so that they encode back unchanged.
    for (int i = 0; i < argc; ++i) arguments.append(base::decode_path(argv[i]));
    return arguments;
}

}  // namespace

int main(int argc, char **argv) {
    // Settings and per-user folders depend on these names, in batch mode too.
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    try {
        initialise();
    } catch (const base::Error &e) {
        // An invalid configuration ends the program before the crash hook exists: no crash log.
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(e.kind()), qUtf8Printable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        // Any other failure of the initialisation ends it the same way, as the process's default
        // report of an uncaught failure.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    install_crash_hook();

    const QStringList arguments = command_line(argc, argv);
    if (arguments.contains(QStringLiteral("--batch"))) return run_batch_mode(arguments);
    if (arguments.contains(QStringLiteral("--install-model"))) return run_model_install(argc, argv);
    return ui::run_desktop(argc, argv);
}
