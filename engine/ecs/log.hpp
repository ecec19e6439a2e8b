#pragma once
// Logging used by the framework itself (warnings for failed systems, fatal start-up
// errors), under the module name "ecs".

#include <source_location>
#include <string_view>

namespace vornhall::ecs::detail {

/// Writes one line at WARN level.
void log_warn(std::string_view text);
/// Writes one line at ERROR level.
void log_error(std::string_view text);
/// The framework's start-up failure: `fail_startup` under the module "ecs". Code outside the
/// framework calls `fail_startup` (engine/core/fatal.hpp) with its own module.
[[noreturn]] void fatal(std::string_view text,
                        std::source_location where = std::source_location::current());

}  // namespace vornhall::ecs::detail
