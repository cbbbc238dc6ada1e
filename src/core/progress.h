#pragma once

// How the long operations of language and model management (downloads, installations) report
// progress and learn that the user cancelled them.

#include <QtGlobal>

#include <atomic>
#include <functional>

namespace core {

// Progress of a long operation as (done, total); total is 0 when unknown. Downloads count bytes.
// Called on the thread that runs the operation.
using ProgressCallback = std::function<void(qint64 done, qint64 total)>;

// Set once by one thread (the user interface), asked by the thread that runs the operation at
// its safe points. Never cleared.
class CancelEvent {
public:
    void set() noexcept { set_.store(true, std::memory_order_release); }
    bool is_set() const noexcept { return set_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> set_{false};
};

}  // namespace core
