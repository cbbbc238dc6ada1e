#pragma once

// The desktop program's start-up after the process-wide initialisation: the Qt application, the
// interface language, the first-run setup, the main window and the event loop.

namespace ui {

// Returns the process's exit status: the event loop's result, 0 when the setup wizard was not
// accepted, 1 when pending downloads failed or the main window could not be built.
int run_desktop(int &argc, char **argv);

}  // namespace ui
