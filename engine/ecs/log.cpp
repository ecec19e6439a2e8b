/*
 * Forwards to the engine's logging and failure calls, keeping their headers out of
 * engine/ecs/log.hpp.
 */
#include "engine/ecs/log.hpp"

#include "engine/core/fatal.hpp"
#include "engine/core/log.hpp"

namespace vornhall::ecs::detail {

// The text is an argument, not the format, so braces in it print literally.
void log_warn(std::string_view text) { log::warn("ecs", "{}", text); }

void log_error(std::string_view text) { log::error("ecs", "{}", text); }

void fatal(std::string_view text, std::source_location where) { fail_startup("ecs", text, where); }

}  // namespace vornhall::ecs::detail
