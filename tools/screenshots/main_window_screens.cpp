// The main window: empty, with the committed Italian letter loaded, and after anonymizing it
// through the real detector with the tiny Italian test pipeline as the user's model.

#include "screen_fixtures.h"
#include "screen_registry.h"

#include "ui/main_window/main_window.h"

namespace {

using screenshots::install_tiny_italian_model;
using screenshots::letter_path;

std::unique_ptr<QWidget> window(const QStringList &files, bool anonymize) {
    install_tiny_italian_model();
    auto main_window = std::make_unique<ui::MainWindow>(files);
    if (anonymize)
        main_window->_on_anonymize();
    return main_window;
}

const bool registered = screenshots::add_screens({
    {"main-window-empty", [] { return window({}, false); }, QSize(1400, 900)},
    {"main-window-letter", [] { return window({letter_path()}, false); }, QSize(1400, 900)},
    {"main-window-anonymized", [] { return window({letter_path()}, true); }, QSize(1400, 900)},
});

}  // namespace
