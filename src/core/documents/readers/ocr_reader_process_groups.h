#pragma once

// The OCR engine runs in a process group of its own (so that a time-out stops whatever it
// started). Such a group outlives the program unless the program ends it: every running
// engine's group is registered here and killed when the program exits or a fatal signal
// (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) ends it; the
// signal then takes its previous course.

#include <sys/types.h>

namespace core::documents::readers {

// Registers `group` (a process group id) for as long as the object lives.
class EngineProcessGroup {
public:
    explicit EngineProcessGroup(pid_t group);
    ~EngineProcessGroup();
    EngineProcessGroup(const EngineProcessGroup &) = delete;
    EngineProcessGroup &operator=(const EngineProcessGroup &) = delete;

private:
    int slot_ = -1;  // -1 when every slot was taken: the group is then not covered
};

// Made the engine's child-process set-up: asks the kernel to kill the engine when the thread
// that started it goes away, which also covers a program killed with SIGKILL. Safe to call
// between fork and exec.
void _die_with_parent();

}  // namespace core::documents::readers
