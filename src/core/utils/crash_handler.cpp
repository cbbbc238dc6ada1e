/*
 * Turns a failure that nothing caught into a log file, a message for the user, a copy on standard
 * error and exit status 1. Once _install_fatal_exception_hook has run, std::terminate enters
 * on_terminate, which builds the report from the current exception and the call chain, has
 * write_crash_log store it, and passes the returned path through crash_message to show_message.
 * write_main_window_crash_log builds and stores a report the same way, but shows no message and
 * lets the process go on. The presenter is shared state, to be set before a failure if the message
 * is to appear in a window.
 */
#include "core/utils/crash_handler.h"
#include "core/utils/crash_handler_internal.h"

#include "base/datetime.h"
#include "base/errors.h"
#include "base/paths.h"
#include "core/text_file.h"
#include "core/utils/filters_logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <cxxabi.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <version>

#if defined(__cpp_lib_stacktrace) && __cpp_lib_stacktrace >= 202011L
#include <stacktrace>
// The two macros pick the source of call chains, the standard library's first. With neither
// defined, both count as 0 in the #if tests below and call chains stay empty.
#define VELMORA_STD_STACKTRACE 1
#elif __has_include(<execinfo.h>)
#include <execinfo.h>
#define VELMORA_EXECINFO 1
#endif

