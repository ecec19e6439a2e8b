#pragma once
// Logging used by the framework itself (warnings for failed systems, fatal start-up
// errors), under the module name "ecs".

#include <string_view>

namespace vornhall::ecs::detail {

/// Writes one line at WARN level.
void log_warn(std::string_view text);
/// Writes one line at ERROR level.
void log_error(std::string_view text);
/// Writes the message at CRITICAL level and to stderr, then ends the program.
[[noreturn]] void fatal(std::string_view text);

}  // namespace vornhall::ecs::detail
