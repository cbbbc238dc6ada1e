#pragma once

// Test seams of the download routine: its waits, its inactivity time-out and its deadline.

#include <chrono>
#include <functional>
#include <vector>

namespace core::models::downloads_internal {

struct DownloadTiming {
    // An attempt fails when no data arrived for this long (also while connecting).
    std::chrono::milliseconds inactivity_timeout{30000};
    // What an attempt may take beyond the time that the slowest acceptable rate needs for the
    // expected size (connection set-up, redirects, a slow start).
    std::chrono::milliseconds deadline_grace{60000};
    // The wait after each failed attempt but the last; their number plus one is the number of
    // attempts.
    std::vector<std::chrono::milliseconds> waits{std::chrono::seconds(1), std::chrono::seconds(3)};
    // Blocks the calling thread; empty means QThread::sleep.
    std::function<void(std::chrono::milliseconds)> sleep;
};

// The process's timing; tests shorten it before they download and restore it afterwards.
DownloadTiming &download_timing();

}  // namespace core::models::downloads_internal
