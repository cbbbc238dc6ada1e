// Program entry: the initialisation that every process runs first, then the start-up sequence.

#include "base/errors.h"
#include "base/log.h"
#include "base/paths.h"
#include "config/dotenv.h"
#include "config/settings.h"
#include "core/ocr_components_manager.h"
#include "core/utils/startup_profiler.h"
#include "ui/app/desktop_main.h"

#include <QCoreApplication>
#include <QDir>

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
    core::TESSERACT_BUNDLE();
    core::DEFAULT_LANGUAGES();
    profiler.mark(QStringLiteral("Import SetupWizard completato"));
    profiler.mark(QStringLiteral("Import download_runner completato"));
    profiler.mark(QStringLiteral("Import theme completato"));
    profiler.mark(QStringLiteral("Import i18n completato"));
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
    return ui::run_desktop(argc, argv);
}
