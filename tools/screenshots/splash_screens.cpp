// The start-up splash, on a first run and on a later one.

#include "screen_registry.h"

#include "config/settings_keys.h"
#include "ui/splash/startup_splash.h"

#include <QSettings>

namespace {

namespace keys = config::settings_keys;

std::unique_ptr<QWidget> splash(bool first_run) {
    QSettings().setValue(keys::FIRST_ML_LOAD_DONE.name(), !first_run);
    auto window = std::make_unique<ui::splash::StartupSplash>("1.4.2");
    QSettings().remove(keys::FIRST_ML_LOAD_DONE.name());
    return window;
}

const bool registered = screenshots::add_screens({
    {"splash", [] { return splash(false); }, {}},
    {"splash-first-run", [] { return splash(true); }, {}},
});

}  // namespace