namespace core::utils {

namespace {

// The version banner of what the executable was built with, fixed at build time.
#if defined(__clang__)
constexpr const char *kRuntimeLine =
    "Runtime: C++ (clang " __clang_version__ "), Qt " QT_VERSION_STR;
#elif defined(__GNUC__)
// Clang defines __GNUC__ too, so it has to be tested before this branch.
constexpr const char *kRuntimeLine = "Runtime: C++ (GCC " __VERSION__ "), Qt " QT_VERSION_STR;
#else
constexpr const char *kRuntimeLine = "Runtime: C++, Qt " QT_VERSION_STR;
#endif

// A function-local static is built on first use, so it exists even for a caller that runs during
// static initialisation. It starts empty, which show_message tests for.
CrashMessagePresenter &presenter() {
    static CrashMessagePresenter instance;
    return instance;
}

QString demangle(const char *name) {
    int status = 0;
    // Given no buffer, __cxa_demangle allocates the result with malloc, hence std::free as the
    // deleter. A name that it cannot read is returned as it came.
    std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && readable ? readable.get() : name);
}

#if VELMORA_EXECINFO
// "binary(mangled+0x1f) [0x...]" as "readable name (binary+0x1f)".
QString readable_frame(const char *symbol) {
    // For "app(_Z3foov+0x1f) [0x55]" open is 3, plus is 11 and close is 16, so "_Z3foov" is
    // demangled and the result is "foo() (app+0x1f)".
    const QString frame = QString::fromUtf8(symbol);
    const qsizetype open = frame.indexOf('(');
    const qsizetype plus = frame.indexOf('+', open);
    const qsizetype close = frame.indexOf(')', plus);
    // A frame without a symbol, such as "app(+0x1f) [0x55]", has plus right after open and is
    // returned unchanged, as is one that lacks any of the three marks.
    if (open < 0 || plus <= open + 1 || close < 0) return frame;
    const QByteArray mangled = frame.mid(open + 1, plus - open - 1).toUtf8();
    return demangle(mangled.constData()) + QStringLiteral(" (") + frame.left(open) +
           frame.mid(plus, close - plus) + QLatin1Char(')');
}
#endif

QString executable_path() {
    // canonicalFilePath is empty when the link does not exist, as on systems without /proc. Qt's
    // own answer then needs an application object, so without one the path stays empty.
    const QString from_proc = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!from_proc.isEmpty()) return from_proc;
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

// The kind and message of one failure, without what it was raised from.
QString failure_line(const std::exception_ptr &failure) {
    // An exception_ptr can only be inspected by rethrowing it. base::Error is caught first so that
    // its own kind is reported instead of a demangled type name.
    try {
        std::rethrow_exception(failure);
    } catch (const base::Error &error) {
        return error.kind() + QStringLiteral(": ") + error.message();
    } catch (const std::exception &error) {
        return demangle(typeid(error).name()) + QStringLiteral(": ") +
               QString::fromUtf8(error.what());
    } catch (...) {
        // This reaches types outside std::exception as well: after `throw 42` the line reads
        // "int". The type is null for an exception that did not come from C++.
        const std::type_info *type = abi::__cxa_current_exception_type();
        return type ? demangle(type->name()) : QStringLiteral("unknown failure");
    }
}

// The failure that `failure` was raised while handling, if it carries one.
std::exception_ptr nested_failure(const std::exception_ptr &failure) {
    try {
        // Matches exceptions that also derive from std::nested_exception, as
        // std::throw_with_nested makes them. nested_ptr is itself null if nothing was being
        // handled at the time, which the caller treats as no earlier failure.
        std::rethrow_exception(failure);
    } catch (const std::nested_exception &nested) {
        return nested.nested_ptr();
    } catch (...) {
        return nullptr;
    }
}

void write_standard_error(const QString &text) {
    std::fputs(text.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

void show_message(const QString &text) {
    if (presenter() && QCoreApplication::instance() != nullptr) {
        try {
            presenter()(QString::fromLatin1(CRASH_MESSAGE_TITLE), text);
            // Leaving here keeps the text from also going to standard error once the presenter has
            // shown it.
            return;
        } catch (...) {  // the box could not be shown: standard error instead
        }
    }
    write_standard_error(text + QLatin1Char('\n'));
}

QString crash_log_content(const QString &title, const QString &report) {
    // The time is read again here, after write_crash_log took the one in the file name, so the two
    // can differ when the second changes in between.
    return title + QStringLiteral("\nTimestamp: ") + base::DateTime::now_local().isoformat() +
           QLatin1Char('\n') + QString::fromUtf8(kRuntimeLine) + QStringLiteral("\nExecutable: ") +
           executable_path() + QStringLiteral("\nCWD: ") + QDir::currentPath() +
           QStringLiteral("\n\n") + report;
}

[[noreturn]] void on_terminate() noexcept {
    static std::atomic<bool> entered{false};
    // exchange answers the old value, so the first entry goes on. If something below throws out of
    // this noexcept function, std::terminate enters again, finds true and exits at once instead of
    // recursing.
    if (entered.exchange(true)) std::_Exit(1);  // a failure inside the handler itself
    // Null when std::terminate was called without an exception, for example by destroying a
    // std::thread that is still joinable. The skip of 1 below leaves this handler out of the
    // chain.
    const std::exception_ptr failure = std::current_exception();
    const QString report =
        failure ? failure_report(failure, current_call_chain(1))
                : QStringLiteral("Traceback (most recent call last):\n") +
                      current_call_chain(1).join(QLatin1Char('\n')) +
                      QStringLiteral("\nstd::terminate called without an active exception\n");
    try {
        // The log comes first because the message names its path. If the log folder cannot be
        // made, the exception skips the message and is reported by the catch blocks.
        show_message(crash_message(write_crash_log(QString::fromLatin1(CRASH_LOG_TITLE), report)));
    } catch (const std::exception &error) {
        // The handler's own failure, then the one it was given.
        write_standard_error(QStringLiteral("Error in the crash handler: ") +
                             base::error_message(error) + QLatin1Char('\n'));
    } catch (...) {
        write_standard_error(QStringLiteral("Error in the crash handler\n"));
    }
    // Outside the try, so the report reaches standard error whether or not the log and the message
    // worked.
    write_standard_error(report);
    // std::_Exit runs no static destructors or atexit functions and may leave buffers unwritten,
    // so stdout is flushed by hand.
    std::fflush(stdout);
    std::_Exit(1);
}

}  // namespace

QString _startup_log_dir() { return log_dir(); }

QStringList current_call_chain(int skip) {
    QStringList chain;
#if VELMORA_STD_STACKTRACE
    // The extra 1 drops this function's own frame. Traces list the innermost call first, so
    // prepend turns them into outermost first.
    for (const std::stacktrace_entry &entry : std::stacktrace::current(skip + 1)) {
        chain.prepend(QStringLiteral("  at ") + QString::fromStdString(entry.description()) +
                      QStringLiteral(" (") + QString::fromStdString(entry.source_file()) +
                      QLatin1Char(':') + QString::number(entry.source_line()) + QLatin1Char(')'));
    }
#elif VELMORA_EXECINFO
    // On a stack deeper than 128 calls the outermost ones are missing.
    void *addresses[128];
    const int count = backtrace(addresses, 128);
    // backtrace_symbols allocates one block for the array and its strings, so a single free
    // releases them all. It is null when memory runs out, and the loop then writes bare addresses.
    std::unique_ptr<char *, decltype(&std::free)> symbols(backtrace_symbols(addresses, count),
                                                          &std::free);
    for (int i = skip + 1; i < count; ++i) {
        const QString frame = symbols ? readable_frame(symbols.get()[i])
                                      : QStringLiteral("0x%1").arg(quintptr(addresses[i]), 0, 16);
        chain.prepend(QStringLiteral("  at ") + frame);
    }
#else
    Q_UNUSED(skip);
#endif
    return chain;
}

QString failure_report(const std::exception_ptr &failure, const QStringList &call_chain) {
    QString report;
    // Recursion goes down to the oldest failure, so if B was raised while handling A, A is printed
    // first. Only the newest failure gets call_chain, since the earlier ones carry none.
    if (const std::exception_ptr earlier = nested_failure(failure)) {
        report = failure_report(earlier, {}) +
                 QStringLiteral(
                     "\nDuring handling of the above exception, another exception "
                     "occurred:\n\n");
    }
    report += QStringLiteral("Traceback (most recent call last):\n");
    for (const QString &frame : call_chain) report += frame + QLatin1Char('\n');
    return report + failure_line(failure) + QLatin1Char('\n');
}

QString write_crash_log(const QString &title, const QString &report) {
    const QString stamp = base::DateTime::now_local().strftime(QStringLiteral("%Y%m%d-%H%M%S"));
    const QString folder = _startup_log_dir();
    // Kept outside the try: without the folder there is no log to name, so this failure goes to
    // the caller.
    base::make_dirs(folder, base::FileAccess::OWNER_ONLY);  // shared with the exclusion log
    const QString path =
        QDir(folder).filePath(QStringLiteral("startup-crash-") + stamp + QStringLiteral(".log"));
    try {
        write_text_file(path, crash_log_content(title, report));
    } catch (const base::Error &) {  // the message still names the file
    }
    return path;
}

QString crash_message(const QString &log_path) {
    return QStringLiteral(
               "Velmora ha riscontrato un errore irreversibile all'avvio.\n\n"
               "Dettagli salvati in:\n") +
           log_path;
}

void set_crash_message_presenter(CrashMessagePresenter message_presenter) {
    // An empty function is accepted and sends later messages back to standard error.
    presenter() = std::move(message_presenter);
}

void write_main_window_crash_log(const std::exception_ptr &failure) {
    try {
        // A skip of 0 keeps this function as the last frame of the chain.
        write_crash_log(QString::fromLatin1(MAIN_WINDOW_CRASH_LOG_TITLE),
                        failure_report(failure, current_call_chain(0)));
    } catch (...) {  // abandoned silently: the failure itself goes on to the handler
    }
}

// The previous terminate handler is replaced, not chained. Calling this again just sets the same
// function.
void _install_fatal_exception_hook() { std::set_terminate(on_terminate); }

}  // namespace core::utils
