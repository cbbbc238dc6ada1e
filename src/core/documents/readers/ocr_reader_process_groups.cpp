#include "core/documents/readers/ocr_reader_process_groups.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>

#include <sys/prctl.h>
#include <unistd.h>

namespace core::documents::readers {

namespace {

// Pages are recognised one at a time per reader; a few readers may run at once.
constexpr int kSlots = 64;
constexpr std::array<int, 9> kFatalSignals{SIGTERM, SIGINT, SIGHUP,  SIGQUIT, SIGSEGV,
                                           SIGBUS,  SIGFPE, SIGILL, SIGABRT};

// Lock-free, so that the signal handler may read it.
std::array<std::atomic<pid_t>, kSlots> &groups() {
    static std::array<std::atomic<pid_t>, kSlots> slots{};
    return slots;
}

std::array<struct sigaction, kFatalSignals.size()> &previous_actions() {
    static std::array<struct sigaction, kFatalSignals.size()> actions{};
    return actions;
}

// Only async-signal-safe calls.
void kill_registered_groups() {
    for (std::atomic<pid_t> &group : groups()) {
        const pid_t id = group.load();
        if (id > 0) ::kill(-id, SIGKILL);
    }
}

void on_fatal_signal(int signal_number) {
    kill_registered_groups();
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
        if (kFatalSignals[i] != signal_number) continue;
        ::sigaction(signal_number, &previous_actions()[i], nullptr);
        break;
    }
    // Delivered once this handler returns (the signal is blocked meanwhile), to the previous
    // action; a fault that returns here happens again and reaches it too.
    ::raise(signal_number);
}

void install_once() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        std::atexit(kill_registered_groups);
        struct sigaction action {};
        action.sa_handler = on_fatal_signal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
            ::sigaction(kFatalSignals[i], &action, &previous_actions()[i]);
    });
}

}  // namespace

EngineProcessGroup::EngineProcessGroup(pid_t group) {
    if (group <= 0) return;
    install_once();
    for (int i = 0; i < kSlots; ++i) {
        pid_t empty = 0;
        if (groups()[std::size_t(i)].compare_exchange_strong(empty, group)) {
            slot_ = i;
            return;
        }
    }
}

EngineProcessGroup::~EngineProcessGroup() {
    if (slot_ >= 0) groups()[std::size_t(slot_)].store(0);
}

void _die_with_parent() { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }

}  // namespace core::documents::readers
