#pragma once

// The process-wide handler of failures that nothing else handles: it writes a crash log with the
// failure's full report into the per-user log folder, tells the user where the log is, writes
// the report on standard error and ends the process with status 1.

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace core::utils {

inline constexpr char CRASH_LOG_TITLE[] = "Velmora startup crash";
inline constexpr char MAIN_WINDOW_CRASH_LOG_TITLE[] = "Velmora startup crash (MainWindow init)";
inline constexpr char CRASH_MESSAGE_TITLE[] = "Velmora - Errore avvio";

// "logs" in "Velmora" of LOCALAPPDATA when that is set and not empty, else "logs" in ".velmora"
// of the home folder. Only computed; the writers create it.
QString _startup_log_dir();

// The call chain of the calling thread, outermost call first, without this function and the
// `skip` calls below the caller.
QStringList current_call_chain(int skip = 0);

// The failure's full report, ending with a line feed: the call chain, then "Kind: message". A
// failure raised while another was handled (std::nested_exception) reports that one first.
QString failure_report(const std::exception_ptr &failure, const QStringList &call_chain);

// The crash log's text: title, "Timestamp: " (now), the runtime line, "Executable: ", "CWD: ",
// an empty line, then the report.
QString crash_log_content(const QString &title, const QString &report);

// "startup-crash-<%Y%m%d-%H%M%S now>.log" in the log folder, which is created first. Throws the
// file system's OSError when the folder cannot be made.
QString prepare_crash_log_path();

// Writes the content in UTF-8 as text, replacing a log of the same second. Answers false when
// the file could not be written.
bool write_crash_log(const QString &path, const QString &content);

// "Velmora ha riscontrato un errore irreversibile all'avvio.\n\nDettagli salvati in:\n<path>".
QString crash_message(const QString &log_path);

// Shows the crash message (title, text) and returns once the user has closed it. The desktop
// application installs one that shows a critical message box; without one, or when it throws,
// the text goes to standard error.
using CrashMessagePresenter = std::function<void(const QString &title, const QString &text)>;
void set_crash_message_presenter(CrashMessagePresenter presenter);

// The crash log and the message for a failure that a guard has stopped; the caller goes on.
// Answers the log's path, or an empty text when the log folder could not be made (nothing is
// written or shown then). Never throws.
QString report_unhandled_failure(const std::exception_ptr &failure,
                                 const QStringList &call_chain);

// The application's guard: runs `work`; a failure that escapes it is reported as above and the
// guard answers false.
bool run_guarded(const std::function<void()> &work);

// The main-window writer: the crash log titled "Velmora startup crash (MainWindow init)" for
// `failure`, without a message; a failure of its own abandons the log silently.
void write_main_window_crash_log(const std::exception_ptr &failure);

// Makes the handler the process's terminate handler, once, for the rest of its life.
void _install_fatal_exception_hook();

}  // namespace core::utils
