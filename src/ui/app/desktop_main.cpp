#include "ui/app/desktop_main.h"

#include "config/settings_keys.h"
#include "core/i18n.h"
#include "core/utils/crash_handler.h"
#include "core/utils/startup_profiler.h"
#include "ui/app/application.h"
#include "ui/app/qt_translations.h"
#include "ui/main_window/main_window.h"
#include "ui/setup_wizard/pending_downloads.h"
#include "ui/setup_wizard/setup_wizard.h"
#include "ui/splash/app_icon.h"
#include "ui/splash/startup_splash.h"
#include "ui/theme/theme.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace ui {

namespace keys = config::settings_keys;

namespace {

void qt_message_handler(QtMsgType, const QMessageLogContext &, const QString &message) {
    if (message.startsWith(QLatin1String("QFont::setPointSize: Point size <= 0 (-1)")))
        return;
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

// The interface language: the stored one as it is, else the system's (or "en"), then stored.
// Returns the system language, which also seeds the NER language.
QString choose_interface_language(QSettings &settings) {
    QSet<QString> supported;
    for (const auto &[code, name] : core::available_languages())
        supported.insert(code);
    const QString system_language = core::detect_system_language(supported);
    QString language;
    if (settings.contains(keys::UI_LANGUAGE.name())) {
        language = settings.value(keys::UI_LANGUAGE.name()).toString();
    } else {
        language = system_language.isEmpty() ? QStringLiteral("en") : system_language;
        settings.setValue(keys::UI_LANGUAGE.name(), language);
    }
    core::init_i18n(language);
    install_qt_translations(language);
    return system_language;
}

// The command-line arguments after the program path that name an existing file or folder.
QStringList initial_files(const QStringList &arguments) {
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (QFileInfo::exists(arguments[i]))
            files.append(arguments[i]);
    }
    return files;
}

// Writes Qt's messages to standard error, one line each, dropping the font-size warning that
// Qt emits for fonts sized in pixels.
void _install_qt_warning_filter() { qInstallMessageHandler(qt_message_handler); }

}  // namespace

int run_desktop(int &argc, char **argv) {
    core::utils::StartupProfiler &profiler = core::utils::StartupProfiler::instance();
    Application app(argc, argv);
    _install_qt_warning_filter();
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    theme::apply_theme(&app);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const QIcon icon = splash::_load_app_icon();
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);

    QSettings settings;
    const QString system_language = choose_interface_language(settings);
    profiler.mark(QStringLiteral("Lingua e configurazioni base inizializzate"));
    if (!settings.contains(keys::NER_LANGUAGE_OVERRIDE.name()))
        settings.setValue(keys::NER_LANGUAGE_OVERRIDE.name(), system_language);

    if (SetupWizard::needs_wizard()) {
        SetupWizard wizard;
        if (wizard.exec() != QDialog::Accepted)
            return 0;
        if (!run_pending_downloads(nullptr))
            return 1;
    }

    const QStringList files = initial_files(QCoreApplication::arguments());
    std::unique_ptr<splash::StartupSplash> startup_splash = splash::_show_startup_splash(app);
    QCoreApplication::processEvents();

    std::unique_ptr<MainWindow> window;
    try {
        profiler.mark(QStringLiteral("Avvio caricamento ML e MainWindow"));
        window = std::make_unique<MainWindow>(files);
        settings.setValue(keys::FIRST_ML_LOAD_DONE.name(), true);
        profiler.mark(QStringLiteral("MainWindow istanziata (modelli caricati)"));
    } catch (...) {
        // The failure goes on to the crash hook, which writes its own log, shows its box and
        // ends the program with status 1.
        startup_splash->close();
        core::utils::write_main_window_crash_log(std::current_exception());
        throw;
    }

    if (!icon.isNull())
        window->setWindowIcon(icon);
    window->show();
    QCoreApplication::processEvents();
    profiler.mark(QStringLiteral("Finestra principale mostrata su schermo"));
    startup_splash->finish(window.get());
    QGuiApplication::setQuitOnLastWindowClosed(true);
    return app.exec();
}

}  // namespace ui
