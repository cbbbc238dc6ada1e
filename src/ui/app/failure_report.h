#pragma once

// Failures that escape a slot or an event handler. In C++ an exception that leaves a slot would
// end the event loop; the guard and the application's `notify` catch it instead, hand it to the
// crash report and its box, and return to the loop, so the window stays open.

#include <QString>

#include <exception>
#include <functional>

namespace ui {

// Writes the crash log of a failure report and returns the log's path. The program entry installs
// the crash hook's writer; without one no log is written and the box names no file.
using CrashLogWriter = std::function<QString(const QString &report)>;
void set_crash_log_writer(CrashLogWriter writer);

// The report of a caught failure: its kind and message.
QString failure_report(const std::exception_ptr &failure);
// The message of a failure as the user sees it inside a box ("{error}" of a catalogue text).
QString failure_message(const std::exception &failure);

// Writes the crash log of the failure being handled and shows the critical crash box through the
// prompter. Call it only from inside a catch block.
void report_current_failure();

}  // namespace ui
