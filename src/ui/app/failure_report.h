#pragma once

// Failures that escape a slot or an event handler. In C++ an exception that leaves a slot would
// end the event loop; the guard and the application's `notify` catch it instead, hand it to the
// crash report and its box, and return to the loop, so the window stays open.

namespace ui {

// Writes the crash log of the failure being handled (the crash hook's log, with the call chain)
// and shows the crash box, naming the log, through the prompter. Call it only from inside a catch
// block.
void report_current_failure();

}  // namespace ui
