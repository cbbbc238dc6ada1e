#pragma once

// The process-wide handler of failures that nothing else handles (std::terminate): it writes a
// crash log with the failure's full report into the per-user log folder, tells the user where the
// log is, writes the report on standard error and ends the process with status 1. The desktop's
// guards write their crash logs through write_crash_log too.

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace core::utils {

inline constexpr char CRASH_LOG_TITLE[] = "Velmora startup crash";
inline constexpr char MAIN_WINDOW_CRASH_LOG_TITLE[] = "Velmora startup crash (MainWindow init)";
inline constexpr char CRASH_MESSAGE_TITLE[] = "Velmora - Errore avvio";

// The call chain of the calling thread, outermost call first, without this function and the
// `skip` calls below the caller.
QStringList current_call_chain(int skip = 0);

// The failure's full report, ending with a line feed: the call chain, then "Kind: message". A
// failure raised while another was handled (std::nested_exception) reports that one first.
QString failure_report(const std::exception_ptr &failure, const QStringList &call_chain);

// Writes a crash log: "startup-crash-<%Y%m%d-%H%M%S now>.log" in the log folder (created first)
// holding the title, "Timestamp: " (now), the runtime line, "Executable: ", "CWD: ", an empty line
// and the report, in UTF-8, replacing a log of the same second. Answers the log's path, also when
// writing the file failed; throws the file system's OSError when the folder cannot be made.
QString write_crash_log(const QString &title, const QString &report);

// "Velmora ha riscontrato un errore irreversibile all'avvio.\n\nDettagli salvati in:\n<path>".
QString crash_message(const QString &log_path);

// Shows the crash message (title, text) and returns once the user has closed it. The desktop
// program installs one that shows a critical message box; it is used only while a Qt
// application exists. Otherwise, or when it throws, the text goes to standard error.
using CrashMessagePresenter = std::function<void(const QString &title, const QString &text)>;
void set_crash_message_presenter(CrashMessagePresenter presenter);

// The main-window writer: the crash log titled "Velmora startup crash (MainWindow init)" for
// `failure`, without a message; a failure of its own abandons the log silently.
void write_main_window_crash_log(const std::exception_ptr &failure);

// Makes the handler the process's terminate handler, once, for the rest of its life.
void _install_fatal_exception_hook();

}  // namespace core::utils
