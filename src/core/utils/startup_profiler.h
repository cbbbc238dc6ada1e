#pragma once

// Logs each named step of the start-up with the seconds since the profiler was created and since
// the previous step, on the logger "velmora.startup".

#include <QString>

namespace core::utils {

class StartupProfiler {
public:
    // The single instance; the first request starts its clock.
    static StartupProfiler &instance();

    // Logs "[PROFILING] <total>s (+<delta>s) - <step_name>" at INFO.
    void mark(const QString &step_name);

    double start_time() const { return start_time_; }
    double last_mark() const { return last_mark_; }

    StartupProfiler(const StartupProfiler &) = delete;
    StartupProfiler &operator=(const StartupProfiler &) = delete;

private:
    StartupProfiler();
    double start_time_;
    double last_mark_;
};

// The message of one mark, seconds written with three decimals.
QString profiling_message(double total, double delta, const QString &step_name);

}  // namespace core::utils
