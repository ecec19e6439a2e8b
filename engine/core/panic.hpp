#pragma once
// The process's panic: a fatal error that ends the program. `panic` runs the installed panic
// hook on the failing thread and then aborts. A hook is replaced by taking the installed one
// out and installing one that calls it after its own work, so hooks chain. Uncaught
// exceptions and fatal signals (segmentation faults, aborts, bus and arithmetic errors) can
// be routed into the same hook with `route_fatal_errors_to_panic`.

#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace vornhall {

/// What a panic knows about itself.
struct PanicInfo {
    /// Source file of the panic; empty when unknown (a fatal signal).
    std::string file;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    /// The panic's message text, when it carries one.
    std::optional<std::string> message;

    /// "panicked at {file}:{line}:{column}", then ":\n" and the message when there is one.
    [[nodiscard]] std::string description() const;
};

/// A panic hook; runs on the panicking thread.
using PanicHook = std::function<void(const PanicInfo&)>;

/// The standard hook: writes "thread '{name}' {description}" to standard error.
void default_panic_hook(const PanicInfo& info);

/// Removes the installed hook and gives it back (the standard one when none was set).
[[nodiscard]] PanicHook take_panic_hook();

/// Installs `hook`, replacing the installed one.
void set_panic_hook(PanicHook hook);

/// Runs the installed hook with the message and the caller's location, then aborts. A panic
/// inside a hook aborts at once.
[[noreturn]] void panic(std::string_view message,
                        std::source_location where = std::source_location::current());

/// Runs the installed hook for `info`, then aborts (for callers that build the info).
[[noreturn]] void panic_with(const PanicInfo& info);

/// From now on an uncaught exception and the fatal signals SIGSEGV, SIGBUS, SIGFPE, SIGILL and
/// SIGABRT run the panic hook (with the exception's or the signal's text) before the process
/// ends as it would have. Safe to call more than once.
void route_fatal_errors_to_panic();

/// The calling thread's backtrace as text, one frame a line.
[[nodiscard]] std::string capture_backtrace();

}  // namespace vornhall
