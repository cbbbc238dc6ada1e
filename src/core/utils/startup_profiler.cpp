/*
 * Measures start-up steps against two stored times, the profiler's creation and the latest mark.
 * Each mark logs both distances and then becomes the reference for the next.
 */
#include "core/utils/startup_profiler.h"

#include "base/log.h"

#include <chrono>

namespace core::utils {

namespace {

// The steady clock never goes back, so changing the system time cannot distort a step.
double now_seconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

base::log::Logger &startup_logger() {
    static base::log::Logger &logger = base::log::get_logger(QStringLiteral("velmora.startup"));
    return logger;
}

}  // namespace

StartupProfiler::StartupProfiler() : start_time_(now_seconds()), last_mark_(start_time_) {}

StartupProfiler &StartupProfiler::instance() {
    static StartupProfiler profiler;
    return profiler;
}

void StartupProfiler::mark(const QString &step_name) {
    const double now = now_seconds();
    const double total = now - start_time_;
    // With a start at 10.0 and marks at 10.5 and 12.0, the second mark logs a total of 2.000 and a
    // delta of 1.500.
    const double delta = now - last_mark_;
    last_mark_ = now;
    startup_logger().info(profiling_message(total, delta, step_name));
}

QString profiling_message(double total, double delta, const QString &step_name) {
    return QStringLiteral("[PROFILING] ") + QString::number(total, 'f', 3) +
           QStringLiteral("s (+") + QString::number(delta, 'f', 3) + QStringLiteral("s) - ") +
           step_name;
}

}  // namespace core::utils
