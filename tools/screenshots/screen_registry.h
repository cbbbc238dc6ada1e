#pragma once

// The screens that the screenshot program renders. Each area of the program adds its screens
// from a file of its own in this folder:
//
//     namespace {
//     const bool registered = screenshots::add_screens({
//         {"mapping-viewer", [] { return build_viewer_with_fixture(); }, QSize(900, 600)},
//     });
//     }
//
// Every screen is rendered once in the light and once in the dark theme, as
// "<name>-light.png" and "<name>-dark.png"; those marked for small screens also as
// "<name>-1280x720-<theme>.png" and "<name>-scale2-<theme>.png".

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace screenshots {

struct Screen {
    // Lower-case and hyphenated: "main-window-anonymized".
    QString name;
    // Builds the window to render, after the theme has been installed.
    std::function<std::unique_ptr<QWidget>()> build;
    // The window's size; an empty size takes the window's own size hint. On a smaller screen
    // the size is cut to the screen's, as the program's windows are.
    QSize size;
    // Rendered again on a 1280 x 720 screen and at scale factor 2.
    bool on_small_screens = false;
};

// Adds screens; meant for the initialisation of a namespace-scope constant. Returns true.
bool add_screens(std::vector<Screen> screens);

// Every registered screen, in order of registration.
const std::vector<Screen> &screens();

// A dialog with the theme's window background that shows `content` with a margin: for widgets
// that are no window of their own.
std::unique_ptr<QWidget> in_dialog(QWidget *content, int margin = 16);

}  // namespace screenshots
