#pragma once
// Start-up failures that leave nothing to run: a broken built-in part of the program, or a
// plugin added without what it needs. One CRITICAL log line, then the panic (see panic.hpp),
// whose hook reports the stop before the program ends.

#include <source_location>
#include <string_view>

namespace vornhall {

/// Writes `text` at CRITICAL level under `module`, then panics with it; never returns.
[[noreturn]] void fail_startup(std::string_view module, std::string_view text,
                               std::source_location where = std::source_location::current());

}  // namespace vornhall
