#pragma once

// Failures of the system calls behind base::AtomicFile, made on purpose, so that tests of every
// road that writes a file can run out of disk without a small file system.

#include <QtGlobal>

#include <optional>

namespace base::atomic_write_internal {

enum class Step { WRITE, SYNC, RENAME };

struct Fault {
    Step step;
    int error;                  // the errno the step fails with
    qint64 accepted_bytes = 0;  // WRITE: bytes of each file taken before the failure
};

// Every later AtomicFile fails at `fault`'s step until it is cleared with nullopt.
void inject_fault(std::optional<Fault> fault);

// Clears the fault when it goes out of scope.
class ScopedFault {
public:
    explicit ScopedFault(Fault fault) { inject_fault(fault); }
    ~ScopedFault() { inject_fault(std::nullopt); }
    ScopedFault(const ScopedFault &) = delete;
    ScopedFault &operator=(const ScopedFault &) = delete;
};

}  // namespace base::atomic_write_internal
