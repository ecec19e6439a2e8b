#include "engine/platform/quit_signal.hpp"

#include <atomic>
#include <csignal>
#include <mutex>

#include <signal.h>

namespace vornhall::platform {

namespace {

std::atomic<bool> quit_signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void on_quit_signal(int /*signal*/) {
    quit_signalled.store(true, std::memory_order_relaxed);
}

}  // namespace

void catch_quit_signals() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_handler = on_quit_signal;
        sigemptyset(&action.sa_mask);
        // NOTE: a system call the signal interrupts goes on, as it would have without it.
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    });
}

bool is_quit_signalled() noexcept { return quit_signalled.load(std::memory_order_relaxed); }

}  // namespace vornhall::platform
