/*
 * Resolves the stored preference to light or dark, asking the colour-scheme source for "auto", and
 * installs the result on the application. Construction only loads and resolves; apply() makes the
 * first installation, and later preference changes and scheme signals go through refresh(). The
 * singleton pointer, source factory, fonts flag and folder override are function statics, shared
 * with the internal functions at the end. The factory is read only while instance() builds the
 * singleton, so it has to be set before the first call or before the next one after
 * reset_instance().
 */
#include "ui/theme/theme_manager.h"

#include "base/errors.h"
#include "base/paths.h"
#include "config/settings_keys.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette.h"
#include "ui/theme/qss_template.h"
#include "ui/theme/theme_manager_internal.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSettings>

#include <algorithm>

// The style sheet's images are compiled into this static library; Qt registers them only when
// asked to, once.
static void init_theme_images() {
    // The static's initialiser runs the lambda once. Q_INIT_RESOURCE cannot be used inside a
    // namespace, so the function stands outside ui::theme.
    static const bool registered = [] {
        Q_INIT_RESOURCE(theme_images);
        return true;
    }();
    (void)registered;
}

namespace ui::theme {

namespace keys = config::settings_keys;

namespace {

ThemeManager *&singleton() {
    static ThemeManager *manager = nullptr;
    return manager;
}

// Kept outside the manager, so a singleton built anew does not register the fonts a second time.
bool &fonts_registered_flag() {
    static bool registered = false;
    return registered;
}

std::function<std::unique_ptr<ColorSchemeSource>()> &source_factory() {
    static std::function<std::unique_ptr<ColorSchemeSource>()> factory;
    return factory;
}

QString &fonts_dir_override() {
    static QString folder;
    return folder;
}

const QString &installed_fonts_dir() {
    static const QString folder = [] {
        const QString path = QDir(base::app_dir()).filePath(QStringLiteral("resources/fonts"));
        const QString resolved = QFileInfo(path).canonicalFilePath();
        return resolved.isEmpty() ? QDir::cleanPath(path) : resolved;
    }();
    return folder;
}

}  // namespace

ThemeManager &ThemeManager::instance() {
    if (!singleton()) {
        auto factory = source_factory();
        // Assigned after the constructor has returned: its check still finds null here, and if it
        // throws, the next call tries again.
        singleton() = new ThemeManager(factory ? factory() : make_system_color_scheme_source());
    }
    return *singleton();
}

ThemeManager::ThemeManager(std::unique_ptr<ColorSchemeSource> source) : QObject(nullptr) {
    // An object built directly before the singleton exists passes this check but does not become
    // the singleton.
    if (singleton())
        throw base::RuntimeError(
            QStringLiteral("Use ThemeManager.instance() instead of constructing directly"));
    // Set before resolve(), which asks the source when the preference is "auto".
    source_ = source ? std::move(source) : make_system_color_scheme_source();
    user_pref_ = load_pref();
    current_ = resolve(user_pref_);
    if (source_->available())
        connect(source_.get(), &ColorSchemeSource::color_scheme_changed, this,
                &ThemeManager::on_os_color_scheme_changed);
}

ThemeManager::~ThemeManager() {
    // Only the singleton clears the pointer; the end of a directly built manager leaves it alone.
    if (singleton() == this)
        singleton() = nullptr;
}

UserPref ThemeManager::load_pref() {
    const QVariant stored = keys::value(QSettings(), keys::APPEARANCE_THEME);
    const QString text = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
    // A missing value, one of another type or a text such as "Dark" counts as "auto"; nothing is
    // written back to the settings.
    return internal::valid_prefs().contains(text) ? text : QStringLiteral("auto");
}

ResolvedTheme ThemeManager::resolve(const UserPref &pref) const {
    if (pref == QLatin1String("light") || pref == QLatin1String("dark"))
        return pref;
    if (!source_->available())
        return QStringLiteral("light");
    // Unknown is shown as light.
    return source_->color_scheme() == ColorScheme::Dark ? QStringLiteral("dark")
                                                        : QStringLiteral("light");
}

void ThemeManager::apply() {
    register_fonts();
    install_qss(current_);
}

void ThemeManager::register_fonts() {
    if (fonts_registered_flag())
        return;
    const QString folder = internal::fonts_dir();
    if (!QFileInfo(folder).isDir())
        return;  // looked for again by a later apply()
    for (const QString &file : internal::font_files(folder))
        QFontDatabase::addApplicationFont(file);  // an unloadable file is skipped
    // Set even if the folder held no font files, so only a missing folder is tried again.
    fonts_registered_flag() = true;
}

void ThemeManager::install_qss(const ResolvedTheme &theme) {
    init_theme_images();
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    const TokenMap tokens =
        token_map(theme == QLatin1String("dark") ? DARK_TOKENS : LIGHT_TOKENS);
    // The palette first: setting the sheet polishes every widget again, with it.
    QApplication::setPalette(make_palette(tokens));
    app->setStyleSheet(build_qss(tokens));
    // Done before refresh() emits theme_changed, so receivers that ask for icons get newly drawn
    // ones.
    clear_icon_cache();
}

void ThemeManager::set_user_pref(const QString &pref) {
    if (!internal::valid_prefs().contains(pref))
        throw base::ValueError(QStringLiteral("Invalid theme preference: '%1'").arg(pref));
    if (pref == user_pref_)
        return;
    // The member goes first because refresh() resolves it, not the argument.
    user_pref_ = pref;
    QSettings().setValue(keys::APPEARANCE_THEME.name(), pref);
    refresh();
}

void ThemeManager::refresh() {
    const ResolvedTheme theme = resolve(user_pref_);
    if (theme != current_) {
        // Updated before the signal, so a receiver that calls current() already gets the new
        // theme.
        current_ = theme;
        install_qss(current_);
        emit theme_changed(current_);
    } else {
        // Going from "auto" shown as dark to "dark" ends here: the sheet is installed again, but
        // no signal is sent because the theme is the same.
        install_qss(current_);
    }
}

void ThemeManager::on_os_color_scheme_changed() {
    // With a fixed preference the system's scheme has no say, so its changes are ignored.
    if (user_pref_ == QLatin1String("auto"))
        refresh();
}

namespace internal {

const QStringList &valid_prefs() {
    static const QStringList prefs{QStringLiteral("auto"), QStringLiteral("light"),
                                   QStringLiteral("dark")};
    return prefs;
}

void set_color_scheme_source_factory(std::function<std::unique_ptr<ColorSchemeSource>()> factory) {
    source_factory() = std::move(factory);
}

// The destructor sets the pointer back to null; with no singleton the delete does nothing.
void reset_instance() { delete singleton(); }

QString fonts_dir() {
    return fonts_dir_override().isEmpty() ? installed_fonts_dir() : fonts_dir_override();
}

void set_fonts_dir(const QString &folder) { fonts_dir_override() = folder; }

QStringList font_files(const QString &folder) {
    // Hidden files are included, and NoSort leaves the order to the sort below.
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*.ttf")}, QDir::Files | QDir::Hidden,
                                   QDir::NoSort);
    QStringList paths;
    for (const QFileInfo &entry : entries)
        paths.append(entry.absoluteFilePath());
    // QDir matches name filters without regard to case by default.
    std::sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) {
        return QFileInfo(a).fileName().toLower() < QFileInfo(b).fileName().toLower();
    });
    return paths;
}

bool fonts_registered() { return fonts_registered_flag(); }

// Resets the flag alone: fonts already added stay with Qt, and the next apply() adds them again.
void reset_fonts_registered() { fonts_registered_flag() = false; }

}  // namespace internal

}  // namespace ui::theme
