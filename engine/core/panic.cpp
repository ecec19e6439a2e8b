/*
 * Funnels explicit panics, uncaught exceptions and fatal signals into `panic_with`, which runs one
 * process-wide hook and then aborts. The hook sits behind a mutex, and an empty slot stands for
 * the default hook. A per-thread flag keeps a panic raised inside a hook from running the hook
 * again. Exceptions and signals take this path only after `route_fatal_errors_to_panic` has been
 * called.
 */
#include "engine/core/panic.hpp"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

#include <execinfo.h>
#include <fmt/format.h>
#include <pthread.h>
#include <signal.h>

namespace vornhall {
namespace {

std::mutex& hook_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Touch this only while holding `hook_mutex`. Being a function-local static, it is built on first
// use, so code running during static initialisation can already install a hook.
PanicHook& installed_hook() {
    static PanicHook hook;
    return hook;
}

thread_local bool is_panicking = false;

[[noreturn]] void on_terminate() {
    PanicInfo info;
    info.message = "terminate called without an active exception";
    // There may be no exception at all, for instance when a joinable `std::thread` is destroyed;
    // the message set above then stays. Rethrowing is how the exception's type and text are
    // recovered.
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            info.message = fmt::format("uncaught exception: {}", error.what());
        } catch (...) {
            info.message = "uncaught exception of an unknown type";
        }
    }
    panic_with(info);
}

void on_fatal_signal(int signal) {
    // NOTE: the handler was reset to the default on entry (SA_RESETHAND), so the abort in
    // `panic_with`, or a second fault inside the hook, ends the process.
    PanicInfo info;
    info.message = fmt::format("fatal signal {} ({})", signal, ::strsignal(signal));
    // An abort called from within a hook lands here with the flag set. Returning lets `abort`
    // finish the process instead of reporting a second panic.
    if (signal == SIGABRT && is_panicking) {
        return;
    }
    panic_with(info);
}

}  // namespace

std::string PanicInfo::description() const {
    std::string text = file.empty() ? std::string("panicked at an unknown place")
                                    : fmt::format("panicked at {}:{}:{}", file, line, column);
    if (message) {
        text += ":\n";
        text += *message;
    }
    return text;
}

void default_panic_hook(const PanicInfo& info) {
    char name[32] = "unnamed";
    ::pthread_getname_np(::pthread_self(), name, sizeof name);
    // The report is built whole and written in one call, so reports from two threads don't mix
    // mid-line.
    const std::string text = fmt::format("thread '{}' {}\n", name, info.description());
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

PanicHook take_panic_hook() {
    std::lock_guard lock(hook_mutex());
    // Leaves the slot empty, so a panic before the next `set_panic_hook` gets the default hook.
    // The returned hook is callable either way, and a chaining hook can call it unchecked.
    PanicHook hook = std::exchange(installed_hook(), nullptr);
    return hook ? hook : PanicHook(default_panic_hook);
}

void set_panic_hook(PanicHook hook) {
    std::lock_guard lock(hook_mutex());
    installed_hook() = std::move(hook);
}

void panic(std::string_view message, std::source_location where) {
    PanicInfo info;
    info.file = where.file_name();
    info.line = where.line();
    info.column = where.column();
    info.message = std::string(message);
    panic_with(info);
}

void panic_with(const PanicInfo& info) {
    if (!is_panicking) {
        is_panicking = true;
        PanicHook hook;
        {
            // The hook is copied and the lock released before it runs, because a hook that takes
            // or sets hooks would otherwise deadlock on this non-recursive mutex.
            std::lock_guard lock(hook_mutex());
            hook = installed_hook();
        }
        if (hook) {
            hook(info);
        } else {
            default_panic_hook(info);
        }
    }
    // Restores the default action so that the abort below doesn't re-enter `on_fatal_signal`.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

void route_fatal_errors_to_panic() {
    std::set_terminate(on_terminate);
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    // SA_NODEFER leaves the signal unblocked while its handler runs, so the same fault inside the
    // hook meets the default action at once.
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        ::sigaction(signal, &action, nullptr);
    }
}

std::string capture_backtrace() {
    void* frames[128];
    // Stacks deeper than 128 frames are cut off at the outer end.
    const int count = ::backtrace(frames, 128);
    // NOTE: the names come in one malloc'd block, freed however the formatting below ends (a
    // report written while memory runs out may throw).
    struct FreeBlock {
        void operator()(char** block) const noexcept { std::free(static_cast<void*>(block)); }
    };
    const std::unique_ptr<char*, FreeBlock> symbols(::backtrace_symbols(frames, count));
    std::string text;
    // Without symbol names the raw frame addresses are printed instead.
    for (int i = 0; i < count; ++i) {
        text += fmt::format("{:>4}: {}\n", i,
                            symbols ? symbols.get()[i] : fmt::format("{}", frames[i]));
    }
    return text;
}

}  // namespace vornhall
